#pragma once
// How the application runs work that must not hold up the GUI thread. A model object
// lives on the GUI thread and changes its state only there; a blocking call into the
// core (an index query, a volume listing, a probe) runs on the one application-wide
// thread pool, and its result comes back as a QFuture that is finished on the GUI
// thread, by a queued call. A model reads the result with `whenReady`, which does
// nothing once the model is gone.

#include <QCoreApplication>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace brevanto {

class AsyncWork {
public:
    /// Results are delivered to the thread that creates this object: the GUI thread.
    AsyncWork();
    /// Stops delivering results and waits for the calls that are running.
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
            if constexpr (std::is_void_v<Result>) {
                blocking();
                gate->deliver([promise] { promise->finish(); });
            } else {
                auto result = std::make_shared<Result>(blocking());
                gate->deliver([promise, result] {
                    promise->addResult(std::move(*result));
                    promise->finish();
                });
            }
        });
        return future;
    }

private:
    // The way back to the GUI thread, shared with every running call so that a call that
    // ends after this object is gone finds the gate closed and delivers nothing (its
    // promise is then dropped, which cancels the future).
    struct Gate {
        std::mutex mutex; // guards `receiver` against being deleted while a call posts to it
        QObject* receiver = nullptr;

        void deliver(std::function<void()> onGuiThread);
    };

    std::shared_ptr<Gate> gate_;
    QThreadPool pool_;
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
