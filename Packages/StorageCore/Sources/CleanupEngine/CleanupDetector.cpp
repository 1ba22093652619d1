/*
 * Turns cleanup rules into measured findings for one home folder. A run first learns which mounts
 * do not answer, then locates candidates, by a direct walk to a rule's location or by one shared
 * search for all project rules. Overlaps between rules are settled in rule order, and what remains
 * is measured, annotated and sorted by size. Candidates pass through the same safety test
 * whichever way they were found, and trouble on the way becomes a note on the rule's result.
 */
#include "CleanupEngine/CleanupDetector.h"

#include "CleanupEngine/DescriptorWalk.h"
#include "CleanupEngine/DirectoryListing.h"
#include "CleanupEngine/NamePatterns.h"
#include "Scanner/BoundedStatistics.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <unordered_set>

namespace brevanto {

namespace {

using Selection = CleanupRule::Selection;

/// Notes whose sentence names a facility of one platform only.
struct DetectorText {
    std::string_view darwinText;
    std::string_view linuxText;
};

constexpr DetectorText notListed{" could not be listed (Full Disk Access may be needed).",
                                 " could not be listed (permission denied)."};

constexpr std::string_view searchCutNote = "The search stopped early (very many folders); more may exist.";

// True when none of the protective flag bits is set; a single one is enough to refuse a rule's
// location or a candidate.
bool isPlainObject(const ObjectState& state) {
    return (state.bsdFlags & FileFlags::protective) == 0;
}

// Entry names are folded before they are compared, so the lists they are compared with must be
// folded the same way. Order and count are kept.
std::vector<std::string> folded(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& name : names)
        out.push_back(ProtectedPathPolicy::fold(name));
    return out;
}

bool equalsAny(std::string_view name, const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool startsWithAny(std::string_view name, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& prefix) { return name.starts_with(prefix); });
}

bool matchesAnyPattern(std::string_view name, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return matchesPattern(name, pattern); });
}

std::string display(const RawPath& path) {
    return path.displayString();
}

/// A rule's name filters, folded once for all the entries they are tested on.
struct RuleNames {
    std::vector<std::string> excluded, included, prefixes, extensions;

    explicit RuleNames(const CleanupRule& rule)
        : excluded(folded(rule.excludedNames))
        , included(folded(rule.includedNames))
        , prefixes(folded(rule.excludedPrefixes))
        , extensions(folded(rule.fileExtensions)) {}

    // Applies the filters from general to specific: kind, fixed and excluded names, the list of
    // included names, prefixes, and for file rules the extension. An exclusion wins over an
    // inclusion, and an empty inclusion list lets any name through.
    bool accept(Selection selection, std::string_view name, const ObjectState& state) const {
        if (state.kind != NodeKind::file && state.kind != NodeKind::directory)
            return false;
        const std::string n = ProtectedPathPolicy::fold(name);
        if (n == ".ds_store" || n == ".localized" || equalsAny(n, excluded))
            return false;
        if (!included.empty() && !equalsAny(n, included))
            return false;
        if (startsWithAny(n, prefixes))
            return false;
        if (selection != Selection::files)
            return true;
        // The text after the last dot counts, without the dot: "archive.tar.gz" is tested as "gz",
        // so an extension listed as "tar.gz" would never match. A name without a dot is refused,
        // and so is a folder, whatever its name.
        auto dot = n.rfind('.');
        if (state.kind != NodeKind::file || dot == std::string::npos)
            return false;
        return equalsAny(std::string_view(n).substr(dot + 1), extensions);
    }
};

} // namespace

