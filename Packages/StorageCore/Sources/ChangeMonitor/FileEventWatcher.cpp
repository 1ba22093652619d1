/*
 * Runs a thread that reads file events from a FileEventSystem, has a WatchSession turn them into
 * changes in pending_, and gives these to the handler in batches spaced by the latency. start
 * opens the system, builds the session and launches run; stop undoes this in reverse once the
 * thread has ended. lock_ guards the thread's lifetime, while stateMutex_ guards what callers and
 * the running thread exchange. A caller records its request first and wakes the thread after, so
 * the pass that the wake brings finds it.
 */
#include "ChangeMonitor/FileEventWatcher.h"

#include "ChangeMonitor/EventClock.h"
#include "ChangeMonitor/WatchSession.h"

#include <algorithm>
#include <climits>
#include <pthread.h>
#include <system_error>
#include <utility>

namespace brevanto {

namespace {

// Reads of the kernel's queue a flush or a stop makes at most before it hands on what
// it has: enough for any queue the kernel keeps, never endless under a storm of events.
constexpr int drainingReads = 1024;

std::vector<RawPath> keptRoots(std::vector<RawPath> roots) {
    std::erase_if(roots, [](const RawPath& root) { return !root.isAbsolute() || root.containsNul(); });
    return roots;
}

} // namespace

FileEventWatcher::FileEventWatcher(std::vector<RawPath> roots, Handler handler)
    : FileEventWatcher(std::move(roots), std::move(handler), makeLinuxFileEventSystem(),
                       SystemCalls::real()) {}

FileEventWatcher::FileEventWatcher(std::vector<RawPath> roots, Handler handler,
                                   std::unique_ptr<FileEventSystem> system, SystemCalls& calls)
    : roots_(keptRoots(std::move(roots)))
    , handler_(std::move(handler))
    , system_(std::move(system))
    , calls_(calls) {}

// Stopping here ends the thread while its members still exist. Left to thread_'s own destructor,
// the join would come after the mutex, condition and lists declared below it were destroyed, and
// nothing would wake a thread asleep in wait.
FileEventWatcher::~FileEventWatcher() {
    stop();
}

std::optional<FileEventWatcher::Start> FileEventWatcher::start(std::optional<std::uint64_t> since,
                                                               std::optional<std::string> storedUUID,
                                                               std::chrono::duration<double> latency,
                                                               const std::vector<RawPath>& exclude) {
    std::lock_guard guard(lock_);
    if (thread_.joinable() || roots_.empty())
        return std::nullopt;
    if (!system_->open())
        return std::nullopt;

    Start started;
    started.volumeUUID = system_->volumeUUID(roots_.front());
    // A moment in the future (the clock was set back) says nothing of what changed.
    started.resumed = since && storedUUID && started.volumeUUID && *started.volumeUUID == *storedUUID &&
                      *since <= EventClock::now();

    std::vector<RawPath> exclusions(exclude.begin(),
                                    exclude.begin() + std::min(exclude.size(), maxExclusions));
    session_ = std::make_unique<WatchSession>(*system_, calls_, roots_, std::move(exclusions),
                                              started.resumed ? since : std::nullopt, pending_);
    {
        // Clears the lists of an earlier run, which would otherwise be reported until the new
        // thread first publishes.
        std::lock_guard state(stateMutex_);
        partial_.clear();
        missing_.clear();
    }
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(latency);
    // A negative latency counts as zero, so deliverWhenDue then holds no batch back.
    wait = std::max(wait, std::chrono::nanoseconds::zero());
    try {
        thread_ = std::jthread([this, wait](std::stop_token stop) { run(stop, wait); });
    } catch (const std::system_error&) {
        session_.reset();
        system_->close();
        return std::nullopt;
    }
    return started;
}

void FileEventWatcher::stop() {
    std::lock_guard guard(lock_);
    if (!thread_.joinable())
        return;
    // The stop is requested before the wake: woken first, the thread could find no request and go
    // back to sleep without a timeout.
    thread_.request_stop();
    system_->wake();
    thread_.join();
    thread_ = std::jthread();
    session_.reset();
    pending_.take();
    system_->close();
    // A flush asked from another thread meanwhile has nothing more to wait for.
    {
        std::lock_guard state(stateMutex_);
        // A flush may take its ticket after the thread's last look at flushesAsked_; counting
        // every ticket as done releases it. No new one can appear here, since flush takes tickets
        // under lock_ and only while a thread runs.
        flushesDone_ = flushesAsked_;
    }
    flushed_.notify_all();
}

void FileEventWatcher::flush() {
    std::uint64_t ticket = 0;
    {
        std::lock_guard guard(lock_);
        if (!thread_.joinable())
            return;
        {
            std::lock_guard state(stateMutex_);
            // Tickets let one pass serve several callers: with tickets 3 and 4 asked before the
            // pass reads the counter, flushesDone_ becomes 4 and both return.
            ticket = ++flushesAsked_;
        }
        system_->wake();
    }
    // The lock is not held while waiting: the thread may be walking a large new folder,
    // and a stop from another thread need not wait for the walk's end as well.
    std::unique_lock state(stateMutex_);
    flushed_.wait(state, [&] { return flushesDone_ >= ticket; });
}

void FileEventWatcher::lookAgain() {
    std::lock_guard guard(lock_);
    if (!thread_.joinable())
        return;
    {
        std::lock_guard state(stateMutex_);
        lookAgainAsked_ = true;
    }
    system_->wake();
}

std::vector<RawPath> FileEventWatcher::partiallyWatchedRoots() const {
    std::lock_guard state(stateMutex_);
    return partial_;
}

std::vector<RawPath> FileEventWatcher::missingRoots() const {
    std::lock_guard state(stateMutex_);
    return missing_;
}

std::optional<WatchLimit> FileEventWatcher::watchLimit() const {
    return system_->watchLimit();
}

std::uint64_t FileEventWatcher::currentEventID() {
    return EventClock::issue();
}

std::chrono::nanoseconds FileEventWatcher::replaySlack() {
    return WatchSession::timestampSlack;
}

std::optional<std::string> FileEventWatcher::volumeUUID(const RawPath& path) {
    return linuxVolumeUUID(path);
}

bool FileEventWatcher::isMissing(const RawPath& path) {
    return folderIsMissing(SystemCalls::real(), path);
}

void FileEventWatcher::deliver() {
    handler_(pending_.take());
}

void FileEventWatcher::run(std::stop_token stop, std::chrono::nanoseconds latency) {
    pthread_setname_np(pthread_self(), "brv-watch");
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> lastDelivery;
    std::vector<WatchRecord> records;

    auto publishPartial = [&] {
        std::vector<RawPath> partial = session_->partiallyWatchedRoots();
        std::vector<RawPath> missing = session_->missingRoots();
        // The lists are fetched from the session before locking, so the mutex is held only for the
        // two moves.
        std::lock_guard state(stateMutex_);
        partial_ = std::move(partial);
        missing_ = std::move(missing);
    };
    auto read = [&](int reads) {
        for (int i = 0; i < reads; ++i) {
            records.clear();
            if (!system_->readEvents(records) || records.empty())
                return;
            session_->handle(records);
        }
    };
    // The first change after a quiet spell goes out at once; what follows waits until
    // the latency has passed since that delivery.
    auto deliverWhenDue = [&] {
        if (pending_.empty())
            return;
        Clock::time_point now = Clock::now();
        if (!lastDelivery || now - *lastDelivery >= latency) {
            deliver();
            lastDelivery = now;
        }
    };

    // The token is handed over before the first walk, which checks it between folders and so can
    // be cut short by a stop.
    session_->stopWhen(stop);
    session_->watchAll();
    publishPartial();
    deliverWhenDue();
    for (;;) {
        int timeout = -1;
        if (!pending_.empty() && lastDelivery) {
            // Rounded up, as 0.4 ms cut to 0 would make the loop spin until the batch is due. With
            // a latency of 2 s and a delivery 0.5 s ago the wait is 1500 ms; an overdue batch
            // gives 0.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*lastDelivery + latency - Clock::now());
            timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
        }
        unsigned ready = system_->wait(timeout);
        if (ready & FileEventSystem::mountsChanged)
            session_->mountsChanged();
        if (ready & FileEventSystem::eventsReady)
            read(1);

        std::uint64_t asked = 0;
        bool lookAgain = false;
        {
            std::lock_guard state(stateMutex_);
            asked = flushesAsked_;
            lookAgain = std::exchange(lookAgainAsked_, false);
        }
        if (lookAgain)
            session_->lookAgain();
        const bool stopping = stop.stop_requested();
        // flushesDone_ is read without stateMutex_ because no other thread writes it while this
        // one runs. The drain comes after asked was read, so that, up to its limit, it covers
        // events queued before the flush was asked.
        if (stopping || asked > flushesDone_) {
            read(drainingReads);
            publishPartial();
            if (!pending_.empty()) {
                deliver();
                lastDelivery = Clock::now();
            }
            {
                // Marked done only after the handler has returned, which is what flush waits for.
                std::lock_guard state(stateMutex_);
                flushesDone_ = asked;
            }
            flushed_.notify_all();
            if (stopping)
                return;
            continue;
        }
        publishPartial();
        deliverWhenDue();
    }
}

} // namespace brevanto
