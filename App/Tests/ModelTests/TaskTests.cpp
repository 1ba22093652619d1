/*
 * Runs coroutines against fake calls and checks when their bodies resume. `Owner` records in
 * `seen` the values its coroutines receive, so the tests read progress from that list and from the
 * returned futures. A fake call answers at once unless `holds` is set, in which case `release`
 * finishes its future later. The same coroutines are also cut short, by destroying their object or
 * the promise they wait on, and one task waits for a real pool.
 */
#include "Model/AsyncWork.h"
#include "Model/Task.h"
#include "TestSupport/FakeCall.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace brevanto {
namespace {

class Owner : public QObject {
public:
    std::vector<int> seen;

    Task<int> addTwo(test::FakeCall<int>* first, test::FakeCall<int>* second) {
        QFuture<int> asking = (*first)();
        int a = co_await asking;
        seen.push_back(a);
        QFuture<int> askingAgain = (*second)();
        int b = co_await askingAgain;
        seen.push_back(b);
        co_return a + b;
    }

    Task<void> waitFor(QFuture<int> inner) {
        int value = co_await inner;
        seen.push_back(value);
    }
};

TEST(Task, RunsToItsFirstWaitAtOnceAndGoesOnWhenTheFutureIsFinished) {
    Owner owner;
    test::FakeCall<int> first, second;
    first.answer = 2;
    second.answer = 3;
    second.holds = true;
    QFuture<int> result = owner.addTwo(&first, &second);
    // The first answer was ready: the task went on at once to its second wait.
    EXPECT_EQ(owner.seen, std::vector<int>{2});
    EXPECT_FALSE(result.isFinished());
    second.release();
    ASSERT_TRUE(result.isFinished());
    EXPECT_EQ(result.result(), 5);
    EXPECT_EQ(owner.seen, (std::vector<int>{2, 3}));
}

TEST(Task, ATaskWaitsForAnother) {
    Owner owner;
    test::FakeCall<int> first, second;
    first.holds = true;
    first.answer = 1;
    second.answer = 1;
    // One release runs the whole chain before it returns: `addTwo` stores 1, gets a ready 1 and
    // stores it, returns 2, and `waitFor` stores that 2.
    QFuture<void> outer = owner.waitFor(owner.addTwo(&first, &second));
    EXPECT_FALSE(outer.isFinished());
    first.release();
    EXPECT_TRUE(outer.isFinished());
    EXPECT_EQ(owner.seen, (std::vector<int>{1, 1, 2}));
}

TEST(Task, ATaskWhoseObjectIsGoneRunsNoFurtherAndIsCancelled) {
    auto owner = std::make_unique<Owner>();
    test::FakeCall<int> first, second;
    first.holds = true;
    QFuture<int> result = owner->addTwo(&first, &second);
    QFuture<void> waiting = owner->waitFor(result);
    // The object dies while `addTwo` hangs on the held call; releasing it afterwards must not
    // resume a body that would write to the destroyed `seen`.
    owner.reset();
    first.release();
    EXPECT_EQ(second.calls, 0);
    EXPECT_TRUE(result.isCanceled());
    EXPECT_TRUE(waiting.isCanceled());
}

TEST(Task, ACancelledFutureDropsTheTaskThatWaitsForIt) {
    Owner owner;
    test::FakeCall<int> second;
    // Declared outside the block so both futures outlive `first` and can be read after its promise
    // is gone.
    QFuture<int> result;
    QFuture<void> waiting;
    {
        test::FakeCall<int> first;
        first.holds = true;
        result = owner.addTwo(&first, &second);
        waiting = owner.waitFor(result);
        // The held call's promise goes with its FakeCall unfinished, as the calls of a
        // pool that is gone do: its future is cancelled.
    }
    EXPECT_TRUE(result.isCanceled());
    EXPECT_TRUE(waiting.isCanceled());
    EXPECT_EQ(second.calls, 0);
    EXPECT_TRUE(owner.seen.empty());
}

TEST(Task, WaitsForWorkOnThePool) {
    AsyncWork work;
    auto task = [&]() -> Task<int> {
        QFuture<int> working = work.run([] { return 7; });
        int value = co_await working;
        co_return value * 6;
    };
    QFuture<int> result = task();
    // qWaitFor keeps the event loop running, which a plain blocking wait on this thread would not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.isFinished(); }));
    EXPECT_EQ(result.result(), 42);
}

} // namespace
} // namespace brevanto
