#include "ChangeMonitor/ChangeBatch.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

TEST(ChangeBatch, MergesTheEventsOfOnePathInTheOrderPathsFirstChanged) {
    ChangeBatch batch;
    batch.add(RawPath("/r/b"), 5, 0);
    batch.add(RawPath("/r/a"), 6, 0);
    batch.add(RawPath("/r/b"), 7, 0x20);
    batch.add(RawPath("/r/a"), 8, 0x10);
    std::vector<ChangeEvent> events = batch.take();
    EXPECT_EQ(events, (std::vector<ChangeEvent>{{RawPath("/r/b"), 7, 0x20, true},
                                                {RawPath("/r/a"), 8, 0x10, false}}));
    EXPECT_TRUE(batch.empty());
    batch.add(RawPath("/r/b"), 9, 0);
    EXPECT_EQ(batch.take(), (std::vector<ChangeEvent>{{RawPath("/r/b"), 9, 0, false}}));
}

} // namespace
} // namespace brevanto
