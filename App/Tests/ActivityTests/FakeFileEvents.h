#pragma once
// File events as a test drives them: each watcher made records how it was started and
// hands on the batches the test delivers; the stream position, the volume identity and
// the folders left partly watched are what the test sets.

#include "Activity/ChangeWatcher.h"
#include "ChangeMonitor/ChangeEvents.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brevanto::test {

class FakeFileEvents final : public FileEvents {
public:
    struct Started {
        std::optional<std::uint64_t> since;
        std::optional<std::string> storedUUID;
        double latencySeconds = 0;
        std::vector<RawPath> exclude;
    };

    /// The identity of the first folder's volume; absent: not readable.
    std::optional<std::string> volumeUUID = "volume-1";
    /// Set: a start is refused.
    bool refuseStart = false;
    /// What `currentEventID` answers next; each answer raises it by one.
    std::uint64_t position = 1'000'000;
    std::vector<RawPath> partial;
    /// The folders the watchers find missing, and those of them that are there all the
    /// same (the watcher lost sight of them).
    std::vector<RawPath> missing;
    std::vector<RawPath> backOnDisk;
    std::optional<WatchLimit> limit = WatchLimit{8192, WatchLimit::machineSetting};
    /// How often a watcher was flushed (on the pool).
    std::atomic<int> flushes = 0;
    /// How often a watcher was asked to look again for the missing folders.
    int looksAgain = 0;

    int made = 0;
    std::vector<std::vector<RawPath>> roots;
    std::vector<Started> starts;
    int stops = 0;

    std::unique_ptr<ChangeWatcher> watcher(std::vector<RawPath> watched,
                                           ChangeWatcher::Handler handler) override {
        ++made;
        roots.push_back(watched);
        handler_ = std::make_shared<ChangeWatcher::Handler>(std::move(handler));
        running_ = false;
        return std::make_unique<Watcher>(*this, handler_);
    }
    std::uint64_t currentEventID() override { return position++; }
    /// What the watchers say, unless the folder is back on disk; asked on the pool while
    /// the test waits.
    bool isMissing(const RawPath& path) override {
        auto holds = [&](const std::vector<RawPath>& paths) {
            return std::find(paths.begin(), paths.end(), path) != paths.end();
        };
        return holds(missing) && !holds(backOnDisk);
    }

    /// Hands a batch to the newest watcher's handler while it runs; the model takes it
    /// at its next queued call.
    void deliver(std::vector<ChangeEvent> events) {
        if (handler_ && running_)
            (*handler_)(std::move(events));
    }
    /// One ordinary event at `path` with identifier `id`.
    void change(const RawPath& path, std::uint64_t id) { deliver({ChangeEvents::make(path, id, 0)}); }
    /// A batch the watcher keeps back, as the latency does, until it is flushed.
    void holdBack(std::vector<ChangeEvent> events) {
        std::lock_guard lock(heldMutex_);
        held_.push_back(std::move(events));
    }
    /// The latency has passed: what is still held back goes out.
    void deliverHeld() {
        std::vector<std::vector<ChangeEvent>> held;
        {
            std::lock_guard lock(heldMutex_);
            held.swap(held_);
        }
        for (std::vector<ChangeEvent>& batch : held)
            deliver(std::move(batch));
    }
    bool running() const { return running_; }

private:
    class Watcher final : public ChangeWatcher {
    public:
        Watcher(FakeFileEvents& events, std::shared_ptr<Handler> handler)
            : events_(events)
            , handler_(std::move(handler)) {}
        ~Watcher() override { stop(); }

        std::optional<Start> start(std::optional<std::uint64_t> since, std::optional<std::string> storedUUID,
                                   double latencySeconds, const std::vector<RawPath>& exclude) override {
            events_.starts.push_back({since, storedUUID, latencySeconds, exclude});
            if (events_.refuseStart)
                return std::nullopt;
            started_ = events_.running_ = true;
            return Start{events_.volumeUUID,
                         since && storedUUID && events_.volumeUUID && *storedUUID == *events_.volumeUUID};
        }
        void stop() override {
            if (!started_)
                return;
            started_ = false;
            ++events_.stops;
            if (events_.handler_ == handler_)
                events_.running_ = false;
        }
        void flush() override {
            ++events_.flushes;
            std::vector<std::vector<ChangeEvent>> held;
            {
                std::lock_guard lock(events_.heldMutex_);
                held.swap(events_.held_);
            }
            for (std::vector<ChangeEvent>& batch : held)
                if (started_)
                    (*handler_)(std::move(batch));
        }
        void lookAgain() override { ++events_.looksAgain; }
        std::vector<RawPath> partiallyWatchedRoots() const override { return events_.partial; }
        std::vector<RawPath> missingRoots() const override { return events_.missing; }
        std::optional<WatchLimit> watchLimit() const override { return events_.limit; }

    private:
        FakeFileEvents& events_;
        std::shared_ptr<Handler> handler_;
        std::atomic<bool> started_ = false;
    };

    std::shared_ptr<ChangeWatcher::Handler> handler_;
    bool running_ = false;
    std::mutex heldMutex_; // guards `held_`, which a flush on the pool takes
    std::vector<std::vector<ChangeEvent>> held_;
};

} // namespace brevanto::test
