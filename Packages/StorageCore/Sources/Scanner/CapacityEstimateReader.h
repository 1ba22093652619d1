#pragma once
// The capacity figures of a volume for the System Data report: its free and available
// space as the file system reports them. Linux keeps no separate estimates for
// important or opportunistic use, so those two figures stay absent.

#include "Scanner/VolumePlatform.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SystemDataModels.h"

#include <memory>

namespace brevanto::CapacityEstimateReader {

/// Free (f_bfree) and available (f_bavail) bytes of the volume that holds `volumePath`;
/// both absent when the volume cannot be measured. Never fails.
CapacityEstimate read(const RawPath& volumePath, Date now,
                      const std::shared_ptr<const VolumePlatform>& platform = VolumePlatform::system());

} // namespace brevanto::CapacityEstimateReader
