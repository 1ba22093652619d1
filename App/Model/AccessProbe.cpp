#include "Model/AccessProbe.h"

namespace brevanto {

AccessProbe systemAccessProbe(std::optional<RawPath> home) {
    // Without a home folder the guarded folders inside it cannot be named: the probe then
    // tries none and answers unknown.
    FullDiskAccessProbe probe = home ? FullDiskAccessProbe::standard(*home) : FullDiskAccessProbe{};
    return [probe = std::move(probe)] { return probe.check(); };
}

} // namespace brevanto
