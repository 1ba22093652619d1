#pragma once
// The promise that quitting ends the process within seconds, whatever still runs. Armed
// when quitting begins; when the process has not ended the ordinary way (the event loop
// done, every object closed) by the deadline, it ends it there: something waits for a
// thread that a network or FUSE file system keeps in the kernel, where no signal reaches
// it until the server answers, and would wait as long. The process then lets go of every
// file it holds open (the single-instance lock, the index's lock and the databases' own
// locks go with them, so that the next start opens the index) and ends at once.
//
// A thread that the kernel keeps waiting even so stays until the server answers, and the
// process's entry with it; it holds nothing any more.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace brevanto {

class QuitDeadline {
public:
    /// How long quitting may take the ordinary way.
    static constexpr std::chrono::milliseconds standardGrace{2500};

    /// Ends with `end` at the deadline; by default `endProcessNow`.
    explicit QuitDeadline(
        std::chrono::milliseconds grace = standardGrace,
        std::function<void()> end = [] { endProcessNow(0); });
    /// The process ended the ordinary way: nothing is ended any more.
    ~QuitDeadline();
    QuitDeadline(const QuitDeadline&) = delete;
    QuitDeadline& operator=(const QuitDeadline&) = delete;

    /// Starts the countdown; later calls change nothing. Any thread.
    void arm();
    bool isArmed() const;

    /// Lets go of every descriptor but the standard three (each becomes /dev/null, so
    /// that no number is handed out again to a thread still running for the moment
    /// this takes) and ends the process with `code`, without running anything else.
    [[noreturn]] static void endProcessNow(int code);

private:
    std::chrono::milliseconds grace_;
    std::function<void()> end_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;    // guarded by mutex_
    bool disarmed_ = false; // guarded by mutex_
    std::thread countdown_;
};

} // namespace brevanto
