#include "SystemDataInspector/SystemDataPlatform.h"

#include "Scanner/BoundedStatistics.h"
#include "Scanner/CapacityEstimateReader.h"
#include "Scanner/CoverageGapInspector.h"
#include "Scanner/OpenFileDescriptorInspector.h"
#include "Scanner/SwapUsageReader.h"
#include "SystemDataInspector/SystemDataOwnershipProvider.h"

#include <unistd.h>

namespace brevanto {

BoundedLook SystemDataPlatform::look(const std::vector<MountEntry>&, const std::vector<RawPath>&) const {
    return {};
}

BoundedLook StandardSystemDataPlatform::look(const std::vector<MountEntry>& mounts,
                                             const std::vector<RawPath>& paths) const {
    return lookWithin(MountTable(mounts, FirmlinkMap::empty()), paths, volumes_);
}

std::expected<VolumeUsageMeasurement, VolumeUsageProbe::Failure>
StandardSystemDataPlatform::volumeUsage(const RawPath& mountPath, Date now) const {
    return VolumeUsageProbe::read(mountPath, now, volumes_);
}

AppOwnershipSnapshot
StandardSystemDataPlatform::ownership(const RawPath& home,
                                      const std::optional<std::set<std::string>>& running) const {
    return SystemDataOwnershipProvider::read(home, running);
}

std::vector<StorageCoverageGap>
StandardSystemDataPlatform::coverageGaps(const RawPath& home, FullDiskAccessStatus fullDiskAccess,
                                         const std::vector<CoverageIssue>& issues) const {
    // A path below the root of a mount that does not answer is not looked at: the walk
    // to it would ask the server for every folder on the way, and no time limit holds a
    // thread that waits there. Its mount point is looked at from the folder that holds
    // it, from what the kernel already has.
    const MountTable table(volumes_->mountEntries(), FirmlinkMap::empty());
    std::vector<RawPath> paths;
    paths.reserve(issues.size());
    for (const CoverageIssue& issue : issues)
        paths.push_back(issue.path);
    std::set<RawPath> silent = brevanto::silentMounts(table, paths, volumes_);
    CoverageGapInspector::MetadataReader metadata = CoverageGapInspector::liveMetadata;
    if (!silent.empty())
        metadata = [table, silent = std::move(silent)](const RawPath& path) {
            const MountEntry* mount = table.mount(path);
            if (mount && mount->mountPath != path && silent.contains(mount->mountPath))
                return std::optional<CoverageGapInspector::Metadata>();
            return CoverageGapInspector::liveMetadata(path);
        };
    return CoverageGapInspector(::getuid(), home, fullDiskAccess, std::move(metadata)).gaps(issues);
}

UnlinkedOpenFileReport StandardSystemDataPlatform::openDeletedFiles(Date now) const {
    return OpenFileDescriptorInspector().inspect(now);
}

UnlinkedFileReport StandardSystemDataPlatform::listedDeletedFiles() const {
    // lsof alone: its count is told beside the /proc walk's, as a second opinion.
    return UnlinkedFileInspector(UnlinkedFileInspector::standardRunner()).inspect();
}

std::optional<SwapUsage> StandardSystemDataPlatform::swap(Date now) const {
    return SwapUsageReader::read(now, volumes_);
}

CapacityEstimate StandardSystemDataPlatform::capacity(const RawPath& path, Date now) const {
    return CapacityEstimateReader::read(path, now, volumes_);
}

ExtentMeasurement StandardSystemDataPlatform::extents(const RawPath& path,
                                                      const PhysicalExtentProbe::Limits& limits,
                                                      const ScanCancellation* cancellation) const {
    return PhysicalExtentProbe::measure(path, limits, cancellation, PhysicalExtentProbe::fiemapMapper());
}

std::shared_ptr<const SystemDataPlatform> SystemDataPlatform::current() {
#ifdef __linux__
    return std::make_shared<LinuxSystemDataPlatform>();
#else
    return std::make_shared<DarwinSystemDataPlatform>();
#endif
}

} // namespace brevanto
