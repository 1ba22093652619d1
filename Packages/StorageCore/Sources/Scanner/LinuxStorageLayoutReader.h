#pragma once
// The disk layout of this machine, read from sysfs: the block devices that are real
// hardware (not loop, zram, device-mapper or md devices) with their partitions, each
// loop device that has an image file attached, and each file system mounted from a
// block device with the partitions or disks it lies on and its figures. Linux has no
// APFS containers and no snapshots, so those parts of the layout stay empty. The sysfs,
// /dev and udev database roots are arguments, so that tests can stand a fixture tree in
// for them.

#include "Scanner/MountTable.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/StorageLayout.h"

namespace brevanto {

class LinuxStorageLayoutReader {
public:
    explicit LinuxStorageLayoutReader(RawPath sysRoot = RawPath("/sys"), RawPath devRoot = RawPath("/dev"),
                                      RawPath udevDataRoot = RawPath("/run/udev/data"))
        : sysRoot_(std::move(sysRoot))
        , devRoot_(std::move(devRoot))
        , udevDataRoot_(std::move(udevDataRoot)) {}

    /// Against the mount table of now.
    StorageLayout read() const;
    /// Partition contents, image mount points and the file systems come from `mounts`,
    /// with the figures it holds.
    StorageLayout read(const MountTable& mounts) const;

private:
    RawPath sysRoot_;
    RawPath devRoot_;
    RawPath udevDataRoot_;
};

} // namespace brevanto
