/*
 * Checks that a cancellation token starts unset, is set for good by the first cancel, and shows
 * that cancel to threads polling it.
 */
#include "Scanner/ScanCancellation.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace brevanto {

TEST(ScanCancellation, StartsNotCancelledAndStaysSoUntilCancelled) {
    ScanCancellation token;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(token.isCancelled());
}

TEST(ScanCancellation, CancelIsOneWayAndIdempotent) {
    ScanCancellation token;
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
}

TEST(ScanCancellation, EveryThreadSeesTheCancelFromAnotherThread) {
    ScanCancellation token;
    std::atomic<int> sawCancel{0};
    std::vector<std::jthread> pollers;
    for (int i = 0; i < 8; ++i)
        pollers.emplace_back([&] {
            while (!token.isCancelled())
                std::this_thread::yield();
            // Once seen, it never reads false again.
            for (int k = 0; k < 1000; ++k)
                if (!token.isCancelled())
                    return;
            // A poller that saw the flag drop back has returned before this, leaving the count
            // below 8.
            ++sawCancel;
        });
    std::jthread canceller([&] {
        token.cancel();
        token.cancel();
    });
    canceller.join();
    // Joined by hand because the jthread destructors run only after the count has been read.
    for (auto& poller : pollers)
        poller.join();
    EXPECT_EQ(sawCancel.load(), 8);
}

} // namespace brevanto
