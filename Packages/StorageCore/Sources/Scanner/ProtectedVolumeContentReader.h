#pragma once
// A look inside the mounted protected volumes: a bounded, cancellable walk of a volume's
// folders that never leaves the volume, adds up the sizes its files report, counts
// folders, files and unreadable folders, and says in one sentence how far the figures
// can be trusted. The sealed "System" volume is never walked.

#include "Scanner/MountTable.h"
#include "Scanner/ProtectedVolumeReader.h"
#include "Scanner/ScanCancellation.h"
#include "Scanner/SystemCalls.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

struct ProtectedVolumeContent {
    APFSVolume volume{};
    /// Where the walk started.
    RawPath mountPath{};
    /// The listed folders themselves plus the counted files with at most one link;
    /// absent when nothing was readable.
    std::optional<std::int64_t> allocatedBytes{};
    /// The counted files' logical sizes; absent when nothing was readable.
    std::optional<std::int64_t> logicalBytes{};
    std::int64_t files = 0;
    /// Folders listed successfully.
    std::int64_t directories = 0;
    /// Folders that failed to open or to list.
    std::int64_t unreadableFolders = 0;
    /// At least one folder was listed.
    bool readable = false;
    /// Children not entered because they are mount points or lie on another device.
    std::int64_t skippedMountPoints = 0;
    std::string note{};

    bool operator==(const ProtectedVolumeContent&) const = default;
};

namespace ProtectedVolumeContentReader {

/// The most folders one walk lists.
inline constexpr std::int64_t maxVisited = 200000;

/// What a walk reads besides the volume itself; tests put in a made-up mount table,
/// a fake kernel or a lower bound.
struct WalkSetup {
    /// Absent: the kernel's mount table, read when the walk starts.
    std::optional<MountTable> mounts{};
    SystemCalls* calls = &SystemCalls::real();
    std::int64_t maxVisited = ProtectedVolumeContentReader::maxVisited;
};

/// Walks the volume from its mount point, depth first. Absent without a mount path
/// and for a "System" volume; everything else that goes wrong is counted or told in
/// the note. A cancelled walk keeps what it gathered and its note says it was stopped.
std::optional<ProtectedVolumeContent> read(const APFSVolume& volume, const std::optional<RawPath>& mountPath,
                                           const ScanCancellation* cancellation = nullptr,
                                           const WalkSetup& setup = {});

/// The device of the path itself (a final link is not followed); absent on failure.
std::optional<std::uint64_t> deviceOf(const RawPath& path, SystemCalls& calls = SystemCalls::real());

} // namespace ProtectedVolumeContentReader

namespace ProtectedVolumeContentProvider {

/// Walks the volumes one after another, skipping "System" volumes; the result of each
/// walk is kept under the volume's device identifier (a later volume with the same
/// identifier replaces an earlier one).
std::map<std::string, ProtectedVolumeContent> read(const std::vector<ProtectedVolumeUsage>& volumes,
                                                   const ScanCancellation* cancellation = nullptr,
                                                   const ProtectedVolumeContentReader::WalkSetup& setup = {});

} // namespace ProtectedVolumeContentProvider

} // namespace brevanto

template <>
struct std::hash<brevanto::ProtectedVolumeContent> {
    size_t operator()(const brevanto::ProtectedVolumeContent& v) const noexcept {
        return brevanto::hashValues(v.volume, v.mountPath, v.allocatedBytes, v.logicalBytes, v.files,
                                    v.directories, v.unreadableFolders, v.readable, v.skippedMountPoints,
                                    v.note);
    }
};
