#pragma once
// One mounted file system as the kernel's mount list gives it. The flag word keeps the
// bit meanings the rest of the program reads (read-only, local, hidden from browsing,
// root file system), derived on Linux from the mount's options and type.

#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brevanto {

namespace MountFlags {
inline constexpr uint32_t readOnly = 0x1;
inline constexpr uint32_t local = 0x1000;
inline constexpr uint32_t rootFilesystem = 0x4000;
inline constexpr uint32_t dontBrowse = 0x100000;
} // namespace MountFlags

struct MountEntry {
    /// Where it is mounted, raw bytes with the mount list's escapes decoded.
    RawPath mountPath;
    /// What is mounted (the mount source), repaired to valid UTF-8 for display.
    std::string deviceNode;
    /// The file-system type, with a FUSE subtype as "fuse.<subtype>".
    std::string filesystemType;
    /// What stat reports as st_dev for files on it: taken at the mount's root where the
    /// mount could be asked for figures (btrfs numbers its files apart from the mount
    /// list), else makedev(major, minor) of the mount list.
    uint64_t deviceID = 0;
    /// MountFlags bits.
    uint32_t flags = 0;
    /// File-system figures in `blockSize` units; absent where they were not asked for
    /// (network, FUSE and automount file systems, and mounts hidden under another).
    std::optional<int64_t> blockSize;
    std::optional<uint64_t> totalBlocks;
    std::optional<uint64_t> freeBlocks;
    std::optional<uint64_t> availableBlocks;
    /// The mount's and its parent's identifiers in the mount list, which tell which of
    /// several mounts on one path is on top; absent for entries not read from the kernel.
    std::optional<uint64_t> mountID;
    std::optional<uint64_t> parentID;
    /// The folder of the file system that appears at `mountPath`: "/" for an ordinary
    /// mount, the bound folder for a bind mount of a subfolder.
    RawPath mountRoot{"/"};

    bool isReadOnly() const { return flags & MountFlags::readOnly; }
    bool isLocal() const { return flags & MountFlags::local; }
    bool isBrowsable() const { return !(flags & MountFlags::dontBrowse); }
    bool isRootFilesystem() const { return flags & MountFlags::rootFilesystem; }

    bool operator==(const MountEntry&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::MountEntry> {
    size_t operator()(const brevanto::MountEntry& entry) const noexcept;
};
