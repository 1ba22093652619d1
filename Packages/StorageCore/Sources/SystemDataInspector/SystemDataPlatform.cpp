#include "SystemDataInspector/SystemDataPlatform.h"

#include "Scanner/CapacityEstimateReader.h"
#include "Scanner/CoverageGapInspector.h"
#include "Scanner/OpenFileDescriptorInspector.h"
#include "Scanner/SwapUsageReader.h"
#include "SystemDataInspector/SystemDataOwnershipProvider.h"

#include <unistd.h>

namespace brevanto {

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
    return CoverageGapInspector(::getuid(), home, fullDiskAccess).gaps(issues);
}

UnlinkedOpenFileReport StandardSystemDataPlatform::openDeletedFiles(Date now) const {
    return OpenFileDescriptorInspector().inspect(now);
}

UnlinkedFileReport StandardSystemDataPlatform::listedDeletedFiles() const {
    return UnlinkedFileInspector().inspect();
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
