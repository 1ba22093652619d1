#include "Model/AccessProbe.h"

namespace brevanto {

AccessProbe systemAccessProbe(std::optional<RawPath>) {
    // No folder of this platform is guarded by such a permission.
    return [] { return FullDiskAccessStatus::unknown; };
}

} // namespace brevanto
