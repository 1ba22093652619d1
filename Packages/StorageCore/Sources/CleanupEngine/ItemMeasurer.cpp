#include "CleanupEngine/ItemMeasurer.h"

#include "AppInventory/FootprintMeasurer.h"

namespace brevanto {

std::map<RawPath, ItemMeasurement> measureWithScanner(const std::vector<RawPath>& paths,
                                                      int maxConcurrentScans) {
    // Nothing cancels a measurement of the engine's: it ends with the last walk.
    return FootprintMeasurer(maxConcurrentScans).measure(paths, std::make_shared<ScanCancellation>());
}

} // namespace brevanto
