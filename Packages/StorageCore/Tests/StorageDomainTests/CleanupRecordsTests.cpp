#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/CleanupRecords.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;

TEST(ItemOutcome, OnlyAMoveIsMoved) {
    EXPECT_TRUE(ItemOutcome{ItemOutcome::MovedToTrash{RawPath("/t")}}.isMoved());
    EXPECT_FALSE(ItemOutcome{ItemOutcome::Skipped{}}.isMoved());
    EXPECT_FALSE(ItemOutcome{ItemOutcome::Failed{}}.isMoved());
    EXPECT_FALSE(ItemOutcome{ItemOutcome::Unknown{}}.isMoved());
    std::unordered_set<ItemOutcome> set{ItemOutcome{ItemOutcome::MovedToTrash{RawPath("/t")}},
                                        ItemOutcome{ItemOutcome::MovedToTrash{RawPath("/u")}},
                                        ItemOutcome{ItemOutcome::Skipped{}},
                                        ItemOutcome{ItemOutcome::Skipped{}}};
    EXPECT_EQ(set.size(), 3u);
}

TEST(RestoreOutcome, RestoredUnderEitherNameDidRestore) {
    EXPECT_TRUE(RestoreOutcome{RestoreOutcome::Restored{RawPath("/a")}}.didRestore());
    EXPECT_TRUE(RestoreOutcome{RestoreOutcome::RestoredAs{RawPath("/a 2")}}.didRestore());
    EXPECT_FALSE(RestoreOutcome{RestoreOutcome::Unavailable{}}.didRestore());
    EXPECT_FALSE(RestoreOutcome{RestoreOutcome::Failed{}}.didRestore());
    // The same path restored as itself or under another name are different outcomes.
    EXPECT_NE(RestoreOutcome{RestoreOutcome::Restored{RawPath("/a")}},
              RestoreOutcome{RestoreOutcome::RestoredAs{RawPath("/a")}});
    std::unordered_set<RestoreOutcome> set{RestoreOutcome{RestoreOutcome::Restored{RawPath("/a")}},
                                           RestoreOutcome{RestoreOutcome::RestoredAs{RawPath("/a")}},
                                           RestoreOutcome{RestoreOutcome::Restored{RawPath("/a")}}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(CleanupReceipt, EqualityAndHashingCoverTheEntries) {
    CleanupReceipt::Entry entry;
    entry.item = CleanupItem{ObjectState{FileIdentity{1, 2}}, 100, true};
    entry.outcome = ItemOutcome{ItemOutcome::MovedToTrash{RawPath("/t")}};
    CleanupReceipt a{Date::fromSecondsSince1970(10), false, {entry}};
    auto b = a;
    b.entries[0].restores.push_back(RestoreOutcome{RestoreOutcome::Failed{}});
    auto c = a;
    c.entries[0].outcome.reset();
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    std::unordered_set<CleanupReceipt> set{a, b, c, a};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(CleanupItem{}.measuredBytes, std::nullopt);
    EXPECT_EQ(CleanupPlan{}, CleanupPlan{});
    EXPECT_EQ(CleanupConfirmation{}, CleanupConfirmation{});
}
