#pragma once
// statvfs of mounts that may never answer (network shares, FUSE daemons), asked all at
// once while the caller waits at most a short time for them together. A mount that has
// not answered by then leaves its figures absent; the platform asks it in a way that
// leaves no thread of this process waiting in the kernel, and does not ask it again
// until that question has been answered.

#include "Scanner/MountTable.h"
#include "Scanner/VolumePlatform.h"

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace brevanto {

/// The answer for one path: absent when it did not come in time.
using BoundedFigures = std::optional<std::expected<FileSystemFigures, int>>;

/// One answer per path, in order. Waits about `timeout` at most, however many paths.
std::vector<BoundedFigures> boundedStatistics(const std::shared_ptr<const VolumePlatform>& platform,
                                              const std::vector<RawPath>& paths,
                                              std::chrono::milliseconds timeout);

/// How long a look at the user's folders waits for a mount that may hang to answer.
inline constexpr std::chrono::milliseconds mountAnswerLimit{1000};

/// The mounts that hold one of `paths` whose file system may hang (network, FUSE, a type
/// not known here) and did not answer within `timeout`: their mount paths. Anything at
/// or below one of them is not to be entered by a thread of this process, which would
/// wait there beyond any signal; its mount point itself may still be looked at from the
/// folder that holds it, answered from what the kernel already has.
std::set<RawPath> silentMounts(const MountTable& mounts, const std::vector<RawPath>& paths,
                               const std::shared_ptr<const VolumePlatform>& platform,
                               std::chrono::milliseconds timeout = mountAnswerLimit);

} // namespace brevanto
