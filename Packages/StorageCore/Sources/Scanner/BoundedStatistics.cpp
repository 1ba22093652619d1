#include "Scanner/BoundedStatistics.h"

#include <condition_variable>
#include <system_error>
#include <thread>

namespace brevanto {

namespace {

// What the helper threads of one call hand back; outlives the call when a helper is late.
struct Batch {
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<BoundedFigures> results; // guarded by mutex
    size_t outstanding = 0;              // guarded by mutex
};

} // namespace

std::vector<BoundedFigures> boundedStatistics(const std::shared_ptr<const VolumePlatform>& platform,
                                              const std::vector<RawPath>& paths,
                                              std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto batch = std::make_shared<Batch>();
    batch->results.resize(paths.size());
    std::shared_ptr<VolumePlatform::PendingQueries> pending = platform->pendingQueries;

    for (size_t i = 0; i < paths.size(); ++i) {
        {
            std::lock_guard lock(pending->mutex);
            if (!pending->paths.insert(paths[i]).second)
                continue; // an earlier query of this path still hangs
        }
        {
            std::lock_guard lock(batch->mutex);
            ++batch->outstanding;
        }
        try {
            // Detached on purpose: a thread blocked in statvfs on a dead server cannot be
            // joined, and the listing must not wait for it. It holds shared ownership of
            // everything it touches.
            std::thread([platform, pending, batch, i, path = paths[i]] {
                std::expected<FileSystemFigures, int> answer = platform->statistics(path);
                {
                    std::lock_guard lock(batch->mutex);
                    batch->results[i] = answer;
                    --batch->outstanding;
                }
                batch->answered.notify_all();
                std::lock_guard lock(pending->mutex);
                pending->paths.erase(path);
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: the figures stay absent.
            {
                std::lock_guard lock(batch->mutex);
                --batch->outstanding;
            }
            std::lock_guard lock(pending->mutex);
            pending->paths.erase(paths[i]);
        }
    }

    std::unique_lock lock(batch->mutex);
    batch->answered.wait_until(lock, deadline, [&] { return batch->outstanding == 0; });
    return batch->results;
}

} // namespace brevanto
