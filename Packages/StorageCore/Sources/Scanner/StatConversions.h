#pragma once
// Turning the kernel's stat figures into the records' units, the same way in every
// reader and probe: sizes that do not fit a signed 64-bit count stop at its maximum.

#include "StorageDomain/FileNode.h"

#include <cstdint>
#include <dirent.h>
#include <limits>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace brevanto::statconv {

inline int64_t bytesFromBlocks(uint64_t blocks) {
    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / 512;
    return blocks > limit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(blocks * 512);
}

inline int64_t clampedSize(uint64_t size) {
    return static_cast<int64_t>(std::min<uint64_t>(size, std::numeric_limits<int64_t>::max()));
}

inline uint32_t clampedLinks(uint64_t links) {
    return static_cast<uint32_t>(std::min<uint64_t>(links, std::numeric_limits<uint32_t>::max()));
}

inline double seconds(int64_t sec, int64_t nsec) {
    return static_cast<double>(sec) + static_cast<double>(nsec) / 1e9;
}

inline NodeKind kindFromMode(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return NodeKind::file;
    case S_IFDIR:
        return NodeKind::directory;
    case S_IFLNK:
        return NodeKind::symlink;
    default:
        return NodeKind::other;
    }
}

inline NodeKind kindFromDirentType(unsigned char type) {
    switch (type) {
    case DT_REG:
        return NodeKind::file;
    case DT_DIR:
        return NodeKind::directory;
    case DT_LNK:
        return NodeKind::symlink;
    default:
        return NodeKind::other;
    }
}

inline uint64_t device(const struct statx& stx) {
    return makedev(stx.stx_dev_major, stx.stx_dev_minor);
}

} // namespace brevanto::statconv
