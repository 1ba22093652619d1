#include "Scanner/ObjectCountEstimate.h"

#include "Scanner/BlockArithmetic.h"
#include "Scanner/BoundedStatistics.h"
#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/MountTable.h"

#include <unordered_set>

namespace brevanto {

std::optional<ObjectCountEstimate>
ObjectCountEstimate::forRoots(const std::vector<ScanRoot>& roots,
                              const std::shared_ptr<const VolumePlatform>& platform,
                              std::chrono::milliseconds liveQueryTimeout) {
    if (roots.empty())
        return std::nullopt;
    MountTable table(platform->mountEntries(), FirmlinkMap::empty());

    // Roots on mounts that may hang are asked off this thread, all together.
    std::vector<std::optional<std::expected<FileSystemFigures, int>>> figures(roots.size());
    std::vector<size_t> bounded;
    std::vector<RawPath> boundedPaths;
    for (size_t i = 0; i < roots.size(); ++i) {
        const MountEntry* mount = table.mount(roots[i].path);
        if (mount && (fileSystemTypeFacts(mount->filesystemType).mayHang() || !mount->isLocal())) {
            if (!isAutomountType(mount->filesystemType)) {
                bounded.push_back(i);
                boundedPaths.push_back(roots[i].path);
            }
            continue;
        }
        figures[i] = platform->statistics(roots[i].path);
    }
    std::vector<BoundedFigures> answers = boundedStatistics(platform, boundedPaths, liveQueryTimeout);
    for (size_t k = 0; k < bounded.size(); ++k)
        figures[bounded[k]] = answers[k];

    // A file system is known by its device number, so that two mounts of one file system
    // (a bind mount) count it once.
    std::unordered_set<uint64_t> counted;
    int64_t total = 0;
    bool isUpperBound = false;
    bool anything = false;
    for (size_t i = 0; i < roots.size(); ++i) {
        const RawPath& path = roots[i].path;
        if (!figures[i] || !figures[i]->has_value())
            continue;
        const FileSystemFigures& fs = figures[i]->value();
        if (fs.totalInodes == 0 || fs.freeInodes > fs.totalInodes)
            continue;
        std::expected<PathStatus, int> status = platform->status(path);
        const MountEntry* mount = table.mount(path);
        if (!status && !mount)
            continue;
        uint64_t device = status ? status->device : mount->deviceID;

        // A root covers its whole file system only when it is that file system's mount
        // point and the mount shows the file system from its top.
        if (!mount || mount->mountPath != path || mount->mountRoot.bytes() != "/")
            isUpperBound = true;
        if (counted.insert(device).second) {
            total = BlockArithmetic::saturatingSum(total,
                                                   BlockArithmetic::clamped(fs.totalInodes - fs.freeInodes));
            anything = true;
        }
    }
    if (!anything)
        return std::nullopt;
    return ObjectCountEstimate{total, isUpperBound};
}

} // namespace brevanto
