/*
 * Decides which requested removals may be offered and assembles them, with the refused ones and
 * their reasons, into one plan. `makePlan` sorts the requests and passes them through a recursive
 * step that calls `inspect`, which ends in an item's location, ancestors and state, in a refusal,
 * or in a refused folder to be opened up into its items. Items accepted so far are shared between
 * those steps, which is how an item inside an accepted folder is folded into it. Measuring comes
 * last, for accepted items alone, and its results are matched back by path.
 */
#include "CleanupEngine/CleanupPlanner.h"

#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/DirectoryListing.h"
#include "CleanupEngine/FlagRefusal.h"
#include "CleanupEngine/PlainPath.h"
#include "CleanupEngine/ProtectedInside.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <unistd.h>
#include <unordered_set>

namespace brevanto {

namespace {

BlockedItem blocked(const RawPath& path, std::string reason) {
    return BlockedItem{path, std::move(reason)};
}

/// A path by its components, so that two spellings of one path ("/a//b", "/a/b") meet.
std::string componentKey(bool absolute, const std::vector<std::string_view>& components, size_t count) {
    // A count of 0 gives the root itself, "/" for an absolute path and "" for a relative one; for
    // "/a//b", count 1 gives "/a" and count 2 gives "/a/b".
    std::string key = absolute ? "/" : "";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            key.push_back('/');
        key.append(components[i]);
    }
    return key;
}

/// Beside each item offered in place of a folder the user picked.
std::string partOfNote(const RawPath& picked) {
    return "Part of " + picked.displayString() + ", which is not moved whole.";
}

// The link count includes the item itself, so 3 links read as "2 other". Callers pass a count
// above 1; 0 would wrap round, as the type is unsigned.
std::string hardLinkNote(std::uint32_t links) {
    return "It has " + std::to_string(links - 1) +
           " other hard link(s); its space is freed only when every link is removed.";
}

} // namespace

// An empty `measure` is accepted; `makePlan` then falls back to the scanner.
CleanupPlanner::CleanupPlanner(MutationScope scope, ProtectedPathPolicy policy, ItemMeasure measure)
    : scope(std::move(scope))
    , policy(std::move(policy))
    , measure(std::move(measure)) {}

// The text test comes first, so a root elsewhere is turned down without touching the disk. A
// folder that cannot be opened, or a marker that cannot be read, counts as unmarked.
bool CleanupPlanner::isMarkedFixture(const RawPath& root, FileOperations& operations) {
    if (root.displayString().find("/BrevantoFixtures/") == std::string::npos)
        return false;
    auto folder = DirectoryHandle::open(root, operations);
    if (!folder)
        return false;
    auto marker = folder->state(ProtectedPathPolicy::fixtureMarker);
    return marker && marker->kind == NodeKind::file;
}

// Drops the offer to split a folder into its items, so a caller sees such a folder simply as
// blocked.
std::expected<CleanupPlanner::Found, BlockedItem> CleanupPlanner::check(const CleanupRequest& request) const {
    return inspect(request).result;
}

