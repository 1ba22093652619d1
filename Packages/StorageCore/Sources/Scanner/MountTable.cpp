#include "Scanner/MountTable.h"

#include "StorageDomain/ValueHash.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace brevanto {

namespace {

// A path with its components joined by single slashes, so that paths that name the
// same place (a trailing slash, a doubled one) compare and hash alike.
std::string placeKey(const RawPath& path) {
    std::vector<std::string_view> components = path.components();
    if (components.empty())
        return path.isAbsolute() ? std::string(1, '/') : std::string();
    std::string key;
    key.reserve(path.bytes().size());
    for (std::string_view component : components) {
        if (!key.empty() || path.isAbsolute())
            key.push_back('/');
        key.append(component);
    }
    return key;
}

// Calls `visit` with every proper ancestor of a place key: "/" first, then "/a", "/a/b"
// for "/a/b/c". A relative key has no "/" ancestor.
template <typename Visit>
void forEachAncestor(std::string_view key, Visit&& visit) {
    if (key.size() > 1 && key.front() == '/')
        visit(std::string_view("/"));
    for (size_t slash = key.find('/', 1); slash != std::string_view::npos; slash = key.find('/', slash + 1))
        visit(key.substr(0, slash));
}

} // namespace

// Which entries a path can still reach. With mount identifiers this follows the kernel:
// a mount is covered by another mounted on its root (the other's parent is this one),
// a mount is shadowed by a sibling attached on the same folder later or on a folder
// above it, and everything attached inside a covered or unreachable mount is
// unreachable too (except the very mount that covers it). Without identifiers, only
// the ordering rule for one path applies: the later entry is on top.
std::vector<bool> MountTable::visibility(const std::vector<MountEntry>& entries) {
    const size_t n = entries.size();
    std::vector<std::string> keys;
    keys.reserve(n);
    for (const MountEntry& e : entries)
        keys.push_back(placeKey(e.mountPath));

    bool haveIDs = n > 0;
    for (const MountEntry& e : entries)
        haveIDs = haveIDs && e.mountID && e.parentID;
    if (!haveIDs) {
        std::unordered_map<std::string_view, size_t> last;
        for (size_t i = 0; i < n; ++i)
            last[keys[i]] = i;
        std::vector<bool> visible(n);
        for (size_t i = 0; i < n; ++i)
            visible[i] = last[keys[i]] == i;
        return visible;
    }

    std::unordered_map<uint64_t, size_t> byID;
    for (size_t i = 0; i < n; ++i)
        byID.emplace(*entries[i].mountID, i);
    auto parentOf = [&](size_t i) -> std::optional<size_t> {
        auto found = byID.find(*entries[i].parentID);
        if (found == byID.end() || found->second == i)
            return std::nullopt;
        return found->second;
    };

    std::vector<bool> covered(n, false);
    for (size_t j = 0; j < n; ++j)
        if (std::optional<size_t> p = parentOf(j); p && keys[j] == keys[*p])
            covered[*p] = true;

    // Siblings are the mounts attached to one parent. Per parent: each place, with the
    // last sibling attached there.
    std::unordered_map<uint64_t, std::unordered_map<std::string_view, size_t>> siblings;
    for (size_t i = 0; i < n; ++i)
        siblings[*entries[i].parentID][keys[i]] = i;
    std::vector<bool> shadowed(n, false);
    for (size_t i = 0; i < n; ++i) {
        const auto& places = siblings[*entries[i].parentID];
        bool hidden = places.at(keys[i]) > i;
        forEachAncestor(keys[i],
                        [&](std::string_view ancestor) { hidden = hidden || places.contains(ancestor); });
        shadowed[i] = hidden;
    }

    // Reachability goes down from the top of each chain of parents, without recursion
    // (container hosts nest mounts thousands deep). An identifier loop, which a sound
    // kernel list never has, counts as unreachable.
    enum : uint8_t { unknown, pending, reachable, unreachable };
    std::vector<uint8_t> state(n, unknown);
    std::vector<size_t> chain;
    for (size_t i = 0; i < n; ++i) {
        if (state[i] != unknown)
            continue;
        chain.clear();
        for (size_t at = i;;) {
            state[at] = pending;
            chain.push_back(at);
            std::optional<size_t> p = parentOf(at);
            if (!p || state[*p] != unknown)
                break;
            at = *p;
        }
        for (size_t k = chain.size(); k-- > 0;) {
            size_t at = chain[k];
            bool ok = !shadowed[at];
            if (std::optional<size_t> p = parentOf(at); ok && p)
                ok = state[*p] == reachable && (keys[at] == keys[*p] || !covered[*p]);
            state[at] = ok ? reachable : unreachable;
        }
    }
    std::vector<bool> visible(n);
    for (size_t i = 0; i < n; ++i)
        visible[i] = state[i] == reachable && !covered[i];
    return visible;
}

MountTable::MountTable(std::vector<MountEntry> entries, const FirmlinkMap& firmlinks)
    : entries_(std::move(entries))
    , visible_(visibility(entries_)) {
    indexPaths(firmlinks);
}

MountTable::MountTable(std::vector<MountEntry> entries, const FirmlinkMap& firmlinks,
                       std::vector<bool> visible)
    : entries_(std::move(entries))
    , visible_(std::move(visible)) {
    indexPaths(firmlinks);
}

void MountTable::indexPaths(const FirmlinkMap& firmlinks) {
    // A hidden mount's path now leads to a plain folder of the mount on top: the scan
    // must walk that folder, not skip it.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!visible_[i])
            continue;
        mountPaths_.insert(entries_[i].mountPath);
        for (RawPath& alias : firmlinks.aliases(entries_[i].mountPath))
            mountPaths_.insert(std::move(alias));
    }
    for (const RawPath& path : mountPaths_)
        longestMountPath_ = std::max(longestMountPath_, path.bytes().size());
}

bool MountTable::isMountPoint(const RawPath& path) const {
    if (path.bytes() == "/" || path.bytes().size() > longestMountPath_)
        return false;
    return mountPaths_.contains(path);
}

const MountEntry* MountTable::mount(const RawPath& path) const {
    const MountEntry* best = nullptr;
    size_t bestDepth = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const MountEntry& entry = entries_[i];
        if (!visible_[i] || !entry.mountPath.isPrefix(path))
            continue;
        size_t depth = entry.mountPath.components().size();
        // The later of two visible entries at one depth is the one on top.
        if (!best || depth >= bestDepth) {
            best = &entry;
            bestDepth = depth;
        }
    }
    return best;
}

} // namespace brevanto

size_t std::hash<brevanto::MountTable>::operator()(const brevanto::MountTable& table) const noexcept {
    size_t seed = brevanto::hashValues(table.entries());
    // A set has no order: combine its members commutatively.
    size_t paths = 0;
    for (const auto& path : table.mountPaths())
        paths += std::hash<brevanto::RawPath>{}(path);
    brevanto::hashCombine(seed, paths);
    return seed;
}
