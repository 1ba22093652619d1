#pragma once
// What the user keeps out of scans and cleanups (exclusions), the cleanup catalogue's
// rules with what they find, and small records of things seen over time: listed
// file-system snapshots, daily category samples and file-system change events.

#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/Uuid.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

// MARK: Exclusions

/// One path the user keeps out of scanning, of cleanup or of both; it applies to the
/// path and to everything below it, component by component.
struct Exclusion {
    Uuid id{};
    RawPath path{};
    Date createdAt{};
    bool excludeFromScanning = false;
    bool excludeFromCleanup = false;

    /// Whether this entry makes `candidate` redundant: it lies at or above the
    /// candidate's path and carries every flag the candidate carries.
    bool covers(const Exclusion& candidate) const;

    bool operator==(const Exclusion&) const = default;
};

/// The user's exclusions, sorted by the raw bytes of their paths, with no entry
/// covered by another as long as it is changed only through its operations.
class ExclusionList {
public:
    /// The answer of `add`: the entry was added, an existing entry already covers it,
    /// or its path cannot be an exclusion (with the reason, for the user).
    struct AddResult {
        std::optional<RawPath> alreadyCoveredBy{};
        std::optional<std::string> refusedBecause{};

        static AddResult added() { return {}; }
        static AddResult alreadyCovered(RawPath by) { return {std::move(by), std::nullopt}; }
        static AddResult refused(std::string reason) { return {std::nullopt, std::move(reason)}; }
        bool isAdded() const { return !alreadyCoveredBy && !refusedBecause; }
        bool operator==(const AddResult&) const = default;
    };

    ExclusionList() = default;
    /// Adds each entry in turn, so the result is sorted and free of covered entries.
    explicit ExclusionList(const std::vector<Exclusion>& items);

    const std::vector<Exclusion>& items() const { return items_; }

    /// Refuses an entry whose path is not absolute and normalised (no ".", ".." or empty
    /// components, no trailing "/"), since a prefix test cannot place it, and an entry
    /// that an existing one covers; otherwise drops the entries the new one covers, adds
    /// it and keeps the list sorted (stably, by path bytes).
    AddResult add(const Exclusion& exclusion);
    /// Removes every entry with this identifier; the others keep their order.
    void remove(const Uuid& id);

    /// The paths of the entries excluded from scanning, in list order.
    std::vector<RawPath> scanExclusions() const;
    /// Whether an entry excluded from scanning lies at or above `path`.
    bool isExcludedFromScanning(const RawPath& path) const;
    /// Whether an entry excluded from cleanup lies at or above `path`; the cleanup
    /// planner refuses such items. A path that is not absolute and normalised (no "."
    /// or ".." components) cannot be judged by prefix and is answered excluded.
    bool isExcludedFromCleanup(const RawPath& path) const;

    bool operator==(const ExclusionList&) const = default;

    /// A stored list is taken exactly as stored: neither sorted nor tested again.
    friend void from_json(const Json& j, ExclusionList& list);

private:
    std::vector<Exclusion> items_;
};

void to_json(Json& j, const Exclusion& value);
void from_json(const Json& j, Exclusion& value);
void to_json(Json& j, const ExclusionList& value);
void from_json(const Json& j, ExclusionList& list);

// MARK: Cleanup rules

/// How risky a removal is; ordered from the lowest risk to the highest.
enum class RiskLevel {
    lowRiskTransient,
    rebuildable,
    reviewRequired,
    protected_,
};

template <>
struct EnumNames<RiskLevel> {
    static constexpr std::array<std::pair<RiskLevel, std::string_view>, 4> values{{
        {RiskLevel::lowRiskTransient, "lowRiskTransient"},
        {RiskLevel::rebuildable, "rebuildable"},
        {RiskLevel::reviewRequired, "reviewRequired"},
        {RiskLevel::protected_, "protected"},
    }};
};

enum class CleanupActionKind {
    moveToTrash,
    trashSelectedChildren,
    providerCommand,
    reportOnly,
};

template <>
struct EnumNames<CleanupActionKind> {
    static constexpr std::array<std::pair<CleanupActionKind, std::string_view>, 4> values{{
        {CleanupActionKind::moveToTrash, "moveToTrash"},
        {CleanupActionKind::trashSelectedChildren, "trashSelectedChildren"},
        {CleanupActionKind::providerCommand, "providerCommand"},
        {CleanupActionKind::reportOnly, "reportOnly"},
    }};
};