// The remaining members, among them operations, silentMounts and ruleCatalogue, keep their
// defaults from the class; a caller that needs others sets them on the finished object before
// using it.
CleanupDetector::CleanupDetector(RawPath home, AuthorizedRoot::Kind rootKind, ProtectedPathPolicy policy,
                                 Date now, std::int64_t maxSearchedFolders, std::int64_t maxSearchDepth,
                                 ItemMeasure measure,
                                 std::function<std::optional<std::set<std::string>>()> runningApps,
                                 std::map<std::string, std::string> appNames)
    : home(std::move(home))
    , rootKind(rootKind)
    , policy(std::move(policy))
    , now(now)
    , maxSearchedFolders(maxSearchedFolders)
    , maxSearchDepth(maxSearchDepth)
    , measure(std::move(measure))
    , runningApps(std::move(runningApps))
    , appNames(std::move(appNames)) {}

// A silent mount counts when it is the path itself or lies above it. A silent mount further down
// does not count here, which is why the listings test their entries against silent_ as well.
std::optional<RawPath> CleanupDetector::silentMountOf(const RawPath& path) const {
    for (const RawPath& mount : silent_)
        if (mount.isPrefix(path))
            return mount;
    return std::nullopt;
}

std::string CleanupDetector::unansweredNote(const RawPath& path) {
    return display(path) + " did not answer in time (its network or FUSE file system is not responding), so "
                           "it could not be read.";
}

// The wording follows the policy's table and not the system the program runs on, so a detector
// given the other platform's table also speaks of that platform.
std::string CleanupDetector::listingFailedNote(const RawPath& path) const {
    return display(path) +
           std::string(policy.table().linuxTexts ? notListed.linuxText : notListed.darwinText);
}

// MARK: Detection

CleanupDetector CleanupDetector::forItem(const AuthorizedRoot& root, const ProtectedPathPolicy& policy,
                                         Date now, FileOperations& operations) {
    CleanupDetector detector(root.path, root.kind, policy, now);
    // The detector keeps a plain pointer, so the operations object must outlive it.
    detector.operations = &operations;
    // An empty set says that the list was read and nothing runs; an absent one would say that it
    // could not be read. A fixture root gets the former.
    if (root.kind == AuthorizedRoot::Kind::fixture)
        detector.runningApps = [] { return std::optional<std::set<std::string>>(std::set<std::string>{}); };
    else
        detector.runningApps = [] { return CleanupDetector::liveApps(); };
    return detector;
}

