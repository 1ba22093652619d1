/*
 * Measures the disk use of paths, one at a time or as a batch shared by a few threads. The batch
 * sorts the paths, drops duplicates and reads the mounts and firmlinks once for all items; its
 * workers then draw indices from a shared counter and put their results in one map, both under the
 * same mutex. Each item goes to the stored measuring function, by default the static overload,
 * which answers from a single status call or starts a scanner walk for a folder.
 */
#include "AppInventory/FootprintMeasurer.h"

#include "Scanner/Scanner.h"
#include "Scanner/StatConversions.h"

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

namespace brevanto {

FootprintMeasurer::FootprintMeasurer(int maxConcurrentScans)
    : FootprintMeasurer(maxConcurrentScans, {}) {}

FootprintMeasurer::FootprintMeasurer(int maxConcurrentScans, ItemMeasure measureItem)
    : maxConcurrentScans_(std::max(maxConcurrentScans, 1))
    , measureItem_(std::move(measureItem)) {
    // An empty function selects the static measurement; the one-argument constructor passes `{}`
    // to get here.
    if (!measureItem_)
        measureItem_ = [](const RawPath& path, const MountTable& mounts, const FirmlinkMap& firmlinks,
                          const std::shared_ptr<ScanCancellation>& cancellation) {
            return measure(path, mounts, firmlinks, cancellation);
        };
}

std::optional<ItemMeasurement>
FootprintMeasurer::measure(const RawPath& path, const MountTable& mountTable, const FirmlinkMap& firmlinks,
                           const std::shared_ptr<ScanCancellation>& cancellation, SystemCalls& calls) {
    std::expected<const char*, std::errc> name = path.cString();
    // AT_FDCWD would resolve a relative path against the working directory, so such a path is
    // refused before the call.
    if (!path.isAbsolute() || !name)
        return std::nullopt;
    struct statx status {};
    constexpr unsigned wanted = STATX_TYPE | STATX_SIZE | STATX_BLOCKS;
    // statx can succeed without filling every requested field. The returned mask tells which ones
    // are valid, so a missing size or block count makes the item absent instead of zero bytes
    // long.
    if (calls.statx(AT_FDCWD, *name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, status) < 0 ||
        (status.stx_mask & wanted) != wanted)
        return std::nullopt;
    if ((status.stx_mode & S_IFMT) != S_IFDIR)
        return ItemMeasurement{statconv::bytesFromBlocks(status.stx_blocks),
                               statconv::clampedSize(status.stx_size), 1, true, 0};

    ScanOptions options({ScanRoot{path, ScanRoot::Purpose::selected, {}}}, DirectoryReaderKind::bulk,
                        workersPerScan, false, {});
    // The scanner is given a token in any case; a fresh one that nobody else holds stands in for
    // null.
    const ScanSummary summary =
        Scanner::scan(options, std::make_shared<DiscardingSink>(), mountTable, firmlinks,
                      cancellation ? cancellation : std::make_shared<ScanCancellation>());
    const std::int64_t failures = std::count_if(summary.issues.begin(), summary.issues.end(),
                                                [](const CoverageIssue& issue) { return isGap(issue.kind); });
    // The larger of the two failure counts is reported, not their sum: 2 gaps and 3 unreadable
    // directories give 3.
    const ScanTotals& totals = summary.totals;
    return ItemMeasurement{totals.allocatedBytes, totals.logicalBytes, totals.files,
                           summary.state == ScanState::completed && failures == 0 &&
                               totals.unreadableDirectories == 0,
                           std::max(failures, totals.unreadableDirectories)};
}

std::map<RawPath, ItemMeasurement>
FootprintMeasurer::measure(const std::vector<RawPath>& paths,
                           const std::shared_ptr<ScanCancellation>& cancellation) const {
    const FirmlinkMap firmlinks = FirmlinkMap::startupDisk(firmlinkList);
    const MountTable mounts = MountTable::current(firmlinks);
    std::vector<RawPath> queue = paths;
    // `unique` removes only neighbours that are equal, so the sort has to come first.
    std::sort(queue.begin(), queue.end());
    queue.erase(std::unique(queue.begin(), queue.end()), queue.end());
    std::map<RawPath, ItemMeasurement> results;
    if (queue.empty())
        return results;
    const std::shared_ptr<ScanCancellation> token =
        cancellation ? cancellation : std::make_shared<ScanCancellation>();

    std::mutex mutex; // guards `next` and `results`
    std::size_t next = 0;
    // Each worker starts one item whatever the token says (the fill), then one more
    // each time it finishes one, unless the token is set by then.
    auto work = [&] {
        bool first = true;
        for (;;) {
            std::size_t index = 0;
            {
                std::lock_guard lock(mutex);
                // With 3 workers, 10 paths and a token set beforehand, each worker takes one item
                // and then returns, so 3 items start.
                if (next == queue.size() || (!first && token->isCancelled()))
                    return;
                index = next++;
            }
            first = false;
            // Runs outside the lock so that slow walks can overlap. `queue` no longer changes once
            // the workers run, so reading it needs no lock.
            std::optional<ItemMeasurement> measured = measureItem_(queue[index], mounts, firmlinks, token);
            if (measured) {
                std::lock_guard lock(mutex);
                results.emplace(queue[index], *measured);
            }
        }
    };
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(maxConcurrentScans_), queue.size());
    {
        // The calling thread is a worker too, so the loop starts at 1: 5 paths and a limit of 3
        // give two new threads. The jthreads join at the closing brace, before `results` is
        // returned and the locals they refer to end.
        std::vector<std::jthread> workers;
        for (std::size_t k = 1; k < count; ++k)
            workers.emplace_back([&] {
                ::pthread_setname_np(::pthread_self(), "brv-measure");
                work();
            });
        work();
    }
    return results;
}

} // namespace brevanto
