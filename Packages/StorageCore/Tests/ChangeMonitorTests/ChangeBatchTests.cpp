#include "ChangeMonitor/ChangeBatch.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

TEST(ChangeBatch, MergesTheEventsOfOnePathInTheOrderPathsFirstChanged) {
    ChangeBatch batch;
    batch.add(RawPath("/r/b"), 5, 0);
    batch.add(RawPath("/r/a"), 6, 0);
    batch.add(RawPath("/r/b"), 7, 0x20);
    batch.add(RawPath("/r/a"), 8, 0x10, 40);
    batch.add(RawPath("/r/b"), 3, 0);
    std::vector<ChangeEvent> events = batch.take();
    // The newest identifier, every flag and the sum of the changes of each path.
    EXPECT_EQ(events, (std::vector<ChangeEvent>{{RawPath("/r/b"), 7, 0x20, true, 3},
                                                {RawPath("/r/a"), 8, 0x10, false, 41}}));
    EXPECT_TRUE(batch.empty());
    batch.add(RawPath("/r/b"), 9, 0);
    EXPECT_EQ(batch.take(), (std::vector<ChangeEvent>{{RawPath("/r/b"), 9, 0, false}}));
}

} // namespace
} // namespace brevanto
