/*
 * Keeps two indexes over the same watches: a map ordered by path bytes, which owns the path and
 * the mark, and a hash map from watch number to an iterator into it. Both must change together, so
 * removals go through forget and additions through insert. Subtree operations share one range
 * walk, whose visitor decides per entry whether it stays.
 */
#include "ChangeMonitor/WatchTable.h"

namespace brevanto {

// Cuts the old prefix off and puts the new one in front: "/a/b/c" with "/a/b" moved to "/x" leaves
// "/c" and gives "/x/c". The path must lie at or below the old one, since the prefix is cut by
// length and not compared.
RawPath movedPath(const RawPath& path, const RawPath& from, const RawPath& to) {
    std::string rest = path.bytes().substr(from.bytes() == "/" ? 0 : from.bytes().size());
    if (rest.empty())
        return to;
    if (rest.front() != '/')
        rest.insert(rest.begin(), '/');
    return RawPath(to.bytes() == "/" ? rest : to.bytes() + rest);
}

template <typename Visit>
void WatchTable::forSubtree(const RawPath& path, Visit&& visit) {
    if (auto self = byPath_.find(path.bytes()); self != byPath_.end() && visit(self))
        forget(self);
    // Everything below "<path>/" sorts before "<path>0" ('0' follows '/'); "<path> b"
    // and "<path>!" sort before "<path>/" and stay out.
    std::string first = path.bytes();
    if (first.empty() || first.back() != '/')
        first.push_back('/');
    std::string last = first;
    last.back() = '0';
    for (auto at = byPath_.lower_bound(first); at != byPath_.end() && at->first < last;)
        at = visit(at) ? forget(at) : std::next(at);
}

WatchTable::Paths::iterator WatchTable::forget(Paths::iterator entry) {
    // The watch number is read from the entry, so this line must come before the entry is erased.
    // The returned successor lets forSubtree go on.
    byWatch_.erase(entry->second.watch);
    return byPath_.erase(entry);
}

void WatchTable::insert(int watch, const RawPath& path, std::uint64_t mark) {
    // A known watch reported at another path loses its old entry first, so that one watch never
    // stands for two paths.
    if (auto known = byWatch_.find(watch); known != byWatch_.end()) {
        if (known->second->first == path.bytes()) {
            known->second->second.mark = mark;
            return;
        }
        byPath_.erase(known->second);
        byWatch_.erase(known);
    }
    auto [entry, added] = byPath_.try_emplace(path.bytes(), Slot{watch, mark});
    if (!added) {
        // try_emplace left the existing slot alone, so it still names the replaced watch, which
        // must leave byWatch_ before the slot is overwritten.
        byWatch_.erase(entry->second.watch);
        entry->second = Slot{watch, mark};
    }
    byWatch_.insert_or_assign(watch, entry);
}

// The pointer leads into the map's key and dangles once the entry is forgotten or moved; null
// means an unknown watch.
const std::string* WatchTable::path(int watch) const {
    auto found = byWatch_.find(watch);
    return found == byWatch_.end() ? nullptr : &found->second->first;
}

std::optional<int> WatchTable::watch(const RawPath& path) const {
    auto found = byPath_.find(path.bytes());
    return found == byPath_.end() ? std::nullopt : std::optional<int>(found->second.watch);
}

void WatchTable::erase(int watch) {
    if (auto found = byWatch_.find(watch); found != byWatch_.end())
        forget(found->second);
}

std::vector<int> WatchTable::eraseSubtree(const RawPath& path) {
    std::vector<int> removed;
    forSubtree(path, [&](Paths::iterator entry) {
        removed.push_back(entry->second.watch);
        return true;
    });
    return removed;
}

void WatchTable::moveSubtree(const RawPath& from, const RawPath& to) {
    if (from == to)
        return;
    // Entries are taken out first and inserted after the walk, because new paths could otherwise
    // land in the range being walked. Watch numbers and marks stay the same.
    std::vector<std::pair<RawPath, Slot>> moved;
    forSubtree(from, [&](Paths::iterator entry) {
        moved.emplace_back(movedPath(RawPath(entry->first), from, to), entry->second);
        return true;
    });
    for (const auto& [path, slot] : moved)
        insert(slot.watch, path, slot.mark);
}

std::vector<int> WatchTable::sweep(const RawPath& top, std::uint64_t mark) {
    std::vector<int> stale;
    forSubtree(top, [&](Paths::iterator entry) {
        if (entry->second.mark == mark)
            return false;
        stale.push_back(entry->second.watch);
        return true;
    });
    return stale;
}

} // namespace brevanto
