#pragma once
// Records of the application inventory that the shared interfaces pass through. The
// inventory defines them; outside it, the cleanup reviews read an application's bundle
// path and the name shown for it.

#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <cstddef>
#include <functional>
#include <string>

namespace brevanto {

/// One application bundle found on disk: the element of what
/// `ApplicationInventoryProviding::discoverApplications` returns.
struct InstalledApplication {
    RawPath path{};     // the bundle, absolute
    std::string name{}; // the name shown for the application

    bool operator==(const InstalledApplication&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::InstalledApplication> {
    size_t operator()(const brevanto::InstalledApplication& a) const noexcept {
        return brevanto::hashValues(a.path, a.name);
    }
};
