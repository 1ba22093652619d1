#pragma once
// What change tracking reads in the flag word of a file-system event: whether the event
// asks for the whole tracked folder to be scanned again, and the reason the user is
// shown for it. The bits keep the meanings the other platform's event service gives
// them, so that stored events and the tracking logic read the same on both; the watch
// limit is a Linux-only bit outside the rescan mask.

#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace brevanto {

namespace ChangeEventFlags {
/// No event is known for what lies below: every folder must be scanned again.
inline constexpr std::uint32_t mustScanSubdirectories = 0x01;
/// Events were lost before this process read them.
inline constexpr std::uint32_t userDropped = 0x02;
/// The kernel's queue overflowed and dropped events.
inline constexpr std::uint32_t kernelDropped = 0x04;
/// The event numbering started again.
inline constexpr std::uint32_t eventIDsWrapped = 0x08;
/// The replay of stored history is done; not a reason to rescan.
inline constexpr std::uint32_t historyDone = 0x10;
/// The tracked folder itself was moved, deleted or replaced.
inline constexpr std::uint32_t rootChanged = 0x20;
/// A file system was mounted at or below the path.
inline constexpr std::uint32_t mount = 0x40;
/// A file system was unmounted at or below the path.
inline constexpr std::uint32_t unmount = 0x80;
/// Linux only, always with `mustScanSubdirectories`: the user's limit of folder watches
/// was reached, so part of the folder is not watched.
inline constexpr std::uint32_t watchLimit = 0x100000;

/// Every bit that asks for a full rescan: 0x01 to 0x80 but `historyDone`.
inline constexpr std::uint32_t mustRescanMask = 0xEF;
} // namespace ChangeEventFlags

namespace ChangeEvents {

/// Whether the flag word holds any bit of the rescan mask.
constexpr bool requiresRescan(std::uint32_t flags) {
    return (flags & ChangeEventFlags::mustRescanMask) != 0;
}

/// The key by which a changed path is told from the others: a hash of its bytes, for
/// paths in normal form.
inline std::uint64_t pathKey(std::string_view path) {
    return std::hash<std::string_view>{}(path);
}

/// The event with `requiresRescan` decided from its flags; `entries` are the keys of the
/// paths that changed (none: the event's own path).
ChangeEvent make(RawPath path, std::uint64_t eventID, std::uint32_t flags,
                 std::vector<std::uint64_t> entries = {});

/// The reason shown for a must-rescan event with these flags, by the first bit that
/// explains it: dropped events, restarted numbering, the folder itself changed, a mount,
/// the watch limit, else the plain request for a full rescan.
PlatformText reason(std::uint32_t flags);

} // namespace ChangeEvents

} // namespace brevanto
