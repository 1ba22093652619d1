#pragma once
// The one test every path must pass before the cleanup engine decides on it or opens it:
// absolute, and every component a plain name, so that no "." or ".." can lead a
// decision made on the components somewhere else than the opened folder.

#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/RawPath.h"

#include <algorithm>

namespace brevanto {

inline bool isPlainAbsolutePath(const RawPath& path) {
    if (!path.isAbsolute())
        return false;
    auto components = path.components();
    return std::all_of(components.begin(), components.end(),
                       [](std::string_view c) { return ScopedLocation::isPlainName(c); });
}

} // namespace brevanto
