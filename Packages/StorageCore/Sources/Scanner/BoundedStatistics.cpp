#include "Scanner/BoundedStatistics.h"

#include "Scanner/FileSystemTypeTable.h"

#include <algorithm>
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

bool lookMayHang(const MountEntry& mount) {
    return fileSystemTypeFacts(mount.filesystemType).mayHang() || isAutomountType(mount.filesystemType);
}

BoundedLook lookWithin(const MountTable& mounts, const std::vector<RawPath>& paths,
                       const std::shared_ptr<const VolumePlatform>& platform,
                       std::chrono::milliseconds timeout) {
    // Each mount's paths, its mount point first: a daemon may keep answering for a path
    // whose attributes it kept while it leaves every other waiting, so the mount point is
    // asked too, of the file system itself.
    struct Asked {
        RawPath mountPath;
        std::vector<RawPath> paths;
    };
    std::vector<Asked> asked;
    std::map<RawPath, std::size_t> byMount;
    for (const RawPath& path : paths) {
        const MountEntry* mount = mounts.mount(path);
        if (!mount || !lookMayHang(*mount))
            continue;
        auto [at, added] = byMount.try_emplace(mount->mountPath, asked.size());
        if (added)
            asked.push_back(Asked{mount->mountPath, {mount->mountPath}});
        std::vector<RawPath>& ofMount = asked[at->second].paths;
        if (std::find(ofMount.begin(), ofMount.end(), path) == ofMount.end())
            ofMount.push_back(path);
    }

    std::vector<std::optional<std::vector<std::expected<PathStatus, int>>>> answers(asked.size());
    {
        // Side by side, as the figures are asked: one limit runs for all of them.
        std::vector<std::jthread> askers;
        askers.reserve(asked.size());
        for (std::size_t i = 0; i < asked.size(); ++i) {
            auto ask = [&platform, &asked, &answers, i, timeout] {
                answers[i] = platform->statusesWithin(asked[i].mountPath, asked[i].paths, timeout);
            };
            try {
                askers.emplace_back(ask);
            } catch (const std::system_error&) {
                ask();
            }
        }
    }

    BoundedLook look;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (!answers[i] || answers[i]->size() != asked[i].paths.size()) {
            look.silent.insert(asked[i].mountPath);
            continue;
        }
        for (std::size_t p = 0; p < asked[i].paths.size(); ++p)
            look.statuses.emplace(asked[i].paths[p], (*answers[i])[p]);
    }
    return look;
}

std::set<RawPath> silentMounts(const MountTable& mounts, const std::vector<RawPath>& paths,
                               const std::shared_ptr<const VolumePlatform>& platform,
                               std::chrono::milliseconds timeout) {
    return lookWithin(mounts, paths, platform, timeout).silent;
}

} // namespace brevanto
