#pragma once
// One call of a fake interface: it answers `answer` at once, or, while `holds` is set,
// keeps the caller's future waiting until the test releases it.

#include <QFuture>
#include <QPromise>
#include <utility>
#include <vector>

namespace brevanto::test {

template <class T>
class FakeCall {
public:
    T answer{};
    bool holds = false;
    int calls = 0;

    QFuture<T> operator()() {
        ++calls;
        QPromise<T> promise;
        promise.start();
        QFuture<T> future = promise.future();
        if (holds) {
            pending_.push_back(std::move(promise));
        } else {
            promise.addResult(answer);
            promise.finish();
        }
        return future;
    }

    /// Answers every held call with the current `answer`.
    void release() {
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& promise : pending) {
            promise.addResult(answer);
            promise.finish();
        }
    }

    /// Answers the newest held call alone with the current `answer`.
    void releaseLast() {
        if (pending_.empty())
            return;
        QPromise<T> promise = std::move(pending_.back());
        pending_.pop_back();
        promise.addResult(answer);
        promise.finish();
    }

    size_t pendingCount() const { return pending_.size(); }

    /// Cancels every held call.
    void drop() { pending_.clear(); }

private:
    std::vector<QPromise<T>> pending_;
};

template <>
class FakeCall<void> {
public:
    bool holds = false;
    int calls = 0;

    QFuture<void> operator()() {
        ++calls;
        QPromise<void> promise;
        promise.start();
        QFuture<void> future = promise.future();
        if (holds)
            pending_.push_back(std::move(promise));
        else
            promise.finish();
        return future;
    }

    void release() {
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& promise : pending)
            promise.finish();
    }

    size_t pendingCount() const { return pending_.size(); }

    void drop() { pending_.clear(); }

private:
    std::vector<QPromise<void>> pending_;
};

} // namespace brevanto::test
