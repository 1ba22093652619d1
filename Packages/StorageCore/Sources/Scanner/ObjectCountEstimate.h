#pragma once
// How many file-system objects a scan of some roots will meet, from the used inodes of
// the file systems that hold them: each file system counted once however many roots lie
// on it. The index's space policy weighs it against the free space before a scan.

#include "Scanner/VolumePlatform.h"
#include "StorageDomain/ScanModels.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

struct ObjectCountEstimate {
    int64_t objects = 0;
    /// Some root is not the whole of its file system, so the count includes objects
    /// outside the roots.
    bool isUpperBound = false;

    /// Absent when there are no roots or no root's file system could be read. Roots on
    /// network or FUSE mounts are asked off this thread, for at most the time-out.
    static std::optional<ObjectCountEstimate>
    forRoots(const std::vector<ScanRoot>& roots,
             const std::shared_ptr<const VolumePlatform>& platform = VolumePlatform::system(),
             std::chrono::milliseconds liveQueryTimeout = std::chrono::milliseconds(1000));

    bool operator==(const ObjectCountEstimate&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::ObjectCountEstimate> {
    size_t operator()(const brevanto::ObjectCountEstimate& e) const noexcept {
        return std::hash<int64_t>{}(e.objects) * 31 + (e.isUpperBound ? 1 : 0);
    }
};
