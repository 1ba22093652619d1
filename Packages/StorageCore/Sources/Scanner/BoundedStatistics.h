#pragma once
// statvfs of mounts that may never answer (network shares, FUSE daemons), asked on
// helper threads while the caller waits at most a short time for all of them together.
// A query that has not come back by then leaves its figures absent; its thread stays
// blocked in the kernel (a system call cannot be taken back) and the path is not asked
// again until it returns.

#include "Scanner/VolumePlatform.h"

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

/// The answer for one path: absent when it did not come in time.
using BoundedFigures = std::optional<std::expected<FileSystemFigures, int>>;

/// One answer per path, in order. Never waits longer than `timeout` in all.
std::vector<BoundedFigures> boundedStatistics(const std::shared_ptr<const VolumePlatform>& platform,
                                              const std::vector<RawPath>& paths,
                                              std::chrono::milliseconds timeout);

} // namespace brevanto
