#pragma once
// The operating-system queries behind the volume inventory, the scan scope resolver,
// the object estimate and the usage probe, one virtual each, so that tests can stand
// a fake in front of the kernel: injected mount lists and file-system figures, a
// statvfs that never returns, a fixture sysfs and /dev tree.

#include "Scanner/LinuxVolumeFacts.h"
#include "Scanner/MountEntry.h"
#include "StorageDomain/RawPath.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace brevanto {

/// What statvfs reports, counts in `fragmentSize` units.
struct FileSystemFigures {
    /// f_frsize, or f_bsize where a file system leaves f_frsize 0.
    uint64_t fragmentSize = 0;
    uint64_t totalBlocks = 0;
    uint64_t freeBlocks = 0;
    uint64_t availableBlocks = 0;
    uint64_t totalInodes = 0;
    uint64_t freeInodes = 0;

    bool operator==(const FileSystemFigures&) const = default;
};

/// What lstat reports of a path that the callers here use.
struct PathStatus {
    uint64_t device = 0;
    mode_t mode = 0;

    bool isDirectory() const { return S_ISDIR(mode); }
};

class VolumePlatform {
public:
    virtual ~VolumePlatform() = default;

    /// The kernel's mount list in its order, with the figures of the mounts that answer
    /// without risk of blocking; empty when it cannot be read.
    virtual std::vector<MountEntry> mountEntries() const = 0;
    /// statvfs of a path. May block for as long as a network server or FUSE daemon does:
    /// callers that must not block go through `statisticsWithin`.
    virtual std::expected<FileSystemFigures, int> statistics(const RawPath& path) const = 0;
    /// statvfs of a path whose file system may never answer, asked so that no thread of
    /// this process ever waits in the kernel for it: an answer, an error number, or
    /// absent when none came within about `limit`. A file system that did not answer is
    /// not asked again until the question it left behind has been answered: until then
    /// the answer is absent at once.
    virtual std::optional<std::expected<FileSystemFigures, int>>
    statisticsWithin(const RawPath& path, std::chrono::milliseconds limit) const = 0;
    /// lstat of a path (a final symbolic link is not followed).
    virtual std::expected<PathStatus, int> status(const RawPath& path) const = 0;
    /// lstat of paths on the mount at `mountPath` (at it or below it) whose file system
    /// may never answer, asked of the file system itself (no attribute it may have kept
    /// answers for it) so that no thread of this process ever waits in the kernel for
    /// it: one answer per path, in order, each its status or an error number; absent
    /// when they did not all come within about `limit`. Like `statisticsWithin`, a mount
    /// that left a question behind is not asked again until it has been answered: until
    /// then the answer is absent at once. By default each path's `status`.
    virtual std::optional<std::vector<std::expected<PathStatus, int>>>
    statusesWithin(const RawPath& mountPath, const std::vector<RawPath>& paths,
                   std::chrono::milliseconds limit) const;
    /// realpath: every symbolic link followed, "." and ".." removed.
    virtual std::expected<RawPath, int> realPath(const RawPath& path) const = 0;
    /// The sysfs and udev facts of block devices, read now.
    virtual LinuxVolumeFacts blockDevices() const = 0;

    /// The running system.
    static std::shared_ptr<const VolumePlatform> system();
};

/// The real queries; sysfs and /dev are read below the given roots, the mount list from
/// the given mountinfo file.
class LinuxVolumePlatform : public VolumePlatform {
public:
    explicit LinuxVolumePlatform(RawPath sysRoot = RawPath("/sys"), RawPath devRoot = RawPath("/dev"),
                                 RawPath mountInfo = RawPath("/proc/self/mountinfo"))
        : sysRoot_(std::move(sysRoot))
        , devRoot_(std::move(devRoot))
        , mountInfo_(std::move(mountInfo)) {}

    std::vector<MountEntry> mountEntries() const override;
    std::expected<FileSystemFigures, int> statistics(const RawPath& path) const override;
    /// coreutils stat in a child process, killed at the limit; one that the kernel keeps
    /// waiting even then is left to end on its own.
    std::optional<std::expected<FileSystemFigures, int>>
    statisticsWithin(const RawPath& path, std::chrono::milliseconds limit) const override;
    std::expected<PathStatus, int> status(const RawPath& path) const override;
    /// coreutils stat in a child process, as `statisticsWithin`; the mount's figures
    /// left waiting hold it too.
    std::optional<std::vector<std::expected<PathStatus, int>>>
    statusesWithin(const RawPath& mountPath, const std::vector<RawPath>& paths,
                   std::chrono::milliseconds limit) const override;
    std::expected<RawPath, int> realPath(const RawPath& path) const override;
    LinuxVolumeFacts blockDevices() const override { return LinuxVolumeFacts(sysRoot_, devRoot_); }

private:
    RawPath sysRoot_;
    RawPath devRoot_;
    RawPath mountInfo_;
};

} // namespace brevanto