// The order of the steps matters: silent mounts before any locating, all locating before overlaps
// are settled, and overlaps before measuring, so that no size is worked out for a candidate that
// is dropped.
std::vector<CleanupRuleResult> CleanupDetector::detect(const std::vector<CleanupRule>& rules) {
    // The mounts of the home folder, of the rules' locations and of everything mounted in
    // the home that may hang, asked once for the run, side by side.
    std::vector<RawPath> asked{home};
    for (const auto& rule : rules)
        asked.push_back(ScopedLocation{home, rule.relativeComponents}.path());
    const MountTable table = operations->mountTable();
    for (const MountEntry& entry : table.entries())
        if (home.isPrefix(entry.mountPath))
            asked.push_back(entry.mountPath);
    // This must be filled before the first rule is located, because locate, locateProfiles and
    // searchProjects consult it to decide what to leave unread. It is replaced as a whole, so
    // nothing carries over from an earlier run.
    silent_ =
        silentMounts ? silentMounts(asked) : brevanto::silentMounts(table, asked, VolumePlatform::system());

    // Results are filed by rule id, so ids must differ: a second rule with the same id would
    // replace what the first one found. Project rules are set aside, since one search of the home
    // folder answers them all.
    std::map<std::string, Located> located;
    std::vector<CleanupRule> projectRules;
    for (const auto& rule : rules) {
        if (rule.selection == Selection::projectArtifact)
            projectRules.push_back(rule);
        else
            located[rule.id] = locate(rule);
    }
    if (!projectRules.empty())
        for (auto& [id, found] : searchProjects(projectRules))
            located[id] = std::move(found);

    // An object that an earlier rule found, what is inside it and every folder that
    // holds it are reported by that rule only.
    std::vector<RawPath> claimed;
    std::vector<std::vector<Candidate>> kept(rules.size());
    std::vector<RawPath> toMeasure;
    for (size_t r = 0; r < rules.size(); ++r) {
        auto found = located.find(rules[r].id);
        if (found == located.end())
            continue;
        for (const auto& candidate : found->second.candidates) {
            // Both directions are tested. Once "/h/a/b" is claimed, a later rule loses "/h/a",
            // which holds it, and "/h/a/b/c", which is inside it, but keeps "/h/a/d". The order of
            // the rules thus decides which one reports an object.
            bool overlaps = std::any_of(claimed.begin(), claimed.end(), [&](const RawPath& other) {
                return candidate.path.isPrefix(other) || other.isPrefix(candidate.path);
            });
            if (!overlaps)
                kept[r].push_back(candidate);
        }
        // Claims are made after the whole rule has been filtered, so candidates are held against
        // earlier rules and not against others of their own rule.
        for (const auto& candidate : kept[r]) {
            claimed.push_back(candidate.path);
            toMeasure.push_back(candidate.path);
        }
    }

    // Sizes come back keyed by path. A path missing from the map is not an error: its finding is
    // still reported below, with no size and marked incomplete.
    std::map<RawPath, ItemMeasurement> measured =
        measure ? measure(toMeasure) : measureWithScanner(toMeasure, /*maxConcurrentScans=*/3);
    // Notes only: with the process list unreadable, none is added.
    std::set<std::string> running =
        (runningApps ? runningApps() : liveApps()).value_or(std::set<std::string>());

    std::vector<CleanupRuleResult> results;
    results.reserve(rules.size());
    for (size_t r = 0; r < rules.size(); ++r) {
        const CleanupRule& rule = rules[r];
        CleanupRuleResult result{rule, {}, {}, false};
        if (auto found = located.find(rule.id); found != located.end()) {
            result.notes = found->second.notes;
            result.isPartial = found->second.partial;
        }
        // A running application adds a note but removes no finding. The identifier stands in for
        // the name when no display name is known.
        for (const auto& app : rule.requiresInactiveApps) {
            if (!running.contains(app))
                continue;
            auto name = appNames.find(app);
            result.notes.push_back((name == appNames.end() ? app : name->second) +
                                   std::string(runningNoteEnd));
        }
        for (const auto& candidate : kept[r]) {
            const ObjectState& state = candidate.state;
            auto m = measured.find(candidate.path);
            CleanupFinding finding(candidate.path, rule.id, state.kind,
                                   m == measured.end() ? std::nullopt
                                                       : std::optional(m->second.allocatedBytes),
                                   m != measured.end() && m->second.isComplete,
                                   Date::fromSecondsSince1970(state.modificationTime));
            finding.identity = state.identity;
            // A folder's link count can reflect its subfolders and says nothing about its data
            // having other names, so folders are given 1.
            finding.linkCount = state.kind == NodeKind::file ? state.linkCount : 1;
            if (m != measured.end())
                finding.logicalBytes = m->second.logicalBytes;
            // The bytes a file does not share with clones are not reported by Linux file
            // systems to ordinary callers: `privateBytes` stays absent.
            result.findings.push_back(std::move(finding));
        }
        // Largest first. An unknown size counts as -1 and so falls behind an empty item: unknown,
        // 0 and 4096 come out as 4096, 0, unknown. Equal sizes keep the order in which they were
        // found.
        std::stable_sort(result.findings.begin(), result.findings.end(),
                         [](const CleanupFinding& a, const CleanupFinding& b) {
                             return a.allocatedBytes.value_or(-1) > b.allocatedBytes.value_or(-1);
                         });
        results.push_back(std::move(result));
    }
    return results;
}

