#pragma once
// statvfs of mounts that may never answer (network shares, FUSE daemons), asked all at
// once while the caller waits at most a short time for them together. A mount that has
// not answered by then leaves its figures absent; the platform asks it in a way that
// leaves no thread of this process waiting in the kernel, and does not ask it again
// until that question has been answered. The paths that a look through the user's
// folders would touch on such a mount, or below an automount point, are asked the same
// way before any thread of this process goes near them: a daemon that keeps answering
// for its figures may still leave every lookup waiting.

#include "Scanner/MountTable.h"
#include "Scanner/VolumePlatform.h"

#include <chrono>
#include <expected>
#include <map>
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

/// What a bounded look at paths found on the mounts that may not answer.
struct BoundedLook {
    /// The mount paths of those that did not answer in time. Anything at or below one of
    /// them is not to be entered by a thread of this process, which would wait there
    /// beyond any signal; its mount point itself may still be looked at from the folder
    /// that holds it, answered from what the kernel already has.
    std::set<RawPath> silent;
    /// The status of each path asked that lies on a mount that answered (lstat, asked of
    /// its file system itself). Paths on mounts that cannot hang are not here.
    std::map<RawPath, std::expected<PathStatus, int>> statuses;
};

/// Whether looking at a path on a mount of this type can wait on a server, a daemon or
/// an automount: such paths are asked through `lookWithin` first.
bool lookMayHang(const MountEntry& mount);

/// The paths of `paths` that lie on a mount whose file system may hang (network, FUSE, a
/// type not known here, or below an automount point), asked of it side by side, each
/// mount's paths with its mount point in one question with a time limit of `timeout`.
BoundedLook lookWithin(const MountTable& mounts, const std::vector<RawPath>& paths,
                       const std::shared_ptr<const VolumePlatform>& platform,
                       std::chrono::milliseconds timeout = mountAnswerLimit);

/// The mounts that hold one of `paths` whose file system may hang and that did not
/// answer a look at those paths within `timeout`: `lookWithin`'s silent mounts.
std::set<RawPath> silentMounts(const MountTable& mounts, const std::vector<RawPath>& paths,
                               const std::shared_ptr<const VolumePlatform>& platform,
                               std::chrono::milliseconds timeout = mountAnswerLimit);

} // namespace brevanto
