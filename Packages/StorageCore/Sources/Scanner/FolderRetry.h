#pragma once
// Which coverage issues name a folder worth measuring again.

#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"

#include <vector>

namespace brevanto::FolderRetry {

/// True when the issue is a gap a second attempt may close (permission, change, I/O
/// error, time-out), its path is absolute and normalised (no NUL, no empty, "." or
/// ".." component) and no exclusion covers it, component by component.
bool qualifies(const CoverageIssue& issue, const std::vector<RawPath>& exclusions);

} // namespace brevanto::FolderRetry