// Runs from the cheapest test to the dearest and stops at the first refusal: the path's text,
// scope and policy, then the walk and what is on disk. Only two refusals can set
// `offeredAsItsItems`: a hand-picked home folder, and a hand-picked folder refused for what it
// holds.
CleanupPlanner::Checked CleanupPlanner::inspect(const CleanupRequest& request) const {
    const RawPath& path = request.path;
    auto refused = [&path](std::string reason) {
        return Checked{std::unexpected(blocked(path, std::move(reason)))};
    };
    // "/" has no components and is refused here too.
    if (!isPlainAbsolutePath(path) || path.components().empty())
        return refused("The path is not a plain absolute path.");
    const bool handPicked = std::holds_alternative<CleanupOrigin::ManualSelection>(request.origin.value);

    std::optional<AuthorizedRoot> root = scope.root(path);
    if (!root) {
        bool onlyFixtures = std::all_of(scope.roots.begin(), scope.roots.end(), [](const AuthorizedRoot& r) {
            return r.kind == AuthorizedRoot::Kind::fixture;
        });
        Checked outside =
            refused(std::string("It is outside the folders Brevanto may change") +
                    (onlyFixtures ? " (a test fixture)" : " (your home folder and Applications)") + ".");
        // The home folder itself is never moved; what it holds may be.
        outside.offeredAsItsItems =
            handPicked && std::any_of(scope.roots.begin(), scope.roots.end(), [&](const AuthorizedRoot& r) {
                return r.kind == AuthorizedRoot::Kind::home && r.path == path;
            });
        return outside;
    }
    auto below = root->path.relativeComponents(path);
    ScopedLocation location{root->path, std::vector<std::string>(below->begin(), below->end())};

    // A folder refused only for what it holds, picked by hand, may still be offered as its items.
    PolicyVerdict verdict = policy.evaluate(location, root->kind);
    // Requests that were not picked by hand end here on any refusal. A hand-picked one refused for
    // its contents goes on, because only a directory can be offered as its items and the kind is
    // not known yet.
    if (!verdict.isAllowed() && !(handPicked && verdict.holdsProtected))
        return refused(*verdict.deniedReason);

    auto walked = walk(location, {}, *operations);
    if (!walked)
        return refused(walked.error().detail());

    const bool isFixture = root->kind == AuthorizedRoot::Kind::fixture;
    if (isFixture && !isMarkedFixture(root->path, *operations))
        return refused("The fixture root is not marked as a test fixture.");

    // The item is looked up by name in the parent folder the walk opened, not by its full path
    // again, so the state belongs to the same chain of folders as the recorded ancestors.
    auto state = walked->directory.state(location.name());
    if (!state) {
        if (state.error().code == ENOENT)
            return refused("It no longer exists.");
        return refused("It cannot be read: " + state.error().text() + ".");
    }

    // Now that the kind is known: a file or link where only bundles may go is refused here.
    verdict = policy.evaluate(location, root->kind, state->kind);
    // A refusal already given keeps its own reason; the contents are examined only for a directory
    // that has passed so far.
    if (verdict.isAllowed() && state->kind == NodeKind::directory)
        verdict = protectedInside(policy, location, root->kind, *operations);
    if (!verdict.isAllowed()) {
        Checked held = refused(*verdict.deniedReason);
        held.offeredAsItsItems = handPicked && verdict.holdsProtected && state->kind == NodeKind::directory;
        return held;
    }

    // From here on a refusal leaves `offeredAsItsItems` false: a folder refused for its own flags
    // or by the detector is blocked whole, not split.
    if (auto reason = flagRefusal(state->bsdFlags, policy.table()))
        return refused(std::move(*reason));

    // The detector judges by the clock at this moment; the `now` given to `makePlan` is only
    // recorded in the plan.
    CleanupDetector detector = CleanupDetector::forItem(*root, policy, Date::now(), *operations);
    if (auto reason = detector.refusal(request.origin, location, *state, false))
        return refused(std::move(*reason));

    return Checked{Found{std::move(location), std::move(walked->ancestors), *state}};
}

