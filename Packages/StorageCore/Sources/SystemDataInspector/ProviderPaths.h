#pragma once
// Where the managed-storage providers look: a folder of a provider's table made into a
// path, and every path a provider may ask the pass's known sizes about, so that the
// pass can size those paths (from the scan index, else by a walk) before it asks.

#include "StorageDomain/RawPath.h"
#include "SystemDataInspector/ProviderEnvironment.h"

#include <string_view>
#include <vector>

namespace brevanto::ProviderPaths {

/// A table's folder: an absolute one as it stands, any other one's components ("/"
/// between them) appended to `home` one by one.
RawPath resolved(const RawPath& home, std::string_view folder);

/// Every path a provider of the running platform may ask `measure` about, in order.
std::vector<RawPath>
candidatePaths(const RawPath& home,
               const ProviderEnvironment::Exists& exists = ProviderEnvironment::defaultExists);

/// On macOS: the developer tools' nine folders, the model roots, then the container
/// engine's disk image.
std::vector<RawPath>
darwinCandidatePaths(const RawPath& home,
                     const ProviderEnvironment::Exists& exists = ProviderEnvironment::defaultExists);
/// On Linux: the model roots, the container engine's storage, then every folder of the
/// developer tools' and the creative applications' tables.
std::vector<RawPath>
linuxCandidatePaths(const RawPath& home,
                    const ProviderEnvironment::Exists& exists = ProviderEnvironment::defaultExists);

} // namespace brevanto::ProviderPaths
