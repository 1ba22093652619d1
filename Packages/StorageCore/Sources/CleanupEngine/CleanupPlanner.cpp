#include "CleanupEngine/CleanupPlanner.h"

#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/FlagRefusal.h"
#include "CleanupEngine/PlainPath.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <unistd.h>
#include <unordered_set>

namespace brevanto {

namespace {

BlockedItem blocked(const RawPath& path, std::string reason) {
    return BlockedItem{path, std::move(reason)};
}

/// A path by its components, so that two spellings of one path ("/a//b", "/a/b") meet.
std::string componentKey(bool absolute, const std::vector<std::string_view>& components, size_t count) {
    std::string key = absolute ? "/" : "";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            key.push_back('/');
        key.append(components[i]);
    }
    return key;
}

std::string hardLinkNote(std::uint32_t links) {
    return "It has " + std::to_string(links - 1) +
           " other hard link(s); its space is freed only when every link is removed.";
}

} // namespace

CleanupPlanner::CleanupPlanner(MutationScope scope, ProtectedPathPolicy policy, ItemMeasure measure)
    : scope(std::move(scope))
    , policy(std::move(policy))
    , measure(std::move(measure)) {}

bool CleanupPlanner::isMarkedFixture(const RawPath& root, FileOperations& operations) {
    if (root.displayString().find("/BrevantoFixtures/") == std::string::npos)
        return false;
    auto folder = DirectoryHandle::open(root, operations);
    if (!folder)
        return false;
    auto marker = folder->state(ProtectedPathPolicy::fixtureMarker);
    return marker && marker->kind == NodeKind::file;
}

std::expected<CleanupPlanner::Found, BlockedItem> CleanupPlanner::check(const CleanupRequest& request) const {
    const RawPath& path = request.path;
    if (!isPlainAbsolutePath(path) || path.components().empty())
        return std::unexpected(blocked(path, "The path is not a plain absolute path."));

    std::optional<AuthorizedRoot> root = scope.root(path);
    if (!root) {
        bool onlyFixtures = std::all_of(scope.roots.begin(), scope.roots.end(), [](const AuthorizedRoot& r) {
            return r.kind == AuthorizedRoot::Kind::fixture;
        });
        return std::unexpected(blocked(
            path, std::string("It is outside the folders Brevanto may change") +
                      (onlyFixtures ? " (a test fixture)" : " (your home folder and Applications)") + "."));
    }
    auto below = root->path.relativeComponents(path);
    ScopedLocation location{root->path, std::vector<std::string>(below->begin(), below->end())};

    if (PolicyVerdict verdict = policy.evaluate(location, root->kind); !verdict.isAllowed())
        return std::unexpected(blocked(path, *verdict.deniedReason));

    auto walked = walk(location, {}, *operations);
    if (!walked)
        return std::unexpected(blocked(path, walked.error().detail()));

    const bool isFixture = root->kind == AuthorizedRoot::Kind::fixture;
    if (isFixture && !isMarkedFixture(root->path, *operations))
        return std::unexpected(blocked(path, "The fixture root is not marked as a test fixture."));

    auto state = walked->directory.state(location.name());
    if (!state) {
        if (state.error().code == ENOENT)
            return std::unexpected(blocked(path, "It no longer exists."));
        return std::unexpected(blocked(path, "It cannot be read: " + state.error().text() + "."));
    }

    // Now that the kind is known: a file or link where only bundles may go is refused here.
    if (PolicyVerdict verdict = policy.evaluate(location, root->kind, state->kind); !verdict.isAllowed())
        return std::unexpected(blocked(path, *verdict.deniedReason));

    if (auto reason = flagRefusal(state->bsdFlags, policy.table()))
        return std::unexpected(blocked(path, std::move(*reason)));

    CleanupDetector detector = CleanupDetector::forItem(*root, policy, Date::now(), *operations);
    if (auto reason = detector.refusal(request.origin, location, *state, false))
        return std::unexpected(blocked(path, std::move(*reason)));

    return Found{std::move(location), std::move(walked->ancestors), *state};
}

CleanupPlan CleanupPlanner::makePlan(std::string title, std::vector<CleanupRequest> requests,
                                     Date now) const {
    // Shallower paths first, so that a folder is met before anything inside it.
    std::stable_sort(requests.begin(), requests.end(), [](const CleanupRequest& a, const CleanupRequest& b) {
        size_t ca = a.path.components().size(), cb = b.path.components().size();
        if (ca != cb)
            return ca < cb;
        return a.path < b.path;
    });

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
    for (auto& request : requests) {
        if (std::any_of(keptCopies.begin(), keptCopies.end(),
                        [&](const RawPath& keep) { return request.path.isPrefix(keep); })) {
            blockedItems.push_back(blocked(request.path, "This path contains a retained duplicate."));
            continue;
        }
        auto found = check(request);
        if (!found) {
            blockedItems.push_back(std::move(found.error()));
            continue;
        }
        // Shallower paths came first, and an item inside an accepted one is never accepted
        // itself: at most one accepted item is this path or one of its folders.
        const std::vector<std::string_view> components = request.path.components();
        const bool absolute = request.path.isAbsolute();
        Accepted* holder = nullptr;
        for (size_t count = 0; count <= components.size() && !holder; ++count)
            if (auto at = acceptedAt.find(componentKey(absolute, components, count)); at != acceptedAt.end())
                holder = &accepted[at->second];
        if (holder) {
            holder->request.notes.push_back("Also includes the selected item " +
                                            request.path.displayString() + ".");
            continue;
        }
        // Hard links of one file may all be items; one folder or link under two paths may not.
        if (found->state.kind != NodeKind::file && acceptedIdentities.contains(found->state.identity)) {
            blockedItems.push_back(
                blocked(request.path, "The same item is already in the plan under another path."));
            continue;
        }
        acceptedAt.emplace(componentKey(absolute, components, components.size()), accepted.size());
        acceptedIdentities.insert(found->state.identity);
        accepted.push_back(Accepted{std::move(request), std::move(*found)});
    }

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
        item.id = static_cast<std::int64_t>(items.size());
        item.location = std::move(found.location);
        item.ancestors = std::move(found.ancestors);
        item.expected = found.state;
        item.origin = std::move(request.origin);
        item.risk = request.risk;
        if (auto m = measured.find(request.path); m != measured.end()) {
            item.measuredBytes = m->second.allocatedBytes;
            item.measurementComplete = m->second.isComplete;
        }
        item.mustNotBeRunning = std::move(request.mustNotBeRunning);
        item.notes = std::move(request.notes);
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
