/*
 * Exercises the two scan sinks: the collecting one keeps nodes and issues in the order they
 * arrive, holds the summary it is finished with and accepts batches from several threads at once,
 * while the discarding one takes the same calls and reports success.
 */
#include "Scanner/CollectingSinks.h"

#include <gtest/gtest.h>
#include <thread>

namespace brevanto {
namespace {

TEST(CollectingSinksTests, ACollectingSinkKeepsEverythingInArrivalOrder) {
    CollectingSink sink;
    EXPECT_FALSE(sink.summary());
    NodeRecord a;
    a.id = 1;
    NodeRecord b;
    b.id = 2;
    sink.accept(std::vector<NodeRecord>{a});
    sink.accept(std::vector<NodeRecord>{b});
    sink.accept(std::vector<CoverageIssue>{{CoverageIssueKind::excluded, RawPath("/x"), std::nullopt, 2}});
    EXPECT_EQ(sink.nodes(), (std::vector<NodeRecord>{a, b}));
    ASSERT_EQ(sink.issues().size(), 1u);
    EXPECT_EQ(sink.issues()[0].path, RawPath("/x"));

    ScanSummary first;
    first.state = ScanState::cancelled;
    ScanSummary second;
    second.state = ScanState::completed;
    // A later finish replaces the summary of an earlier one, so completed wins over cancelled.
    EXPECT_TRUE(sink.finish(first));
    EXPECT_TRUE(sink.finish(second));
    EXPECT_EQ(sink.summary(), second);
}

TEST(CollectingSinksTests, ACollectingSinkTakesBatchesFromManyThreads) {
    CollectingSink sink;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&sink, t] {
            for (int i = 0; i < 200; ++i) {
                NodeRecord node;
                // Fewer than 1000 nodes per thread keep the ids distinct: thread 2 uses 2000 to
                // 2199.
                node.id = t * 1000 + i;
                sink.accept(std::vector<NodeRecord>{node});
                sink.accept(
                    std::vector<CoverageIssue>{{CoverageIssueKind::ioError, RawPath("/y"), EIO, node.id}});
            }
        });
    // All writers are joined before the counts are read: 8 threads times 200 rounds make 1600 of
    // each.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(sink.nodes().size(), 1600u);
    EXPECT_EQ(sink.issues().size(), 1600u);
}

TEST(CollectingSinksTests, ADiscardingSinkKeepsNothingAndAcceptsTheSummary) {
    DiscardingSink sink;
    sink.accept(std::vector<NodeRecord>{NodeRecord{}});
    EXPECT_TRUE(sink.finish(ScanSummary{}));
}

} // namespace
} // namespace brevanto
