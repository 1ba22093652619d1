#pragma once
// The real kernel under the watcher, with the failures a test asks for: an instance
// refused, watches refused by folder, events the kernel never gave (a queue overflow)
// or lost on the way, another volume identity or mount list, and descriptors run out.

#include "ChangeMonitor/FileEventSystem.h"
#include "Scanner/SystemCalls.h"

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
    std::optional<std::string> mountList() override { return mounts ? mounts : real_->mountList(); }
    std::optional<RawPath> pathOf(int directory) override { return real_->pathOf(directory); }
    std::optional<std::int64_t> watchLimit() override { return real_->watchLimit(); }
    std::optional<std::string> volumeUUID(const RawPath& path) override {
        return volume ? *volume : real_->volumeUUID(path);
    }

private:
    std::unique_ptr<FileEventSystem> real_ = makeLinuxFileEventSystem();
    mutable std::mutex mutex_;
    std::vector<WatchRecord> injected_; // guarded by mutex_
    int watchesPlaced_ = 0;             // guarded by mutex_
};

/// The real kernel's calls, with `openat` of a chosen name failing.
class FaultySystemCalls final : public SystemCalls {
public:
    /// Asked before every openat with the name it was given; an error number fails it.
    std::function<std::optional<int>(const char* name)> openatError;

    int openat2(int dirfd, const char* path, const open_how& how) override {
        return real().openat2(dirfd, path, how);
    }
    int openat(int dirfd, const char* path, int flags) override {
        if (openatError)
            if (std::optional<int> error = openatError(path))
                return -*error;
        return real().openat(dirfd, path, flags);
    }
    int dup(int fd) override { return real().dup(fd); }
    int64_t lseek(int fd, int64_t offset, int whence) override { return real().lseek(fd, offset, whence); }
    int fstat(int fd, struct stat& out) override { return real().fstat(fd, out); }
    int fstatat(int dirfd, const char* name, struct stat& out, int flags) override {
        return real().fstatat(dirfd, name, out, flags);
    }
    int statx(int dirfd, const char* name, int flags, unsigned mask, struct statx& out) override {
        return real().statx(dirfd, name, flags, mask, out);
    }
    int fstatfs(int fd, struct statfs& out) override { return real().fstatfs(fd, out); }
    int64_t getdents64(int fd, std::span<std::byte> buffer) override { return real().getdents64(fd, buffer); }
    std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) override {
        return real().fdopendir(std::move(fd));
    }
};

} // namespace brevanto::test
