#pragma once
// Where the managed-storage providers look: a folder of a provider's table made into a
// path.

#include "StorageDomain/RawPath.h"

#include <string_view>

namespace brevanto::ProviderPaths {

/// A table's folder: an absolute one as it stands, any other one's components ("/"
/// between them) appended to `home` one by one.
RawPath resolved(const RawPath& home, std::string_view folder);

} // namespace brevanto::ProviderPaths
