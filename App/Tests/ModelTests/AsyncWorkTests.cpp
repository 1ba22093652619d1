/*
 * Checks how AsyncWork::run and whenReady share a job: the callable runs on a pool thread, and its
 * result reaches the callback through the receiver's event loop. Because of that, the tests turn
 * the loop with qWaitFor or processEvents before they judge a delivery. Latches fix the order in
 * which the receiver, the pool and the running call end.
 */
#include "Model/AsyncWork.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <thread>

namespace brevanto {
namespace {

TEST(AsyncWork, RunsOnThePoolAndFinishesOnTheGuiThread) {
    AsyncWork work;
    QObject receiver;
    std::thread::id ranOn;
    QThread* deliveredOn = nullptr;
    // Zero doubles as "not delivered yet" in the wait below, so the work has to return something
    // else.
    int result = 0;
    whenReady(work.run([&] {
        ranOn = std::this_thread::get_id();
        return 42;
    }),
              &receiver, [&](int value) {
                  deliveredOn = QThread::currentThread();
                  result = value;
              });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}

TEST(AsyncWork, AResultForAReceiverThatIsGoneIsDropped) {
    AsyncWork work;
    // Holds the call back until the receiver is destroyed, so its result surely comes too late.
    std::latch release(1);
    auto receiver = std::make_unique<QObject>();
    bool called = false;
    QFuture<int> future = work.run([&] {
        release.wait();
        return 1;
    });
    whenReady(future, receiver.get(), [&](int) { called = true; });
    receiver.reset();
    release.count_down();
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }));
    // Gives a delivery that might still be queued its chance to run before called is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(AsyncWork, AFutureOfWorkThatOutlivesThePoolIsCancelled) {
    std::latch release(1);
    QFuture<int> future;
    std::atomic<bool> ran = false;
    {
        auto work = std::make_unique<AsyncWork>();
        future = work->run([&] {
            release.wait();
            ran = true;
            return 1;
        });
        // Whether the call ends before or after the pool is told to stop, its result is
        // never delivered: nothing runs the event loop before the pool is gone.
        release.count_down();
        work.reset();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(future.isCanceled());
    EXPECT_EQ(future.resultCount(), 0);
}

TEST(AsyncWork, VoidWorkFinishesToo) {
    AsyncWork work;
    QObject receiver;
    bool done = false;
    whenReady(work.run([] {}), &receiver, [&] { done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }));
}

} // namespace
} // namespace brevanto
