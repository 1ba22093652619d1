/*
 * Checks the table that ties watch numbers to folder paths, where a path also stands for the
 * subtree below it. Most tests start from the same seven folders, some with names that share the
 * bytes of "/r/a" without lying inside it, and then erase, move or sweep a subtree and look up
 * what is left.
 */
#include "ChangeMonitor/WatchTable.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// The tests don't rely on the order in which the table returns watches, so results are put in
// ascending order before they are compared.
std::vector<int> sorted(std::vector<int> watches) {
    std::sort(watches.begin(), watches.end());
    return watches;
}

// "/r/a b" and "/r/a!" sort between "/r/a" and "/r/a/...": a range over the bytes alone
// would take them along with the folder's subtree.
WatchTable tableWithNeighbours() {
    WatchTable table;
    table.insert(1, RawPath("/r"));
    table.insert(2, RawPath("/r/a"));
    table.insert(3, RawPath("/r/a/x"));
    table.insert(4, RawPath("/r/a/x/y"));
    table.insert(5, RawPath("/r/a b"));
    table.insert(6, RawPath("/r/a!"));
    table.insert(7, RawPath("/r/ab"));
    return table;
}

TEST(WatchTable, ASubtreeIsTheFolderAndWhatLiesBelowItByComponent) {
    WatchTable table = tableWithNeighbours();
    EXPECT_EQ(sorted(table.eraseSubtree(RawPath("/r/a"))), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(*table.path(5), "/r/a b");
    EXPECT_EQ(*table.path(6), "/r/a!");
    EXPECT_EQ(*table.path(7), "/r/ab");
    EXPECT_EQ(table.path(3), nullptr);
    EXPECT_EQ(sorted(table.eraseSubtree(RawPath("/"))), (std::vector<int>{1, 5, 6, 7}));
    EXPECT_TRUE(table.empty());
}

TEST(WatchTable, AMovedFolderTakesItsSubtreeAlong) {
    WatchTable table = tableWithNeighbours();
    // The target lies below a folder that has a watch of its own, 7, so the erase at the end
    // returns 7 together with the three moved ones.
    table.moveSubtree(RawPath("/r/a"), RawPath("/r/ab/new"));
    EXPECT_EQ(*table.path(2), "/r/ab/new");
    EXPECT_EQ(*table.path(4), "/r/ab/new/x/y");
    EXPECT_EQ(*table.path(5), "/r/a b");
    EXPECT_EQ(table.watch(RawPath("/r/ab/new/x")), 3);
    EXPECT_FALSE(table.watch(RawPath("/r/a/x")));
    EXPECT_EQ(sorted(table.eraseSubtree(RawPath("/r/ab"))), (std::vector<int>{2, 3, 4, 7}));
}

TEST(WatchTable, AReplacedFolderKeepsOnlyTheNewWatch) {
    WatchTable table;
    table.insert(1, RawPath("/r/d"));
    // Removed and made again: the new folder's watch comes before the old one's end.
    table.insert(2, RawPath("/r/d"));
    EXPECT_EQ(table.path(1), nullptr);
    // Watch 1 lost its path to watch 2, so ending it late must not take away the entry that now
    // belongs to 2.
    table.erase(1);
    EXPECT_EQ(table.watch(RawPath("/r/d")), 2);
    EXPECT_EQ(table.size(), 1u);
}

TEST(WatchTable, ASweepDropsTheWatchesAWalkDidNotFindAgain) {
    WatchTable table = tableWithNeighbours();
    for (int watch : {1, 2, 4, 5})
        table.insert(watch, RawPath(*table.path(watch)), 9);
    // Watch 3 was not inserted again with mark 9, so it goes. Watches 6 and 7 lack the mark too,
    // but lie outside /r/a and stay until /r is swept.
    EXPECT_EQ(sorted(table.sweep(RawPath("/r/a"), 9)), (std::vector<int>{3}));
    EXPECT_EQ(sorted(table.sweep(RawPath("/r"), 9)), (std::vector<int>{6, 7}));
    EXPECT_EQ(table.size(), 4u);
}

} // namespace
} // namespace brevanto