// Reaches the rule's location, checks that it is a plain folder, then selects the folder itself,
// its entries, or the children of its profiles. Failures end with a note and no candidates, except
// that a missing location is silent.
CleanupDetector::Located CleanupDetector::locate(const CleanupRule& rule) const {
    Located out;
    ScopedLocation location{home, rule.relativeComponents};
    const RawPath path = location.path();
    // The walk would ask the mount's server for the first folder on it.
    if (silentMountOf(path)) {
        out.notes.push_back(unansweredNote(path));
        return out;
    }

    // The walk yields the folder that holds the location, and the last component is then read from
    // that open folder. Either step may find nothing there. ENOENT is the ordinary case of
    // software that was never used here, so it adds no note; other errors do.
    auto walked = walk(location, {}, *operations);
    if (!walked) {
        const auto* failed = std::get_if<WalkFailure::OpenFailed>(&walked.error().value);
        if (!failed || failed->code != ENOENT)
            out.notes.push_back(display(path) + " could not be opened.");
        return out;
    }
    auto state = walked->directory.state(location.name());
    if (!state) {
        if (state.error().code != ENOENT)
            out.notes.push_back(display(path) + ": " + state.error().text() + ".");
        return out;
    }
    // Whatever is not a folder stops here, as does a folder with a protective flag, before
    // anything in it is listed.
    if (state->kind != NodeKind::directory || !isPlainObject(*state)) {
        out.notes.push_back(display(path) + " is not a plain folder; nothing was selected.");
        return out;
    }

    switch (rule.selection) {
    case Selection::profiles:
        return locateProfiles(rule, location);
    case Selection::location:
        if (allowed(path, *state, rule))
            out.candidates.push_back(Candidate{path, *state});
        return out;
    case Selection::children:
    case Selection::files: {
        auto entries = listEntries(path, unlimitedEntries, *operations);
        if (!entries) {
            out.notes.push_back(listingFailedNote(path));
            return out;
        }
        // Built once before the loop, so the rule's lists are not folded again for each entry, as
        // they would be through matches.
        const RuleNames names(rule);
        for (const auto& entry : *entries) {
            if (!names.accept(rule.selection, entry.name, entry.state))
                continue;
            RawPath child = path.appending(entry.name);
            // Another mount is never a candidate (it cannot go to the Trash); one that
            // does not answer is said so, and not looked into.
            if (silent_.contains(child)) {
                out.notes.push_back(unansweredNote(child));
                continue;
            }
            if (allowed(child, entry.state, rule))
                out.candidates.push_back(Candidate{std::move(child), entry.state});
        }
        return out;
    }
    // detect sends these rules to searchProjects, so a direct call with one gives an empty result.
    case Selection::projectArtifact:
        break;
    }
    return out;
}

// Looks exactly two levels down: the folders at the location are taken as profiles, and the wanted
// names are sought among their direct children. For a wanted name "cache", "<location>/p1/cache"
// can match but "<location>/p1/x/cache" cannot. The caller has already checked the location
// itself.
CleanupDetector::Located CleanupDetector::locateProfiles(const CleanupRule& rule,
                                                         const ScopedLocation& location) const {
    Located out;
    const RawPath path = location.path();
    auto profiles = listEntries(path, unlimitedEntries, *operations);
    if (!profiles) {
        out.notes.push_back(listingFailedNote(path));
        return out;
    }
    const std::vector<std::string> wanted = folded(rule.profileChildNames);
    const std::vector<std::string> excluded = folded(rule.excludedNames);
    const std::vector<std::string> prefixes = folded(rule.excludedPrefixes);
    const std::vector<std::string> patterns = folded(rule.protectedDescendantPatterns);
    for (const auto& profile : *profiles) {
        // Hidden folders are not taken as profiles. The rule's exclusions are not applied to
        // profile names, only to the children below.
        if (profile.state.kind != NodeKind::directory ||
            ProtectedPathPolicy::fold(profile.name).starts_with("."))
            continue;
        RawPath profilePath = path.appending(profile.name);
        if (silent_.contains(profilePath)) {
            out.notes.push_back(unansweredNote(profilePath));
            continue;
        }
        auto children = listEntries(profilePath, unlimitedEntries, *operations);
        if (!children)
            continue; // a profile that cannot be listed is passed over
        for (const auto& child : *children) {
            if (child.state.kind != NodeKind::directory)
                continue;
            std::string c = ProtectedPathPolicy::fold(child.name);
            // Being wanted is not enough: a name that is also excluded, hidden or matched by a
            // protected pattern is dropped. With no wanted names the rule selects nothing.
            if (!equalsAny(c, wanted) || c.starts_with(".") || equalsAny(c, excluded) ||
                startsWithAny(c, prefixes) || matchesAnyPattern(c, patterns))
                continue;
            RawPath childPath = profilePath.appending(child.name);
            if (silent_.contains(childPath)) {
                out.notes.push_back(unansweredNote(childPath));
                continue;
            }
            if (allowed(childPath, child.state, rule))
                out.candidates.push_back(Candidate{std::move(childPath), child.state});
        }
    }
    return out;
}

