/*
 * Connects the ChangeWatcher and FileEvents interfaces to FileEventWatcher, which does the actual
 * watching. systemFileEvents() hands out the factory, and the factory makes a separate watcher for
 * each request. The rest of the program can thus work with the interfaces alone.
 */
#include "Activity/ChangeWatcher.h"

#include <chrono>

namespace brevanto {

namespace {

class SystemChangeWatcher final : public ChangeWatcher {
public:
    SystemChangeWatcher(std::vector<RawPath> roots, Handler handler)
        : watcher_(std::move(roots), std::move(handler)) {}

    // The interface takes the latency as a plain number of seconds; it becomes a chrono duration
    // here, so 30.0 is passed on as 30 seconds.
    std::optional<Start> start(std::optional<std::uint64_t> since, std::optional<std::string> storedUUID,
                               double latencySeconds, const std::vector<RawPath>& exclude) override {
        return watcher_.start(since, std::move(storedUUID), std::chrono::duration<double>(latencySeconds),
                              exclude);
    }
    void stop() override { watcher_.stop(); }
    void flush() override { watcher_.flush(); }
    void lookAgain() override { watcher_.lookAgain(); }
    std::vector<RawPath> partiallyWatchedRoots() const override { return watcher_.partiallyWatchedRoots(); }
    std::vector<RawPath> missingRoots() const override { return watcher_.missingRoots(); }
    std::optional<WatchLimit> watchLimit() const override { return watcher_.watchLimit(); }

private:
    // Held by value, so it lives exactly as long as the adapter around it.
    FileEventWatcher watcher_;
};

class SystemFileEvents final : public FileEvents {
public:
    std::unique_ptr<ChangeWatcher> watcher(std::vector<RawPath> roots,
                                           ChangeWatcher::Handler handler) override {
        return std::make_unique<SystemChangeWatcher>(std::move(roots), std::move(handler));
    }
    // This and isMissing() ask static functions, so they work without any watcher having been
    // made.
    std::uint64_t currentEventID() override { return FileEventWatcher::currentEventID(); }
    bool isMissing(const RawPath& path) override { return FileEventWatcher::isMissing(path); }
};

} // namespace

std::shared_ptr<FileEvents> systemFileEvents() {
    return std::make_shared<SystemFileEvents>();
}

} // namespace brevanto
