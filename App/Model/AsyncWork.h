#pragma once
// How the application runs work that must not hold up the GUI thread. A model object
// lives on the GUI thread and changes its state only there; a blocking call into the
// core (an index query, a volume listing, a probe) runs on the one application-wide
// thread pool, and its result comes back as a QFuture that is finished on the GUI
// thread, by a queued call. A model reads the result with `whenReady`, which does
// nothing once the model is gone, or waits for it in a Task. What waits on the core's
// own long-running threads (a scan) gets a named thread of its own instead of a slot
// of the pool.

#include <QCoreApplication>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace brevanto {

class AsyncWork {
public:
    /// Results are delivered to the thread that creates this object: the GUI thread.
    AsyncWork();
    /// Stops delivering results and waits for the calls and threads that are running.
    ~AsyncWork();
    AsyncWork(const AsyncWork&) = delete;
    AsyncWork& operator=(const AsyncWork&) = delete;

    QThreadPool& pool() { return pool_; }

    /// Runs `blocking` on the pool. The future is finished on the GUI thread with its
    /// result, or cancelled when this object went away first.
    template <class Blocking>
    auto run(Blocking blocking) -> QFuture<std::invoke_result_t<Blocking&>> {
        using Result = std::invoke_result_t<Blocking&>;
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        QFuture<Result> future = promise->future();
        pool_.start([gate = gate_, promise, blocking = std::move(blocking)]() mutable {
            runAndDeliver(*gate, promise, blocking);
        });
        return future;
    }

    /// Runs `blocking` on a thread of its own named `name` (at most 15 bytes), which ends
    /// with it; otherwise as `run`.
    template <class Blocking>
    auto runOnThread(std::string name, Blocking blocking) -> QFuture<std::invoke_result_t<Blocking&>> {
        using Result = std::invoke_result_t<Blocking&>;
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        QFuture<Result> future = promise->future();
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(threadsMutex_);
        joinEndedThreads();
        threads_.push_back({std::jthread([gate = gate_, promise, done, name = std::move(name),
                                          blocking = std::move(blocking)]() mutable {
                                nameThisThread(name);
                                runAndDeliver(*gate, promise, blocking);
                                done->store(true, std::memory_order_release);
                            }),
                            done});
        return future;
    }

    /// Calls `onGuiThread` on the GUI thread soon, from any thread; not at all once this
    /// object is gone.
    void post(std::function<void()> onGuiThread) { gate_->deliver(std::move(onGuiThread)); }

private:
    // The way back to the GUI thread, shared with every running call so that a call that
    // ends after this object is gone finds the gate closed and delivers nothing (its
    // promise is then dropped, which cancels the future).
    struct Gate {
        std::mutex mutex; // guards `receiver` against being deleted while a call posts to it
        QObject* receiver = nullptr;

        void deliver(std::function<void()> onGuiThread);
    };
    struct OwnThread {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    /// Runs `blocking` here and finishes the promise with its result on the GUI thread.
    template <class Result, class Blocking>
    static void runAndDeliver(Gate& gate, const std::shared_ptr<QPromise<Result>>& promise,
                              Blocking& blocking) {
        if constexpr (std::is_void_v<Result>) {
            blocking();
            gate.deliver([promise] { promise->finish(); });
        } else {
            auto result = std::make_shared<Result>(blocking());
            gate.deliver([promise, result] {
                promise->addResult(std::move(*result));
                promise->finish();
            });
        }
    }
    static void nameThisThread(const std::string& name);
    /// Joins the threads whose work has ended; `threadsMutex_` is held.
    void joinEndedThreads();

    std::shared_ptr<Gate> gate_;
    QThreadPool pool_;
    std::mutex threadsMutex_; // guards `threads_`
    std::list<OwnThread> threads_;
};

/// A future that is already finished with `value`.
template <class T>
QFuture<std::decay_t<T>> readyFuture(T&& value) {
    QPromise<std::decay_t<T>> promise;
    promise.start();
    promise.addResult(std::forward<T>(value));
    promise.finish();
    return promise.future();
}

inline QFuture<void> readyFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

/// Calls `handler` with the future's result once it is finished, on the thread that
/// finishes it (the GUI thread, by the rule above), while `receiver` still exists. A
/// cancelled future calls nothing.
template <class T, class Handler>
void whenReady(QFuture<T> future, QObject* receiver, Handler handler) {
    static_assert(std::is_void_v<T> || std::is_copy_constructible_v<T>, "results are handed over as copies");
    QPointer<QObject> guard(receiver);
    if constexpr (std::is_void_v<T>) {
        future.then([guard, handler = std::move(handler)]() mutable {
            if (guard)
                handler();
        });
    } else {
        future.then([guard, handler = std::move(handler)](QFuture<T> done) mutable {
            // A copy: taking the result out of the future that runs this continuation
            // breaks Qt 6.4's continuation state.
            if (guard && done.resultCount() > 0)
                handler(done.result());
        });
    }
}

} // namespace brevanto
