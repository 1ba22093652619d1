#pragma once
// Where the managed-storage providers look: a folder of a provider's table made into a
// path, and every path a provider may ask the pass's known sizes about, so that the
// pass can size those paths (from the scan index, else by a walk) before it asks.

#include "StorageDomain/RawPath.h"

#include <string_view>
#include <vector>

namespace brevanto::ProviderPaths {

/// A table's folder: an absolute one as it stands, any other one's components ("/"
/// between them) appended to `home` one by one.
RawPath resolved(const RawPath& home, std::string_view folder);

/// Every path a provider of the running platform may ask `measure` about, in order.
std::vector<RawPath> candidatePaths(const RawPath& home);

/// On macOS: the developer tools' nine folders, the model roots, then every container
/// engine's storage place (the one a pass asks about depends on the engine it finds).
std::vector<RawPath> darwinCandidatePaths(const RawPath& home);
/// On Linux: the model roots, every container engine's storage place, then every folder
/// of the developer tools' and the creative applications' tables.
std::vector<RawPath> linuxCandidatePaths(const RawPath& home);

} // namespace brevanto::ProviderPaths
