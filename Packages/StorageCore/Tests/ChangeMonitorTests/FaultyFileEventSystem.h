#pragma once
// The real kernel under the watcher, with the failures a test asks for: an instance
// refused, watches refused by folder, events the kernel never gave (a queue overflow)
// or lost on the way, another volume identity or mount list.

#include "ChangeMonitor/FileEventSystem.h"

#include <functional>
#include <mutex>
#include <optional>
#include <sys/inotify.h>

namespace brevanto::test {

class FaultyFileEventSystem final : public FileEventSystem {
public:
    /// When set, `open` fails with this error number.
    std::optional<int> openError;
    /// Asked before every watch with the folder's path; an error number refuses it.
    std::function<std::optional<int>(const RawPath&)> watchError;
    /// Asked of every event the kernel gives; true drops it.
    std::function<bool(const WatchRecord&)> dropEvent;
    /// When set, answers for the volume identity of every path.
    std::optional<std::optional<std::string>> volume;
    /// When set, the mount list's text.
    std::optional<std::string> mounts;

    int watchesPlaced() const {
        std::lock_guard lock(mutex_);
        return watchesPlaced_;
    }

    /// Hands the watcher an event as if the kernel had given it.
    void inject(WatchRecord record) {
        {
            std::lock_guard lock(mutex_);
            injected_.push_back(std::move(record));
        }
        real_->wake();
    }

    std::expected<void, int> open() override {
        if (openError)
            return std::unexpected(*openError);
        return real_->open();
    }
    void close() override { real_->close(); }
    std::expected<int, int> addWatch(int directory, const RawPath& path) override {
        if (watchError)
            if (std::optional<int> error = watchError(path))
                return std::unexpected(*error);
        std::expected<int, int> watch = real_->addWatch(directory, path);
        std::lock_guard lock(mutex_);
        watchesPlaced_ += watch.has_value();
        return watch;
    }
    void removeWatch(int watch) override { real_->removeWatch(watch); }
    unsigned wait(int timeoutMilliseconds) override {
        unsigned ready = real_->wait(timeoutMilliseconds);
        std::lock_guard lock(mutex_);
        return injected_.empty() ? ready : ready | eventsReady;
    }
    std::expected<void, int> readEvents(std::vector<WatchRecord>& into) override {
        {
            std::lock_guard lock(mutex_);
            into.insert(into.end(), injected_.begin(), injected_.end());
            injected_.clear();
        }
        std::size_t first = into.size();
        std::expected<void, int> read = real_->readEvents(into);
        if (dropEvent) {
            std::size_t kept = first;
            for (std::size_t at = first; at < into.size(); ++at)
                if (!dropEvent(into[at])) {
                    if (kept != at)
                        into[kept] = std::move(into[at]);
                    ++kept;
                }
            into.resize(kept);
        }
        return read;
    }
    void wake() override { real_->wake(); }
    MountTable mountTable() override {
        return mounts ? MountTable(parseMountInfo(*mounts), FirmlinkMap()) : real_->mountTable();
    }
    std::optional<RawPath> pathOf(int directory) override { return real_->pathOf(directory); }
    std::optional<RawPath> linkTarget(const RawPath& path) override { return real_->linkTarget(path); }
    std::optional<WatchLimit> watchLimit() override { return real_->watchLimit(); }
    std::optional<std::string> volumeUUID(const RawPath& path) override {
        return volume ? *volume : real_->volumeUUID(path);
    }

private:
    std::unique_ptr<FileEventSystem> real_ = makeLinuxFileEventSystem();
    mutable std::mutex mutex_;
    std::vector<WatchRecord> injected_; // guarded by mutex_
    int watchesPlaced_ = 0;             // guarded by mutex_
};

} // namespace brevanto::test
