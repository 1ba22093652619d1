#pragma once
// A snapshot of the mounted file systems: every visible mount path (with its firmlink
// aliases) for the scanner's mount-point test, and the mount that holds a given path.
// Read anew for every scan, retry or walk; never refreshed.

#include "Scanner/FirmlinkMap.h"
#include "Scanner/MountEntry.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace brevanto {

class MountTable {
public:
    MountTable() = default;
    MountTable(std::vector<MountEntry> entries, const FirmlinkMap& firmlinks);

    /// The table of the kernel's mount list now; empty when it cannot be read.
    static MountTable current(const FirmlinkMap& firmlinks);

    /// For each entry, whether a path can still reach it (see `isVisible`). Linear in
    /// the number of entries, apart from the depth of their paths.
    static std::vector<bool> visibility(const std::vector<MountEntry>& entries);

    /// In the order the kernel lists them.
    const std::vector<MountEntry>& entries() const { return entries_; }
    /// The paths of the visible entries and their aliases. A mount hidden under another
    /// leaves no trace here: its path now leads to a plain folder of the mount on top.
    const std::unordered_set<RawPath>& mountPaths() const { return mountPaths_; }

    /// Whether a visible file system is mounted at exactly these bytes; never for "/".
    bool isMountPoint(const RawPath& path) const;
    /// The byte count of the longest path `isMountPoint` can accept.
    size_t longestMountPath() const { return longestMountPath_; }
    /// The visible mount whose path is the deepest prefix of `path`. Of several mounts
    /// on one path the one on top answers; a mount hidden under a later one (on the
    /// same path or on a folder above it) never does.
    const MountEntry* mount(const RawPath& path) const;
    /// Whether the entry at `index` can be reached through its path at all.
    bool isVisible(size_t index) const { return index < visible_.size() && visible_[index]; }

    bool operator==(const MountTable& other) const {
        return entries_ == other.entries_ && mountPaths_ == other.mountPaths_;
    }

private:
    /// With the entries' visibility already worked out (`visibility` of these entries).
    MountTable(std::vector<MountEntry> entries, const FirmlinkMap& firmlinks, std::vector<bool> visible);
    void indexPaths(const FirmlinkMap& firmlinks);

    std::vector<MountEntry> entries_;
    std::unordered_set<RawPath> mountPaths_;
    // Derived from the entries once, so that lookups need not redo it.
    std::vector<bool> visible_;
    // No longer path can be a mount point: the test for one needs no hashing then.
    size_t longestMountPath_ = 0;
};

/// The entries of a `/proc/<pid>/mountinfo` text, in its order; lines that do not
/// have the format are skipped. File-system figures are left absent.
std::vector<MountEntry> parseMountInfo(std::string_view text);

} // namespace brevanto

template <>
struct std::hash<brevanto::MountTable> {
    size_t operator()(const brevanto::MountTable& table) const noexcept;
};
