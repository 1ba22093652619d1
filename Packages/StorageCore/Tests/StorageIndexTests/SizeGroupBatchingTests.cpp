/*
 * Checks how a stream of rows is cut into batches without splitting a run of equal sizes: once the
 * target is reached, the batch goes on to the end of its run. That end shows only when the next
 * row is read, so the same SizeGroupBatching must be kept across calls, as drain does, to hold
 * that row for the next batch.
 */
#include "StorageIndex/SizeGroupBatching.h"

#include <gtest/gtest.h>
#include <string>

namespace brevanto {
namespace {

/// Rows are their sizes; `failAt` makes the n-th read fail.
struct Source {
    std::vector<int> sizes;
    size_t next = 0;
    std::optional<size_t> failAt = std::nullopt;

    std::expected<std::optional<int>, std::string> operator()() {
        if (failAt && next == *failAt) {
            failAt.reset();
            return std::unexpected(std::string("broken"));
        }
        if (next == sizes.size())
            return std::nullopt;
        return sizes[next++];
    }
};

std::vector<std::vector<int>> drain(SizeGroupBatching<int>& batching, Source& source, int64_t target) {
    std::vector<std::vector<int>> batches;
    bool ended = false;
    while (!ended) {
        auto batch = batching.nextBatch(
            target, source, [](int s) { return s; }, ended);
        EXPECT_TRUE(batch.has_value());
        batches.push_back(*batch);
    }
    return batches;
}

TEST(SizeGroupBatching, BatchesEndAtSizeBoundaries) {
    struct Case {
        std::vector<int> sizes;
        int64_t target;
        std::vector<std::vector<int>> batches;
    };
    // With target 4 the fourth row is the first 5, so the second 5 joins it. With target 3 the
    // third row is a 6, and four rows come out. An empty source still gives one empty batch.
    const Case cases[] = {
        {{9, 9, 9, 5, 5}, 2, {{9, 9, 9}, {5, 5}}},       {{9, 9, 9, 5, 5}, 1, {{9, 9, 9}, {5, 5}}},
        {{9, 9, 9, 5, 5}, 5, {{9, 9, 9, 5, 5}}},         {{9, 9, 9, 5, 5}, 4, {{9, 9, 9, 5, 5}}},
        {{7, 7, 6, 6, 5, 5}, 3, {{7, 7, 6, 6}, {5, 5}}}, {{}, 2, {{}}},
    };
    for (const auto& c : cases) {
        SizeGroupBatching<int> batching;
        Source source{c.sizes};
        EXPECT_EQ(drain(batching, source, c.target), c.batches);
    }
}

TEST(SizeGroupBatching, NoTargetReadsNothing) {
    SizeGroupBatching<int> batching;
    Source source{{3, 3}};
    // Starts out true to show that the call itself clears it.
    bool ended = true;
    auto batch = batching.nextBatch(
        0, source, [](int s) { return s; }, ended);
    ASSERT_TRUE(batch.has_value());
    EXPECT_TRUE(batch->empty());
    EXPECT_FALSE(ended);
    EXPECT_EQ(source.next, 0u);
}

TEST(SizeGroupBatching, AFailureEndsTheCall) {
    SizeGroupBatching<int> batching;
    // The first read gives a 4 and the second fails; the caller gets the error, not the row
    // already read.
    Source source{{4, 4, 3, 3}, 0, 1};
    bool ended = false;
    auto batch = batching.nextBatch(
        1, source, [](int s) { return s; }, ended);
    ASSERT_FALSE(batch.has_value());
    EXPECT_EQ(batch.error(), "broken");
    EXPECT_FALSE(ended);
}

} // namespace
} // namespace brevanto
