#include "Scanner/BoundedStatistics.h"

#include "Scanner/FileSystemTypeTable.h"

#include <system_error>
#include <thread>

namespace brevanto {

std::vector<BoundedFigures> boundedStatistics(const std::shared_ptr<const VolumePlatform>& platform,
                                              const std::vector<RawPath>& paths,
                                              std::chrono::milliseconds timeout) {
    std::vector<BoundedFigures> results(paths.size());
    {
        // Side by side, so that the time limits run together; each question ends within
        // its limit, and so does every thread here.
        std::vector<std::jthread> askers;
        askers.reserve(paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            auto ask = [&platform, &paths, &results, i, timeout] {
                results[i] = platform->statisticsWithin(paths[i], timeout);
            };
            try {
                askers.emplace_back(ask);
            } catch (const std::system_error&) {
                ask(); // no thread to be had: asked here, within the same limit
            }
        }
    }
    return results;
}

std::set<RawPath> silentMounts(const MountTable& mounts, const std::vector<RawPath>& paths,
                               const std::shared_ptr<const VolumePlatform>& platform,
                               std::chrono::milliseconds timeout) {
    std::vector<RawPath> asked;
    std::set<RawPath> seen;
    for (const RawPath& path : paths) {
        const MountEntry* mount = mounts.mount(path);
        if (mount && fileSystemTypeFacts(mount->filesystemType).mayHang() &&
            seen.insert(mount->mountPath).second)
            asked.push_back(mount->mountPath);
    }
    std::set<RawPath> silent;
    std::vector<BoundedFigures> answers = boundedStatistics(platform, asked, timeout);
    for (size_t i = 0; i < asked.size(); ++i)
        if (!answers[i])
            silent.insert(asked[i]);
    return silent;
}

} // namespace brevanto