// Walks the home folder depth first with an explicit stack, collecting folders that carry a rule's
// artifact name and have one of its marker files beside them. The number of folders listed and the
// depth are both bounded.
std::map<std::string, CleanupDetector::Located>
CleanupDetector::searchProjects(const std::vector<CleanupRule>& rules) const {
    std::map<std::string, Located> out;
    // Gives each rule an entry up front, so that notes about the whole search reach rules that
    // found nothing too.
    for (const auto& rule : rules)
        out[rule.id] = Located{};
    if (silentMountOf(home)) {
        for (auto& [id, found] : out)
            found.notes.push_back(unansweredNote(home));
        return out;
    }

    // Device and mount are taken from the opened home folder and serve as the reference for every
    // entry met later. Without both, no entry could be shown to be on the same volume, so the
    // search does not start.
    auto homeFolder = DirectoryHandle::open(home, *operations);
    std::optional<FileIdentity> homeIdentity;
    std::optional<MountFacts> homeMount;
    if (homeFolder) {
        if (auto identity = homeFolder->identity())
            homeIdentity = *identity;
        homeMount = homeFolder->mount();
    }
    if (!homeIdentity || !homeMount) {
        for (auto& [id, found] : out)
            found.notes.push_back("The home folder could not be opened.");
        return out;
    }

    struct Artifact {
        std::string name;
        std::vector<std::string> markers;
    };
    // Kept in the same order as the rules, because the position of a match here is used below as
    // the index of its rule.
    std::vector<Artifact> artifacts;
    for (const auto& rule : rules)
        artifacts.push_back(
            Artifact{ProtectedPathPolicy::fold(rule.artifactName.value_or("")), folded(rule.markerFiles)});

    // Never entered: the parts of the home folder that hold applications and the
    // system's own data, and packages and libraries that look like folders.
    static constexpr std::array<std::string_view, 2> topLevelSkipped{"library", "applications"};
    static constexpr std::array<std::string_view, 7> skippedEndings{
        ".app", ".photoslibrary", ".musiclibrary", ".tvlibrary", ".bundle", ".framework", ".xcarchive"};

    struct Folder {
        RawPath path;
        std::int64_t depth;
    };
    std::vector<Folder> stack{{home, 0}};
    std::int64_t listed = 0;
    bool cut = false;
    while (!stack.empty()) {
        Folder folder = std::move(stack.back());
        stack.pop_back();
        // The limit is tested after a folder is taken off the stack, so a search that needs
        // exactly the allowed number is complete. With a limit of 3, three folders are listed, and
        // only a fourth one waiting marks the result as cut.
        if (listed >= maxSearchedFolders) {
            cut = true;
            break;
        }
        ++listed;
        auto entries = listEntries(folder.path, unlimitedEntries, *operations);
        // An unreadable folder is passed over without a note, but it has already counted towards
        // the limit.
        if (!entries)
            continue;
        // File names are gathered in a pass of their own, because a marker may be listed after the
        // folder it vouches for.
        std::unordered_set<std::string> files;
        for (const auto& entry : *entries)
            if (entry.state.kind == NodeKind::file)
                files.insert(ProtectedPathPolicy::fold(entry.name));

        for (const auto& entry : *entries) {
            if (entry.state.kind != NodeKind::directory)
                continue;
            const std::string n = ProtectedPathPolicy::fold(entry.name);
            RawPath child = folder.path.appending(entry.name);
            // On the home folder's volume and mount: a bind mount keeps the device
            // number, but its contents are not the home folder's.
            const bool sameVolume =
                entry.state.identity.device == homeIdentity->device && entry.mount.staysOn(*homeMount);

            auto artifact = std::find_if(artifacts.begin(), artifacts.end(),
                                         [&](const Artifact& a) { return a.name == n; });
            // One marker is enough. With the name "target" and the marker "cargo.toml", a folder
            // "target" counts only where that file lies beside it; elsewhere it is searched like
            // any other folder. This test comes before the skipping below, so an artifact with a
            // hidden name such as ".build" can still be found.
            if (artifact != artifacts.end() &&
                std::any_of(artifact->markers.begin(), artifact->markers.end(),
                            [&](const std::string& marker) { return files.contains(marker); })) {
                const CleanupRule& rule = rules[static_cast<size_t>(artifact - artifacts.begin())];
                if (sameVolume && allowed(child, entry.state, rule))
                    out[rule.id].candidates.push_back(Candidate{std::move(child), entry.state});
                // A recognised artifact is not entered even when it was refused, so nothing nested
                // inside it is offered in its place.
                continue;
            }

            // The two top-level names are skipped directly in the home folder alone; a "library"
            // folder inside a project is searched. A dataless folder has its contents elsewhere,
            // and listing it could make the system fetch them.
            bool skipped = n.starts_with(".") ||
                           (folder.depth == 0 && std::find(topLevelSkipped.begin(), topLevelSkipped.end(),
                                                           n) != topLevelSkipped.end()) ||
                           std::any_of(skippedEndings.begin(), skippedEndings.end(),
                                       [&](std::string_view ending) { return n.ends_with(ending); }) ||
                           !sameVolume || (entry.state.bsdFlags & FileFlags::dataless) != 0;
            if (skipped)
                continue;
            // With a depth limit of 12, folders on level 12 are still listed and artifacts in them
            // found, but their other subfolders are not entered. Leaving one out makes the result
            // partial, while the search goes on elsewhere.
            if (folder.depth + 1 > maxSearchDepth) {
                cut = true;
                continue;
            }
            stack.push_back(Folder{std::move(child), folder.depth + 1});
        }
    }
    // One search served all the rules, so when it was cut, none of them can claim a complete
    // result, including those that found nothing.
    if (cut)
        for (auto& [id, found] : out) {
            found.partial = true;
            found.notes.push_back(std::string(searchCutNote));
        }
    return out;
}

