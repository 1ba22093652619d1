/*
 * Checks that directory readers built on ListingProgress's reporting calls add the entries they
 * read to the counter of the Scope open on the current thread. Scopes nest, and the end of one
 * restores the one before it.
 */
#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/ListingProgress.h"
#include "Scanner/POSIXDirectoryReader.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

TEST(ListingProgressTests, ReadersOverTheReportingCallsCountTheEntriesTheyRead) {
    test::TempTree temp;
    for (int i = 0; i < 10; ++i)
        temp.writeFile("box/f" + std::to_string(i), "x");
    BulkDirectoryReader bulk(ListingProgress::reportingCalls());
    POSIXDirectoryReader posix(ListingProgress::reportingCalls());
    for (const DirectoryReading* reader :
         {static_cast<const DirectoryReading*>(&bulk), static_cast<const DirectoryReading*>(&posix)}) {
        // A fresh counter for each reader, so the second cannot pass on the first one's count.
        std::atomic<std::uint64_t> counter{0};
        {
            ListingProgress::Scope scope(counter);
            auto listing = reader->list(RawPath(temp.path("box")));
            ASSERT_TRUE(listing);
            EXPECT_EQ(listing->entries.size(), 10u);
        }
        // Only a lower bound: raw directory reads may also return . and .., which the listing of
        // exactly ten leaves out.
        EXPECT_GE(counter.load(), 10u);
        // Without a scope on the thread nothing is counted anywhere.
        std::uint64_t before = counter.load();
        ASSERT_TRUE(reader->list(RawPath(temp.path("box"))));
        EXPECT_EQ(counter.load(), before);
    }
}

TEST(ListingProgressTests, ScopesNest) {
    std::atomic<std::uint64_t> outer{0};
    std::atomic<std::uint64_t> inner{0};
    ListingProgress::Scope first(outer);
    ListingProgress::entriesRead(2);
    {
        ListingProgress::Scope second(inner);
        ListingProgress::entriesRead(5);
    }
    // The inner scope has ended, so this goes to outer again: 2 + 1 = 3.
    ListingProgress::entriesRead(1);
    EXPECT_EQ(outer.load(), 3u);
    EXPECT_EQ(inner.load(), 5u);
}

} // namespace
} // namespace brevanto
