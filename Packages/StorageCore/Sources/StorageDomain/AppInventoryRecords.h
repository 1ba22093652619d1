#pragma once
// Records of the application inventory that the shared interfaces pass through.
// Nothing outside the inventory reads their fields; the inventory defines them.

#include "StorageDomain/ValueHash.h"

#include <cstddef>
#include <functional>

namespace brevanto {

/// One application bundle found on disk: the element of what
/// `ApplicationInventoryProviding::discoverApplications` returns.
struct InstalledApplication {
    bool operator==(const InstalledApplication&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::InstalledApplication> {
    size_t operator()(const brevanto::InstalledApplication&) const noexcept { return 0; }
};
