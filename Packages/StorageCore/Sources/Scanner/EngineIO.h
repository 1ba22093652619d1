#pragma once
// The two status calls the scan engine makes itself, on paths it did not list: the
// roots when it seeds them, and a folder whose identity changed under it.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <expected>
#include <optional>

namespace brevanto::EngineIO {

struct PathStatus {
    bool isDirectory = false;
    FileIdentity identity;
    std::optional<double> modificationTime;
};

/// Status of the path itself, never of a link's target; the error number on failure.
std::expected<PathStatus, int> statWithoutFollowing(const RawPath& path);

/// Number of processors this process may run on, at least 1.
int activeProcessorCount();

} // namespace brevanto::EngineIO
