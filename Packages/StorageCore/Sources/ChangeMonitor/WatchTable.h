#pragma once
// Which folder each inotify watch stands for, both ways: an event names only the watch,
// and a folder moved or removed takes every watch below it along. Paths are kept once,
// in byte order, so the watches below a folder are one contiguous range.

#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brevanto {

/// Where `path` (at or below `from`) lies once `from` has moved to `to`.
RawPath movedPath(const RawPath& path, const RawPath& from, const RawPath& to);

class WatchTable {
public:
    /// Records the watch for the folder. A path that stood for another watch (a folder
    /// replaced by a new one of the same name) now stands for this one, and the other
    /// watch is forgotten: what it still says speaks of a folder that is gone. `mark`
    /// is what `sweep` keeps.
    void insert(int watch, const RawPath& path, std::uint64_t mark = 0);
    /// The folder of a watch still recorded, as bytes.
    const std::string* path(int watch) const;
    std::optional<int> watch(const RawPath& path) const;
    /// Forgets a watch the kernel removed.
    void erase(int watch);

    /// The watches of `path` and of every folder below it, forgotten here and returned,
    /// so that the caller can remove them from the kernel.
    std::vector<int> eraseSubtree(const RawPath& path);
    /// A folder moved from `from` to `to`: it and every folder below it change paths.
    void moveSubtree(const RawPath& from, const RawPath& to);
    /// The watches recorded with another mark than `mark` at or below `top`, forgotten
    /// here and returned: after a fresh walk that marked every folder it found, those
    /// are gone.
    std::vector<int> sweep(const RawPath& top, std::uint64_t mark);

    std::size_t size() const { return byWatch_.size(); }
    bool empty() const { return byWatch_.empty(); }

private:
    struct Slot {
        int watch = -1;
        std::uint64_t mark = 0;
    };
    using Paths = std::map<std::string, Slot>;

    /// Calls `visit` with `path`'s entry and every entry below it, in byte order; `visit`
    /// answers whether to forget the entry.
    template <typename Visit>
    void forSubtree(const RawPath& path, Visit&& visit);
    Paths::iterator forget(Paths::iterator entry);

    Paths byPath_;
    std::unordered_map<int, Paths::iterator> byWatch_;
};

} // namespace brevanto
