// The swap figures of the running kernel: /proc/swaps for the areas, the mount list and
// sysfs for whether each lies on dm-crypt.

#include "Scanner/MountTable.h"
#include "Scanner/SwapUsageReader.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <fstream>
#include <iterator>

namespace brevanto::SwapUsageReader {

// Adds up the kernel's swap areas and decides whether all of that swap is encrypted. The list is
// parsed, memory-backed areas are dropped, and the rest are summed before isEncrypted is asked
// about each area in turn. A partition is looked up under its own path with device number 0, which
// forces the lookup by name; a swap file takes the answer of the mount that holds it. Whatever
// stays unknown, such as a file with no mount found, counts as not encrypted.
bool isEncrypted(const SwapArea& area, const std::vector<MountEntry>& mounts,
                 const LinuxVolumeFacts& devices) {
    if (area.isPartition)
        return devices.facts(0, area.path.bytes()).isEncrypted == true;
    MountTable table(mounts, FirmlinkMap::empty());
    const MountEntry* mount = table.mount(area.path);
    return mount && devices.facts(mount->deviceID, mount->deviceNode).isEncrypted == true;
}

std::optional<SwapUsage> read(Date now, const std::shared_ptr<const VolumePlatform>& platform,
                              const RawPath& swapList) {
    std::expected<const char*, std::errc> path = swapList.cString();
    if (!path)
        return std::nullopt;
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return std::nullopt;
    std::optional<std::vector<SwapArea>> areas = parse(text);
    if (!areas)
        return std::nullopt;
    // Must come before the sums and the encryption check: a memory-backed area then adds no bytes
    // and cannot turn the answer to false.
    std::erase_if(*areas, isMemoryBacked);

    SwapUsage usage;
    usage.observedAt = now;
    for (const SwapArea& area : *areas) {
        usage.totalBytes = saturatingAdd(usage.totalBytes, area.sizeBytes);
        usage.usedBytes = saturatingAdd(usage.usedBytes, area.usedBytes);
    }
    usage.availableBytes = saturatingSubtract(usage.totalBytes, usage.usedBytes);
    if (!areas->empty()) {
        // Only asked when needed: the mount list and sysfs are not free to read.
        bool anyFile = false;
        for (const SwapArea& area : *areas)
            anyFile = anyFile || !area.isPartition;
        std::vector<MountEntry> mounts = anyFile ? platform->mountEntries() : std::vector<MountEntry>{};
        LinuxVolumeFacts devices = platform->blockDevices();
        usage.isEncrypted = true;
        // One area that is not encrypted settles the answer, and the short circuit spares the
        // sysfs walk for the areas after it.
        for (const SwapArea& area : *areas)
            usage.isEncrypted = usage.isEncrypted && isEncrypted(area, mounts, devices);
    }
    return usage;
}

} // namespace brevanto::SwapUsageReader