CleanupPlan CleanupPlanner::makePlan(std::string title, std::vector<CleanupRequest> requests,
                                     Date now) const {
    // Shallower paths first, so that a folder is met before anything inside it.
    std::stable_sort(requests.begin(), requests.end(), [](const CleanupRequest& a, const CleanupRequest& b) {
        // "/a/b/c", "/a", "/a/b" become "/a", "/a/b", "/a/b/c". For equal paths the stable sort
        // keeps the caller's order, so the first request becomes the item and a later one only
        // adds a note to it.
        size_t ca = a.path.components().size(), cb = b.path.components().size();
        if (ca != cb)
            return ca < cb;
        return a.path < b.path;
    });

    // Gathered from all requests before any is considered, so a copy kept by a late request also
    // protects against an earlier, shallower one.
    std::vector<RawPath> keptCopies;
    for (const auto& request : requests)
        if (const auto* duplicate = std::get_if<CleanupOrigin::Duplicate>(&request.origin.value))
            keptCopies.push_back(duplicate->keep);

    struct Accepted {
        CleanupRequest request;
        Found found;
    };
    std::vector<Accepted> accepted;
    // The accepted items by path and by identity: a plan of many items looks up the
    // folder holding each request among its own ancestors, not among every item.
    std::map<std::string, size_t> acceptedAt;
    std::unordered_set<FileIdentity> acceptedIdentities;
    std::vector<BlockedItem> blockedItems;
    std::set<RawPath> blockedPaths;
    // The first reason listed for a path stands; later ones for the same path are dropped.
    auto block = [&](BlockedItem item) {
        if (blockedPaths.insert(item.path).second)
            blockedItems.push_back(std::move(item));
    };
    // A request and, for a folder offered as its items, each item inside it in name
    // order, before the requests that follow: an item picked inside one of them meets it.
    std::function<void(CleanupRequest, const std::optional<RawPath>&)> consider =
        [&](CleanupRequest request, const std::optional<RawPath>& pickedFolder) {
            // Comes before `inspect`, so a folder leading to a kept copy is blocked whole even
            // when picked by hand. The test is repeated for each item of a folder that is split.
            if (std::any_of(keptCopies.begin(), keptCopies.end(),
                            [&](const RawPath& keep) { return request.path.isPrefix(keep); })) {
                block(blocked(request.path, "This path contains a retained duplicate."));
                return;
            }
            Checked checked = inspect(request);
            if (checked.offeredAsItsItems) {
                // Listed with why it is not moved whole, unless it is the home folder itself.
                const bool isRoot =
                    std::any_of(scope.roots.begin(), scope.roots.end(),
                                [&](const AuthorizedRoot& r) { return r.path == request.path; });
                if (!isRoot && !checked.result)
                    block(checked.result.error());
                // If the listing fails, none of the folder's items are offered. A folder already
                // listed above keeps that reason; this one shows only for a root.
                auto entries = listEntries(request.path, CleanupDetector::treeEntryBudget, *operations);
                if (!entries) {
                    block(blocked(request.path, std::string(unverifiedContents)));
                    return;
                }
                std::vector<std::string> names;
                for (ListedEntry& entry : *entries)
                    names.push_back(std::move(entry.name));
                // Sorting makes the order of items independent of the order in which the folder
                // lists them.
                std::sort(names.begin(), names.end());
                const RawPath picked = pickedFolder.value_or(request.path);
                for (const std::string& name : names) {
                    // The copy keeps the origin, so a folder inside still counts as hand-picked
                    // and can be split in turn. It also carries the notes down, which is why the
                    // note is added at the first level only: when "/h/A" and then "/h/A/B" are
                    // split, "/h/A/B/c" has one note, naming "/h/A".
                    CleanupRequest inside = request;
                    inside.path = request.path.appending(name);
                    if (!pickedFolder)
                        inside.notes.push_back(partOfNote(picked));
                    consider(std::move(inside), picked);
                }
                return;
            }
            if (!checked.result) {
                block(std::move(checked.result.error()));
                return;
            }
            Found& found = *checked.result;
            // Shallower paths came first, and an item inside an accepted one is never accepted
            // itself: at most one accepted item is this path or one of its folders.
            const std::vector<std::string_view> components = request.path.components();
            const bool absolute = request.path.isAbsolute();
            Accepted* holder = nullptr;
            // For "/a/b" this tries "/", "/a" and "/a/b"; the full path is included so that a
            // repeated request meets its own item.
            for (size_t count = 0; count <= components.size() && !holder; ++count)
                if (auto at = acceptedAt.find(componentKey(absolute, components, count));
                    at != acceptedAt.end())
                    holder = &accepted[at->second];
            if (holder) {
                // The accepted item keeps its own origin, risk and running-application condition;
                // the request folded into it leaves only this note.
                holder->request.notes.push_back("Also includes the selected item " +
                                                request.path.displayString() + ".");
                return;
            }
            // Hard links of one file may all be items; one folder or link under two paths may not.
            if (found.state.kind != NodeKind::file && acceptedIdentities.contains(found.state.identity)) {
                block(blocked(request.path, "The same item is already in the plan under another path."));
                return;
            }
            // The size before the push is the index the new item will have. An index stays valid
            // when the vector grows, where a pointer would not. The key and the identity must be
            // taken before the request and its findings are moved away.
            acceptedAt.emplace(componentKey(absolute, components, components.size()), accepted.size());
            acceptedIdentities.insert(found.state.identity);
            accepted.push_back(Accepted{std::move(request), std::move(found)});
        };
    for (auto& request : requests)
        consider(std::move(request), std::nullopt);

    std::vector<RawPath> paths;
    paths.reserve(accepted.size());
    for (const auto& a : accepted)
        paths.push_back(a.request.path);
    const std::map<RawPath, ItemMeasurement> measured =
        measure ? measure(paths) : measureWithScanner(paths, /*maxConcurrentScans=*/3);

    const uid_t user = ::getuid();
    std::vector<CleanupItem> items;
    items.reserve(accepted.size());
    for (auto& [request, found] : accepted) {
        CleanupItem item;
        // Ids are positions in the plan, from 0 without gaps.
        item.id = static_cast<std::int64_t>(items.size());
        item.location = std::move(found.location);
        item.ancestors = std::move(found.ancestors);
        item.expected = found.state;
        item.origin = std::move(request.origin);
        item.risk = request.risk;
        // An item the measurer returned nothing for stays in the plan with its size fields at
        // their defaults. The lookup needs `request.path`, so that member is not moved out.
        if (auto m = measured.find(request.path); m != measured.end()) {
            item.measuredBytes = m->second.allocatedBytes;
            item.measurementComplete = m->second.isComplete;
        }
        item.mustNotBeRunning = std::move(request.mustNotBeRunning);
        item.notes = std::move(request.notes);
        // Limited to files, since a directory's link count does not tell of other names for it.
        if (found.state.kind == NodeKind::file && found.state.linkCount > 1)
            item.notes.push_back(hardLinkNote(found.state.linkCount));
        if (found.state.ownerID != user)
            item.notes.push_back(
                "It belongs to another user or to the system; moving it may need administrator rights.");
        items.push_back(std::move(item));
    }

    return CleanupPlan{
        Uuid::random(),         now, ProtectedPathPolicy::version, std::move(title), std::move(items),
        std::move(blockedItems)};
}

} // namespace brevanto