/// One rule of the cleanup catalogue: a location below the home folder, what is
/// selected there, and how its findings are offered.
struct CleanupRule {
    /// The group of the cleanup page that shows the rule's findings.
    enum class Group {
        safeToClear,
        worthALook,
    };

    /// What the rule selects at its location.
    enum class Selection {
        children,        // the entries inside the location
        location,        // the location itself
        files,           // files with one of `fileExtensions`
        projectArtifact, // `artifactName` folders in folders marked by `markerFiles`
        profiles,        // `profileChildNames` inside each profile folder
    };

    std::string id{};
    std::int64_t version = 0;
    std::string provider{};
    std::string title{};
    std::string summary{};
    Group group = Group::safeToClear;
    RiskLevel risk = RiskLevel::lowRiskTransient;
    std::vector<std::string> relativeComponents{};
    Selection selection = Selection::children;
    std::vector<std::string> excludedNames{};
    std::vector<std::string> includedNames{}; // when not empty, only these names
    std::vector<std::string> excludedPrefixes{};
    std::vector<std::string> fileExtensions{}; // without the dot
    std::optional<std::string> artifactName{};
    std::vector<std::string> markerFiles{};
    std::optional<std::int64_t> minimumAgeDays{}; // days of 86,400 seconds
    std::vector<std::string> requiresInactiveApps{};
    bool preselected = false;
    bool scheduleEligible = false;
    std::string impact{};
    std::vector<std::string> ownerBundleIdentifiers{};
    std::vector<std::string> profileChildNames{};
    bool requiresOwnerVerification = false;
    std::vector<std::string> protectedDescendantPatterns{};
    std::vector<std::string> documentationSources{};
    std::vector<std::string> verifiedVersions{};

    bool operator==(const CleanupRule&) const = default;
};

template <>
struct EnumNames<CleanupRule::Group> {
    static constexpr std::array<std::pair<CleanupRule::Group, std::string_view>, 2> values{{
        {CleanupRule::Group::safeToClear, "safeToClear"},
        {CleanupRule::Group::worthALook, "worthALook"},
    }};
};

template <>
struct EnumNames<CleanupRule::Selection> {
    static constexpr std::array<std::pair<CleanupRule::Selection, std::string_view>, 5> values{{
        {CleanupRule::Selection::children, "children"},
        {CleanupRule::Selection::location, "location"},
        {CleanupRule::Selection::files, "files"},
        {CleanupRule::Selection::projectArtifact, "projectArtifact"},
        {CleanupRule::Selection::profiles, "profiles"},
    }};
};

/// The catalogue's form: ten required members; lists, flags and the two optionals
/// may be missing or null (empty, false, absent).
void to_json(Json& j, const CleanupRule& value);
void from_json(const Json& j, CleanupRule& value);

/// One path a rule matched, with what is known of its size. Identified by `path`.
struct CleanupFinding {
    std::optional<FileIdentity> identity{};
    std::uint32_t linkCount = 1;
    std::optional<std::int64_t> logicalBytes{};
    std::optional<std::int64_t> privateBytes{}; // bytes of this object alone
    RawPath path{};
    std::string ruleID{};
    NodeKind kind = NodeKind::file;
    std::optional<std::int64_t> allocatedBytes{}; // absent when not measured
    bool measurementComplete = false;
    std::optional<Date> modificationTime{};

    CleanupFinding() = default;
    /// Starts without identity and sizes other than the allocated one, with one link.
    CleanupFinding(RawPath path, std::string ruleID, NodeKind kind,
                   std::optional<std::int64_t> allocatedBytes, bool measurementComplete,
                   std::optional<Date> modificationTime);

    const RawPath& id() const { return path; }
    bool operator==(const CleanupFinding&) const = default;
};

/// The outcome of evaluating one rule. Identified by the rule's `id`.
struct CleanupRuleResult {
    CleanupRule rule{};
    std::vector<CleanupFinding> findings{};
    std::vector<std::string> notes{};
    bool isPartial = false;

    const std::string& id() const { return rule.id; }
    /// The findings' allocated bytes, an absent figure counting as 0.
    std::int64_t allocatedBytes() const;
    /// True when the result is partial or any finding lacks a complete measurement.
    bool isLowerBound() const;

    bool operator==(const CleanupRuleResult&) const = default;
};

// MARK: Records of things seen over time

/// One file-system snapshot as listed for a volume.
struct SnapshotRecord {
    enum class Kind {
        timeMachine,
        osUpdate,
        thirdParty,
        unknown,
    };

