#pragma once
// Evaluates cleanup rules against one home folder: finds, per rule, the items the rule
// matches there, keeps only those every safety check accepts, measures them and says
// what the user should know. It only reads; nothing is opened for writing or moved.
// The owner and folder-tree checks, and the item refusal that repeats them before
// planning and moving, are operations of the same type.
//
// Looking never waits on a file system that stopped answering: status reads are answered
// from what the kernel holds (`FileOperations::probing`), and a mount of a network or
// FUSE file system is entered only after it answered a question with a time limit; what
// lies on one that did not is reported unreadable and left alone.

#include "CleanupEngine/ApplicationRegistry.h"
#include "CleanupEngine/DirectoryListing.h"
#include "CleanupEngine/FileOperations.h"
#include "CleanupEngine/ItemMeasurer.h"
#include "CleanupEngine/MutationScope.h"
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/PolicyModels.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class CleanupDetector final : public CleanupRuleEvaluating {
public:
    /// What the application's callers pass: the bounds of one project search.
    static constexpr std::int64_t standardMaxSearchedFolders = 250'000;
    static constexpr std::int64_t standardMaxSearchDepth = 12;
    /// The most entries `safeTree` looks at below one folder.
    static constexpr std::int64_t treeEntryBudget = 250'000;
    /// The end of the note that names an application that must be quit first.
    static constexpr std::string_view runningNoteEnd = " is running; quit it before moving these.";

    /// One matched object before it is measured.
    struct Candidate {
        RawPath path;
        ObjectState state; // read without following links
        bool operator==(const Candidate&) const = default;
    };

    /// What locating one rule gives.
    struct Located {
        std::vector<Candidate> candidates;
        std::vector<std::string> notes;
        bool partial = false;
        bool operator==(const Located&) const = default;
    };

    RawPath home;
    AuthorizedRoot::Kind rootKind = AuthorizedRoot::Kind::home;
    ProtectedPathPolicy policy;
    Date now;
    std::int64_t maxSearchedFolders = standardMaxSearchedFolders;
    std::int64_t maxSearchDepth = standardMaxSearchDepth; // home is level 0
    /// Measures the found items; by default with the scanner, three paths at a time.
    ItemMeasure measure;
    /// The names of the applications running now, absent when they cannot be listed; by
    /// default `liveApps()`.
    std::function<std::optional<std::set<std::string>>()> runningApps;
    /// Display names of applications by the name rules give them, for notes.
    std::map<std::string, std::string> appNames;
    std::shared_ptr<const ApplicationRegistry> applications = ApplicationRegistry::live();
    FileOperations* operations = &FileOperations::probing();
    /// Of the mounts holding one of the paths, those whose file system may hang and did
    /// not answer now (their mount paths); by default asked with a short time limit.
    std::function<std::set<RawPath>(const std::vector<RawPath>& paths)> silentMounts;
    /// The rules the item refusal checks rule findings against; absent: `currentRules()`.
    std::optional<std::vector<CleanupRule>> ruleCatalogue;

    CleanupDetector(RawPath home, AuthorizedRoot::Kind rootKind, ProtectedPathPolicy policy, Date now,
                    std::int64_t maxSearchedFolders = standardMaxSearchedFolders,
                    std::int64_t maxSearchDepth = standardMaxSearchDepth, ItemMeasure measure = {},
                    std::function<std::optional<std::set<std::string>>()> runningApps = {},
                    std::map<std::string, std::string> appNames = {});

    /// The detector that checks one item under `root` before it is planned or moved:
    /// the standard search bounds and measurement, and the running applications read
    /// live, except below a fixture root, which stands for no installed application.
    static CleanupDetector forItem(const AuthorizedRoot& root, const ProtectedPathPolicy& policy, Date now,
                                   FileOperations& operations = FileOperations::real());

    /// One result per rule, in the given order. Never fails: problems become notes.
    std::vector<CleanupRuleResult> detect(const std::vector<CleanupRule>& rules) override;

    /// The candidates of one rule that is not a project-artifact rule.
    Located locate(const CleanupRule& rule) const;
    /// The candidates of every project-artifact rule, from one search of the home folder.
    std::map<std::string, Located> searchProjects(const std::vector<CleanupRule>& rules) const;
    /// The candidates of a profiles rule at its location.
    Located locateProfiles(const CleanupRule& rule, const ScopedLocation& location) const;

    /// Whether the rule's name and kind filters accept an entry.
    bool matches(const CleanupRule& rule, std::string_view name, const ObjectState& state) const;
    /// Whether every safety test a candidate must pass accepts the object at `path`.
    bool allowed(const RawPath& path, const ObjectState& state, const CleanupRule& rule) const;

    /// The owners of the rule's data that are verified for this item: absent when none
    /// could be verified, empty when the rule needs none.
    std::optional<std::vector<std::string>> verifiedOwners(const CleanupRule& rule, const RawPath& path,
                                                           const ObjectState& state) const;
    /// Whether nothing below the folder is protected, locked, on another volume or
    /// mount, or named by the rule's protected patterns. A folder that cannot be
    /// listed, or holds more than `treeEntryBudget` entries, is not safe.
    bool safeTree(const RawPath& path, const ObjectState& state, const CleanupRule* rule) const;
    /// The running applications by folded executable name; absent when the process list
    /// cannot be read.
    static std::optional<std::set<std::string>> liveApps();

    /// Whether the reason an item was offered still holds, asked before it enters a plan
    /// and again before it is moved: absent when nothing objects, else the sentence shown
    /// beside the item. `location` lies under `home`; `state` is the item's state now;
    /// `scheduled` for a run nobody reviews. Never fails: what cannot be checked refuses.
    std::optional<std::string> refusal(const CleanupOrigin& origin, const ScopedLocation& location,
                                       const ObjectState& state, bool scheduled) const;
    /// The rules of the catalogue shipped with the program, read once; empty when it cannot
    /// be read, so that every rule finding is refused.
    static const std::vector<CleanupRule>& currentRules();
    /// When the item last changed: a file's modification time; for a folder the newest
    /// modification or status change of the folder and of everything below it, since a
    /// folder's own time moves only when entries come or go. Absent when the tree cannot
    /// be read completely.
    std::optional<double> newestChange(const RawPath& path, const ObjectState& state) const;

private:
    std::string listingFailedNote(const RawPath& path) const;
    /// The mount that did not answer holding `path`, at it or above it; absent when none.
    std::optional<RawPath> silentMountOf(const RawPath& path) const;
    /// "… did not answer in time …": why nothing of `path` was read.
    static std::string unansweredNote(const RawPath& path);

    /// Set by `detect` for its run: the mounts it found not answering.
    std::set<RawPath> silent_;
    /// Lists the folder and every folder below it, depth first, links never followed, and
    /// hands each entry to `visit`. False when a folder cannot be listed, the tree holds
    /// more than `treeEntryBudget` entries, or `visit` answers false.
    bool visitTree(const RawPath& path, const std::function<bool(const ListedEntry& entry)>& visit) const;
    std::optional<std::string> ruleRefusal(const CleanupOrigin::Rule& origin, const ScopedLocation& location,
                                           const ObjectState& state, bool scheduled) const;
};

} // namespace brevanto
