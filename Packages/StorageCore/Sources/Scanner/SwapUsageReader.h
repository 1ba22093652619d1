#pragma once
// The machine's swap space on disk: what the kernel's list of swap areas (/proc/swaps)
// says of their sizes and use, added up, and whether every area keeps its pages on an
// encrypted (dm-crypt) device. A zram area compresses pages into memory: it takes no disk
// space and is left out.

#include "Scanner/VolumePlatform.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SystemDataModels.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace brevanto::SwapUsageReader {

/// One line of the swap list.
struct SwapArea {
    /// The device or file, raw bytes with the list's octal escapes decoded.
    RawPath path;
    /// A block device ("partition") rather than a file on a mounted file system.
    bool isPartition = false;
    std::int64_t sizeBytes = 0;
    std::int64_t usedBytes = 0;

    bool operator==(const SwapArea&) const = default;
};

/// The areas of a swap-list text, in its order. Absent when the text does not start
/// with the list's header line or when any other line does not have the list's five
/// fields with whole sizes: a half-understood list must not pass for a small swap.
std::optional<std::vector<SwapArea>> parse(std::string_view text);

/// Whether the area keeps its pages in memory (a zram device) rather than on a disk.
bool isMemoryBacked(const SwapArea& area);

/// Whether the area's data lies on dm-crypt: a partition by its device node, a file by
/// the block device of the mount that holds it.
bool isEncrypted(const SwapArea& area, const std::vector<MountEntry>& mounts,
                 const LinuxVolumeFacts& devices);

/// The swap figures now: the sizes of the areas on disk summed (available = total −
/// used); encrypted when there is at least one such area and every one is. Absent when
/// the list cannot be read or parsed. No swap on disk at all is a reading of zeros, not
/// an absent one.
std::optional<SwapUsage>
read(Date now, const std::shared_ptr<const VolumePlatform>& platform = VolumePlatform::system(),
     const RawPath& swapList = RawPath("/proc/swaps"));

} // namespace brevanto::SwapUsageReader