// MARK: Filters

bool CleanupDetector::matches(const CleanupRule& rule, std::string_view name,
                              const ObjectState& state) const {
    return RuleNames(rule).accept(rule.selection, name, state);
}

// All tests must pass, and the first refusal ends the check. The folder tree comes last because it
// can mean reading a great many entries, which the tests before it may spare.
bool CleanupDetector::allowed(const RawPath& path, const ObjectState& state, const CleanupRule& rule) const {
    if (!isPlainObject(state))
        return false;
    if (!verifiedOwners(rule, path, state))
        return false;
    // The age is that of the object's own modification time. Seven days are 604,800 seconds: an
    // item of exactly that age passes and one a second younger does not. A time in the future
    // gives a negative age and is refused.
    if (rule.minimumAgeDays &&
        static_cast<double>(*rule.minimumAgeDays) * 86'400.0 > now.secondsSince1970 - state.modificationTime)
        return false;
    // The home folder itself, with nothing left after the prefix, is refused just like a path
    // outside it.
    auto below = home.relativeComponents(path);
    if (!below || below->empty())
        return false;
    ScopedLocation location{home, std::vector<std::string>(below->begin(), below->end())};
    if (!policy.evaluate(location, rootKind, state.kind).isAllowed())
        return false;
    // The home folder's own tests hold under a fixture root too.
    if (!policy.homeVerdict(folded(location.components)).isAllowed())
        return false;
    return safeTree(path, state, &rule);
}

} // namespace brevanto
