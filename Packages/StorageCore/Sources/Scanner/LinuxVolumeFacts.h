#pragma once
// What the kernel and udev tell about the block device under a mounted file system:
// its file-system UUID and label (the /dev/disk/by-uuid and by-label links) and whether
// it is internal, removable, ejectable or encrypted (sysfs). Both trees are read from
// roots given at construction, so tests stand a fixture tree in for /sys and /dev.
// Reading them never blocks: both are kernel memory, never a network or a daemon.

#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brevanto {

struct BlockDeviceFacts {
    /// The file system's UUID as udev names its link ("2b6d…-…", "1A2B-3C4D").
    std::optional<std::string> uuid;
    /// The file system's label, raw bytes.
    std::optional<std::string> label;
    std::optional<bool> isInternal;
    std::optional<bool> isRemovable;
    std::optional<bool> isEjectable;
    /// A dm-crypt layer somewhere under the device.
    std::optional<bool> isEncrypted;

    bool operator==(const BlockDeviceFacts&) const = default;
};

class LinuxVolumeFacts {
public:
    /// Reads the by-uuid and by-label links under `devRoot`/disk once; sysfs is read per
    /// device when asked.
    explicit LinuxVolumeFacts(RawPath sysRoot = RawPath("/sys"), RawPath devRoot = RawPath("/dev"));

    /// The facts of the block device behind a mount: found by its device number
    /// (`makedev(major, minor)`) in sysfs, else by its mount source ("/dev/mapper/x").
    /// A file system without a block device (tmpfs, NFS, a btrfs whose mount source
    /// names no device) gets every fact absent.
    BlockDeviceFacts facts(uint64_t deviceID, std::string_view deviceNode) const;
    /// The kernel's name of the block device behind a mount ("sda2", "dm-0"), found as
    /// `facts` finds it; absent for a file system without a block device.
    std::optional<std::string> kernelName(uint64_t deviceID, std::string_view deviceNode) const;

    /// udev escapes bytes of link names as "\xNN"; this undoes it.
    static std::string decodeLinkName(std::string_view name);

private:
    std::optional<std::string> deviceDirectory(uint64_t deviceID, std::string_view deviceNode) const;

    RawPath sysRoot_;
    RawPath devRoot_;
    // Kernel device name ("sda1", "dm-0") to the decoded link name.
    std::unordered_map<std::string, std::string> uuids_;
    std::unordered_map<std::string, std::string> labels_;
};

} // namespace brevanto
