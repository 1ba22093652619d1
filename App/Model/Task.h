#pragma once
// The models' asynchronous operations, written as coroutines that run on the GUI thread.
// A function returning `Task<T>` runs at once up to its first `co_await`; it waits for a
// QFuture (a call on the pool, an index query, another task) without blocking the GUI
// thread and goes on, on the GUI thread, when the future is finished there (the async
// rule of AsyncWork). Its own result is a QFuture that callers wait for the same way, or
// drop: a task needs no owner and frees itself when it ends.
//
// A task that is a member function of a QObject holds that object weakly: once the
// object is gone the task is dropped at its next wait, without running another line.
// A task waiting for a future that is cancelled is dropped too. A dropped task's own
// future is cancelled, so whoever waits for it is dropped in turn and nothing is ever
// delivered to a model that is gone. So a member task may use `this` freely between its
// waits, and its parameters must be values (a reference would dangle across a wait).
//
// A future is waited for by one task only: Qt keeps one continuation per future, and a
// second wait (or `whenReady`) on the same future cancels the first. Where two need the
// end of one piece of work, each gets a future of its own.
//
// What a task waits for is always a named future: `auto rows = index->rootNodes(id);`
// then `co_await rows;`. g++ 12 destroys some temporaries of a `co_await` operand (a
// lambda's init-captures, a braced temporary) a second time when the task is dropped
// at that wait, so waiting on a temporary does not compile.

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace brevanto {

template <class T = void>
class Task;

namespace detail {

/// What every task's promise has: the weak hold on the object it belongs to, and the
/// waits on futures.
class TaskPromiseBase {
public:
    TaskPromiseBase() = default;
    /// A member function's first argument is its object.
    template <class First, class... Rest>
    explicit TaskPromiseBase(First& first, Rest&...) {
        if constexpr (std::is_base_of_v<QObject, std::remove_cv_t<First>>) {
            owner_ = const_cast<QObject*>(static_cast<const QObject*>(&first));
            hasOwner_ = true;
        }
    }

    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { std::terminate(); }

    bool ownerIsGone() const { return hasOwner_ && owner_.isNull(); }

    template <class U>
    auto await_transform(QFuture<U>& future);
    template <class U>
    auto await_transform(Task<U>& task);
    template <class U>
    void await_transform(QFuture<U>&& future) = delete;
    template <class U>
    void await_transform(Task<U>&& task) = delete;

private:
    QPointer<QObject> owner_;
    bool hasOwner_ = false;
};

/// Waits for one future: goes on with its result once it is finished, and drops the
/// task when the future is cancelled or the task's object is gone by then.
template <class U>
class FutureAwaiter {
public:
    explicit FutureAwaiter(QFuture<U> future)
        : future_(std::move(future)) {}

    bool await_ready() const { return future_.isFinished() && !future_.isCanceled(); }

    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> handle) {
        // Every future a model waits for is finished on the GUI thread, where this runs,
        // so it cannot finish between `await_ready` and here.
        future_
            .then([this, handle](QFuture<U> done) {
                if (handle.promise().ownerIsGone()) {
                    handle.destroy();
                    return;
                }
                // A copy: moving the result out of the future that runs this continuation
                // breaks Qt 6.4's continuation state.
                if constexpr (!std::is_void_v<U>)
                    result_.emplace(done.result());
                handle.resume();
            })
            .onCanceled([handle] { handle.destroy(); });
    }

    U await_resume() {
        if constexpr (!std::is_void_v<U>) {
            if (result_)
                return std::move(*result_);
            return future_.result();
        }
    }

private:
    QFuture<U> future_;
    std::optional<std::conditional_t<std::is_void_v<U>, char, U>> result_;
};

template <class U>
auto TaskPromiseBase::await_transform(QFuture<U>& future) {
    return FutureAwaiter<U>(future);
}

template <class T>
class TaskPromise : public TaskPromiseBase {
public:
    using TaskPromiseBase::TaskPromiseBase;

    Task<T> get_return_object();
    template <class V>
    void return_value(V&& value) {
        promise_.addResult(std::forward<V>(value));
        promise_.finish();
    }

private:
    // Destroyed unfinished when the task is dropped, which cancels its future.
    QPromise<T> promise_;
};

template <>
class TaskPromise<void> : public TaskPromiseBase {
public:
    using TaskPromiseBase::TaskPromiseBase;

    Task<void> get_return_object();
    void return_void() { promise_.finish(); }

private:
    QPromise<void> promise_;
};

} // namespace detail

template <class T>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;

    const QFuture<T>& future() const { return future_; }
    operator QFuture<T>() const { return future_; }
    bool isFinished() const { return future_.isFinished(); }

private:
    friend class detail::TaskPromise<T>;
    explicit Task(QFuture<T> future)
        : future_(std::move(future)) {}

    QFuture<T> future_;
};

namespace detail {

template <class T>
Task<T> TaskPromise<T>::get_return_object() {
    promise_.start();
    return Task<T>(promise_.future());
}

inline Task<void> TaskPromise<void>::get_return_object() {
    promise_.start();
    return Task<void>(promise_.future());
}

template <class U>
auto TaskPromiseBase::await_transform(Task<U>& task) {
    return FutureAwaiter<U>(task.future());
}

} // namespace detail

} // namespace brevanto
