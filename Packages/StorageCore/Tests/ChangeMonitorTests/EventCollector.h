#pragma once
// What the watcher tests hand the watcher as its handler: every batch it delivers, kept
// for the test to read once the watcher has flushed, or to wait for.

#include "ChangeMonitor/FileEventWatcher.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace brevanto::test {

class EventCollector {
public:
    FileEventWatcher::Handler handler() {
        return [this](std::vector<ChangeEvent> batch) {
            std::lock_guard lock(mutex_);
            batches_.push_back(std::move(batch));
            arrived_.notify_all();
        };
    }

    std::vector<std::vector<ChangeEvent>> batches() const {
        std::lock_guard lock(mutex_);
        return batches_;
    }
    std::vector<ChangeEvent> events() const {
        std::vector<ChangeEvent> all;
        for (const std::vector<ChangeEvent>& batch : batches())
            all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }
    /// The flags of every path, all its events' flags together.
    std::map<std::string, std::uint32_t> flagsByPath() const {
        std::map<std::string, std::uint32_t> flags;
        for (const ChangeEvent& event : events())
            flags[event.path.bytes()] |= event.flags;
        return flags;
    }
    std::set<std::string> paths() const {
        std::set<std::string> paths;
        for (const auto& [path, flags] : flagsByPath())
            paths.insert(path);
        return paths;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        batches_.clear();
    }

    /// Waits until at least `count` batches arrived; false at the deadline.
    bool waitForBatches(std::size_t count, std::chrono::seconds deadline = std::chrono::seconds(60)) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, deadline, [&] { return batches_.size() >= count; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::vector<ChangeEvent>> batches_;
};

/// Appends to a file that exists, in place.
inline void appendTo(const std::string& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

} // namespace brevanto::test
