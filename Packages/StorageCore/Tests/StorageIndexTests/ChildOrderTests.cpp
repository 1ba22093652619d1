/*
 * Pins the exact SQL text a child order yields for every key and direction, then its equality and
 * hash. The text is compared as a whole string, so a changed tie-break fails here as surely as a
 * changed column.
 */
#include "StorageIndex/ChildOrder.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace brevanto {
namespace {

using Key = ChildOrder::Key;

TEST(ChildOrder, OrderByTextOfEveryKeyAndDirection) {
    struct Case {
        Key key;
        bool ascending;
        const char* sql;
    };
    // Direction flips only the key's own column; the tie-breaks stay fixed. For dates "mtime IS
    // NULL" comes first and has no direction: it is 0 for a dated row and 1 for an undated one, so
    // undated rows end up last both ways.
    const Case cases[] = {
        {Key::size(SizeMetric::allocated), false, "allocated_bytes DESC, name ASC, id ASC"},
        {Key::size(SizeMetric::allocated), true, "allocated_bytes ASC, name ASC, id ASC"},
        {Key::size(SizeMetric::logical), false, "logical_bytes DESC, name ASC, id ASC"},
        {Key::size(SizeMetric::logical), true, "logical_bytes ASC, name ASC, id ASC"},
        {Key::name(), false, "search_key DESC, id ASC"},
        {Key::name(), true, "search_key ASC, id ASC"},
        {Key::itemCount(), false, "descendant_count DESC, allocated_bytes DESC, id ASC"},
        {Key::itemCount(), true, "descendant_count ASC, allocated_bytes DESC, id ASC"},
        {Key::kind(), false, "file_kind(kind, search_key) DESC, search_key, id"},
        {Key::kind(), true, "file_kind(kind, search_key) ASC, search_key, id"},
        {Key::modified(), false, "mtime IS NULL, mtime DESC, id ASC"},
        {Key::modified(), true, "mtime IS NULL, mtime ASC, id ASC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ((ChildOrder{c.key, c.ascending}.sql()), c.sql);
    }
}

TEST(ChildOrder, LargestFirstIsAllocatedDescending) {
    EXPECT_EQ(ChildOrder::largestFirst(), (ChildOrder{Key::size(SizeMetric::allocated), false}));
    EXPECT_EQ(sizeColumn(SizeMetric::logical), "logical_bytes");
}

TEST(ChildOrder, EqualityAndHashCoverCaseMetricAndDirection) {
    std::unordered_set<ChildOrder> orders;
    for (bool ascending : {false, true}) {
        for (Key key : {Key::size(SizeMetric::allocated), Key::size(SizeMetric::logical), Key::name(),
                        Key::itemCount(), Key::kind(), Key::modified()})
            orders.insert({key, ascending});
    }
    // Two directions times six keys; a hash collision alone could not lower the count, only two
    // orders comparing equal.
    EXPECT_EQ(orders.size(), 12u);
    // The metric means nothing to the other keys.
    Key name = Key::name();
    Key other = name;
    other.metric = SizeMetric::logical;
    EXPECT_EQ(name, other);
    // An unordered set needs equal orders to hash alike.
    EXPECT_EQ(std::hash<ChildOrder>{}({name, true}), std::hash<ChildOrder>{}({other, true}));
}

} // namespace
} // namespace brevanto
