#include "Scanner/MountTable.h"

#include "StorageDomain/ValueHash.h"

#include <unordered_map>

namespace brevanto {

namespace {

bool isStrictPrefix(const RawPath& shorter, const RawPath& longer) {
    return shorter.isPrefix(longer) && shorter.components().size() < longer.components().size();
}

bool samePlace(const RawPath& a, const RawPath& b) {
    return a.isPrefix(b) && b.isPrefix(a);
}

// Which entries a path can still reach. With mount identifiers this follows the kernel:
// a mount is covered by another mounted on its root (the other's parent is this one),
// a mount is shadowed by a sibling attached on the same folder later or on a folder
// above it, and everything attached inside a covered or unreachable mount is
// unreachable too (except the very mount that covers it). Without identifiers, only
// the ordering rule for one path applies: the later entry is on top.
std::vector<bool> computeVisibility(const std::vector<MountEntry>& entries) {
    const size_t n = entries.size();
    std::vector<bool> visible(n, true);
    bool haveIDs = n > 0;
    for (const MountEntry& e : entries)
        haveIDs = haveIDs && e.mountID && e.parentID;
    if (!haveIDs) {
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n && visible[i]; ++j)
                if (samePlace(entries[j].mountPath, entries[i].mountPath))
                    visible[i] = false;
        return visible;
    }

    std::unordered_map<uint64_t, size_t> byID;
    for (size_t i = 0; i < n; ++i)
        byID.emplace(*entries[i].mountID, i);

    std::vector<bool> covered(n, false);
    for (size_t j = 0; j < n; ++j) {
        auto parent = byID.find(*entries[j].parentID);
        if (parent != byID.end() && parent->second != j &&
            samePlace(entries[j].mountPath, entries[parent->second].mountPath))
            covered[parent->second] = true;
    }

    auto shadowedBySibling = [&](size_t i) {
        for (size_t j = 0; j < n; ++j) {
            if (j == i || *entries[j].parentID != *entries[i].parentID)
                continue;
            if (isStrictPrefix(entries[j].mountPath, entries[i].mountPath))
                return true;
            if (j > i && samePlace(entries[j].mountPath, entries[i].mountPath))
                return true;
        }
        return false;
    };

    // 0 unknown, 1 in progress, 2 reachable, 3 unreachable; an identifier loop (which a
    // sound kernel list never has) counts as unreachable rather than recursing forever.
    std::vector<int> state(n, 0);
    auto reachable = [&](auto& self, size_t i) -> bool {
        if (state[i] == 1)
            return false;
        if (state[i] != 0)
            return state[i] == 2;
        state[i] = 1;
        bool ok = !shadowedBySibling(i);
        auto parent = byID.find(*entries[i].parentID);
        if (ok && parent != byID.end() && parent->second != i) {
            size_t p = parent->second;
            bool onParentRoot = samePlace(entries[i].mountPath, entries[p].mountPath);
            ok = self(self, p) && (onParentRoot || !covered[p]);
        }
        state[i] = ok ? 2 : 3;
        return ok;
    };
    for (size_t i = 0; i < n; ++i)
        visible[i] = reachable(reachable, i) && !covered[i];
    return visible;
}

} // namespace

MountTable::MountTable(std::vector<MountEntry> entries, const FirmlinkMap& firmlinks)
    : entries_(std::move(entries)) {
    for (const MountEntry& entry : entries_) {
        mountPaths_.insert(entry.mountPath);
        for (RawPath& alias : firmlinks.aliases(entry.mountPath))
            mountPaths_.insert(std::move(alias));
    }
    visible_ = computeVisibility(entries_);
}

bool MountTable::isMountPoint(const RawPath& path) const {
    if (path.bytes() == "/")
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