    std::optional<std::string> uuid{};
    std::string name{};
    std::string volumeID{};
    std::optional<Date> createdAt{};
    Kind kind = Kind::unknown;
    std::optional<std::int64_t> reportedBytes{};
    std::optional<std::string> reportedBytesMeaning{}; // what `reportedBytes` measures
    std::optional<bool> isPurgeable{};

    /// The UUID when there is one, else the name.
    const std::string& id() const { return uuid ? *uuid : name; }
    bool operator==(const SnapshotRecord&) const = default;
};

template <>
struct EnumNames<SnapshotRecord::Kind> {
    static constexpr std::array<std::pair<SnapshotRecord::Kind, std::string_view>, 4> values{{
        {SnapshotRecord::Kind::timeMachine, "timeMachine"},
        {SnapshotRecord::Kind::osUpdate, "osUpdate"},
        {SnapshotRecord::Kind::thirdParty, "thirdParty"},
        {SnapshotRecord::Kind::unknown, "unknown"},
    }};
};

/// The allocated bytes of one category on one volume for one day.
struct HistorySample {
    std::string volumeID{};
    Date day{};
    std::string category{};
    std::int64_t allocatedBytes = 0;
    bool coverageComplete = false;

    bool operator==(const HistorySample&) const = default;
};

/// One event of the file-system event stream; the watcher decides `requiresRescan`.
struct ChangeEvent {
    RawPath path{};
    std::uint64_t eventID = 0;
    std::uint32_t flags = 0;
    bool requiresRescan = false;
    /// The paths that changed, each by its key (a hash of its bytes): the watcher reports
    /// a folder once per batch, however many of its entries changed, and lists them here.
    /// Empty: the event's own path is what changed.
    std::vector<std::uint64_t> entries{};

    bool operator==(const ChangeEvent&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::Exclusion> {
    size_t operator()(const brevanto::Exclusion& v) const noexcept {
        return brevanto::hashValues(v.id, v.path, v.createdAt, v.excludeFromScanning, v.excludeFromCleanup);
    }
};
template <>
struct std::hash<brevanto::ExclusionList> {
    size_t operator()(const brevanto::ExclusionList& v) const noexcept { return brevanto::hashOf(v.items()); }
};
template <>
struct std::hash<brevanto::CleanupRule> {
    size_t operator()(const brevanto::CleanupRule& r) const noexcept {
        return brevanto::hashValues(
            r.id, r.version, r.provider, r.title, r.summary, r.group, r.risk, r.relativeComponents,
            r.selection, r.excludedNames, r.includedNames, r.excludedPrefixes, r.fileExtensions,
            r.artifactName, r.markerFiles, r.minimumAgeDays, r.requiresInactiveApps, r.preselected,
            r.scheduleEligible, r.impact, r.ownerBundleIdentifiers, r.profileChildNames,
            r.requiresOwnerVerification, r.protectedDescendantPatterns, r.documentationSources,
            r.verifiedVersions);
    }
};
template <>
struct std::hash<brevanto::CleanupFinding> {
    size_t operator()(const brevanto::CleanupFinding& f) const noexcept {
        return brevanto::hashValues(f.identity, f.linkCount, f.logicalBytes, f.privateBytes, f.path, f.ruleID,
                                    f.kind, f.allocatedBytes, f.measurementComplete, f.modificationTime);
    }
};
template <>
struct std::hash<brevanto::CleanupRuleResult> {
    size_t operator()(const brevanto::CleanupRuleResult& r) const noexcept {
        return brevanto::hashValues(r.rule, r.findings, r.notes, r.isPartial);
    }
};
template <>
struct std::hash<brevanto::SnapshotRecord> {
    size_t operator()(const brevanto::SnapshotRecord& s) const noexcept {
        return brevanto::hashValues(s.uuid, s.name, s.volumeID, s.createdAt, s.kind, s.reportedBytes,
                                    s.reportedBytesMeaning, s.isPurgeable);
    }
};
template <>
struct std::hash<brevanto::HistorySample> {
    size_t operator()(const brevanto::HistorySample& s) const noexcept {
        return brevanto::hashValues(s.volumeID, s.day, s.category, s.allocatedBytes, s.coverageComplete);
    }
};
template <>
struct std::hash<brevanto::ChangeEvent> {
    size_t operator()(const brevanto::ChangeEvent& e) const noexcept {
        return brevanto::hashValues(e.path, e.eventID, e.flags, e.requiresRescan, e.entries);
    }
};
