#include "CleanupEngine/ItemMeasurer.h"

#include "CleanupEngine/DirectoryHandle.h"
#include "Scanner/CollectingSinks.h"
#include "Scanner/FirmlinkMap.h"
#include "Scanner/MountTable.h"
#include "Scanner/ScanCancellation.h"
#include "Scanner/Scanner.h"
#include "Scanner/StatConversions.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>

namespace brevanto {

namespace {

constexpr int workersPerScan = 2;

std::optional<ItemMeasurement> measureFolder(const RawPath& path, const MountTable& mounts) {
    ScanOptions options({ScanRoot{path, ScanRoot::Purpose::selected, {}}}, DirectoryReaderKind::bulk,
                        workersPerScan, false, {});
    // Nothing cancels a measurement: it ends with the scan.
    ScanSummary summary = Scanner::scan(options, std::make_shared<RetrySink>(), mounts, FirmlinkMap::empty(),
                                        std::make_shared<ScanCancellation>());
    if (summary.state == ScanState::failed)
        return std::nullopt;
    const ScanTotals& t = summary.totals;
    return ItemMeasurement{t.allocatedBytes, t.logicalBytes, t.files,
                           summary.state == ScanState::completed && t.unreadableDirectories == 0 &&
                               summary.issues.empty() && summary.droppedIssueCount == 0,
                           t.unreadableDirectories};
}

/// A file, link or other object: its own blocks, found through its folder without
/// following anything.
ItemMeasurement measureObject(const struct statx& status) {
    bool isFile = (status.stx_mode & S_IFMT) == S_IFREG;
    return ItemMeasurement{statconv::bytesFromBlocks(status.stx_blocks),
                           statconv::clampedSize(status.stx_size), isFile ? 1 : 0, true, 0};
}

std::optional<ItemMeasurement> measure(const RawPath& path, const MountTable& mounts) {
    auto parent = path.parent();
    if (!parent || path.components().empty())
        return std::nullopt;
    auto folder = DirectoryHandle::open(*parent);
    if (!folder)
        return std::nullopt;
    struct statx status {};
    if (folder->operations().statx(folder->fd(), std::string(path.lastComponent()).c_str(),
                                   AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                   STATX_TYPE | STATX_SIZE | STATX_BLOCKS, status) < 0)
        return std::nullopt;
    if ((status.stx_mode & S_IFMT) == S_IFDIR)
        return measureFolder(path, mounts);
    return measureObject(status);
}

} // namespace

std::map<RawPath, ItemMeasurement> measureWithScanner(const std::vector<RawPath>& paths,
                                                      int maxConcurrentScans) {
    std::vector<RawPath> distinct = paths;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.empty())
        return {};

    const MountTable mounts = MountTable::current(FirmlinkMap::empty());
    std::map<RawPath, ItemMeasurement> results;
    std::mutex resultsMutex; // guards `results`
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < distinct.size(); i = next++)
            if (auto measured = measure(distinct[i], mounts)) {
                std::lock_guard lock(resultsMutex);
                results.emplace(distinct[i], *measured);
            }
    };
    {
        const size_t count = std::min<size_t>(std::max(maxConcurrentScans, 1), distinct.size());
        std::vector<std::jthread> workers;
        for (size_t k = 1; k < count; ++k)
            workers.emplace_back([&] {
                ::pthread_setname_np(::pthread_self(), "brv-measure");
                work();
            });
        work();
    }
    return results;
}

} // namespace brevanto
