#pragma once
// A file system that stopped answering, as a FUSE server that hangs looks to its
// clients: every call that reaches one of its files waits until the test lets go
// (or ends), except a status call that does not sync, which the kernel answers from the
// figures it already has.

#include "ScannerTests/FakeSystemCalls.h"

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

namespace brevanto::test {

class StalledFiles {
public:
    /// Installs itself as `calls`' path hook; `paths` are the stalled files as the calls
    /// name them.
    StalledFiles(FakeSystemCalls& calls, std::set<std::string> paths)
        : paths_(std::move(paths)) {
        calls.beforePathCall = [this](std::string_view call, const std::string& path, int flags) {
            enter(call, path, flags);
        };
    }
    ~StalledFiles() { release(); }
    StalledFiles(const StalledFiles&) = delete;
    StalledFiles& operator=(const StalledFiles&) = delete;

    /// What `work` gives, run on a thread of its own; absent when it was still waiting
    /// after a generous deadline (it is let go then, and its answer dropped).
    template <class Work>
    std::optional<std::invoke_result_t<Work>> answer(Work work) {
        auto running = std::async(std::launch::async, std::move(work));
        if (running.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
            return running.get();
        release();
        return std::nullopt;
    }

    /// Lets every waiting call go on.
    void release() {
        std::lock_guard lock(mutex_);
        isReleased_ = true;
        released_.notify_all();
    }
    /// How many calls waited (or wait now).
    int waits() {
        std::lock_guard lock(mutex_);
        return waits_;
    }

private:
    void enter(std::string_view call, const std::string& path, int flags) {
        if (!paths_.contains(path) || (call == "statx" && (flags & AT_STATX_DONT_SYNC)))
            return;
        std::unique_lock lock(mutex_);
        ++waits_;
        released_.wait(lock, [&] { return isReleased_; });
    }

    const std::set<std::string> paths_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool isReleased_ = false;
    int waits_ = 0;
};

} // namespace brevanto::test
