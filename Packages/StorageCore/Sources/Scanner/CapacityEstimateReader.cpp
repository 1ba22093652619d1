#include "Scanner/CapacityEstimateReader.h"

#include "Scanner/VolumeUsageProbe.h"

namespace brevanto::CapacityEstimateReader {

CapacityEstimate read(const RawPath& volumePath, Date now,
                      const std::shared_ptr<const VolumePlatform>& platform) {
    CapacityEstimate estimate;
    estimate.volumePath = volumePath;
    estimate.observedAt = now;
    // The figures of a volume that cannot be measured stay absent; why is not part of
    // an estimate.
    if (std::expected<VolumeUsageMeasurement, VolumeUsageProbe::Failure> usage =
            VolumeUsageProbe::read(volumePath, now, platform)) {
        estimate.freeBytes = usage->freeBytes;
        estimate.availableBytes = usage->availableBytes;
    }
    return estimate;
}

} // namespace brevanto::CapacityEstimateReader
