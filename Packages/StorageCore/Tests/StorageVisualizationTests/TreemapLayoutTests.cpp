/*
 * Checks how a flat list of weights is laid out as tiles that fill a rectangle. Items go to
 * TreemapLayout::tiles with a minimum tile area and a tile budget; what comes back is ordered by
 * falling weight, with the items that were too small or past the budget merged into one last
 * aggregate tile. The helpers turn tile contents into short strings and compare rectangles within
 * a tolerance. Input without a positive weight or without area gives no tiles, and sums near the
 * int64 limit must not push a tile outside.
 */
#include "StorageVisualization/TreemapLayout.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace brevanto;

namespace {

using Item = WeightedItem<std::int64_t>;
using Tile = TreemapTile<std::int64_t>;
constexpr auto maxWeight = std::numeric_limits<std::int64_t>::max();

/// "7" for item 7, "+3" for three folded items, in tile order.
std::vector<std::string> contents(const std::vector<Tile>& tiles) {
    std::vector<std::string> out;
    for (const Tile& tile : tiles) {
        // get_if gives null when the tile holds the other alternative, so the else branch can read
        // the aggregate's count.
        if (const auto* item = std::get_if<LayoutItem<std::int64_t>>(&tile.content))
            out.push_back(std::to_string(item->id));
        else
            out.push_back("+" + std::to_string(std::get<TreemapAggregate>(tile.content).count));
    }
    return out;
}

void expectRect(const LayoutRect& actual, const LayoutRect& expected, const std::string& what) {
    // The tolerance is absolute, which suits the rectangles here, with sides of at most 100.
    constexpr double tolerance = 1e-9;
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.width, expected.width, tolerance) << what;
    EXPECT_NEAR(actual.height, expected.height, tolerance) << what;
}

TEST(TreemapLayout, DegenerateInputGivesNoTiles) {
    struct Case {
        const char* name;
        std::vector<Item> items;
        LayoutRect rect;
    };
    const Case cases[] = {
        {"no items", {}, {0, 0, 100, 100}},
        {"weights zero or negative", {{1, 0}, {2, -5}}, {0, 0, 100, 100}},
        {"zero width", {{1, 10}}, {0, 0, 0, 100}},
        {"zero height", {{1, 10}}, {0, 0, 100, 0}},
        {"negative width", {{1, 10}}, {5, 5, -10, 100}},
    };
    // A budget of 300 and a minimum area of 0 keep folding out of play. A budget of 0 would not
    // do, since it still yields an aggregate tile for positive weights.
    for (const auto& c : cases)
        EXPECT_TRUE(TreemapLayout::tiles(c.items, c.rect, 0, 300).empty()) << c.name;
}

TEST(TreemapLayout, PlacesRowsAsTheSquarifiedMethodDoes) {
    struct Case {
        const char* name;
        std::vector<Item> items;
        LayoutRect rect;
        std::vector<LayoutRect> expected;
    };
    // Height of the row holding items 3 and 4: their area 4 + 3 = 7 spread over the remaining
    // width of 3. The strip below it is 4 - 7/3 = 5/3 high, so items 5 and 6 are 2 / (5/3) = 1.2
    // wide and item 7 gets the last 0.6.
    const double third = 7.0 / 3;
    const double lower = 4 - third;
    // For the two equal items, each has an area of 5000: the first alone would be 50 × 100, and
    // both together are 100 × 50 each. The worst ratio is 2 either way.
    const Case cases[] = {
        {"one item fills the rectangle", {{7, 42}}, {10, 20, 30, 40}, {{10, 20, 30, 40}}},
        // The equal worst ratio lets the second join the first row, a column at the left
        // edge that, being the last row, is the full width.
        {"two equal items", {{1, 5}, {2, 5}}, {0, 0, 100, 100}, {{0, 0, 100, 50}, {0, 50, 100, 50}}},
        // Areas 6, 6, 4, 3, 2, 2, 1 in 6 × 4: a column of two, a row of two along the top of
        // what is left, two single columns, and the last item takes the rest.
        {"the classic seven",
         {{1, 6}, {2, 6}, {3, 4}, {4, 3}, {5, 2}, {6, 2}, {7, 1}},
         {0, 0, 6, 4},
         {{0, 0, 3, 2},
          {0, 2, 3, 2},
          {3, 0, 4.0 / 7 * 3, third},
          {3 + 4.0 / 7 * 3, 0, 3 - 4.0 / 7 * 3, third},
          {3, third, 2 / lower, lower},
          {3 + 2 / lower, third, 2 / lower, lower},
          {3 + 4 / lower, third, 3 - 4 / lower, lower}}},
    };
    for (const auto& c : cases) {
        const auto tiles = TreemapLayout::tiles(c.items, c.rect, 0, 300);
        ASSERT_EQ(tiles.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            expectRect(tiles[i].rect, c.expected[i], std::string(c.name) + " tile " + std::to_string(i));
            // Matching tile i with item i works because these cases list their items by falling
            // weight; a new case must do the same.
            EXPECT_EQ(tiles[i].weight, c.items[i].weight) << c.name;
        }
    }
}

TEST(TreemapLayout, FoldsPastTheBudgetOrBelowTheMinimumAreaIntoOneLastTile) {
    struct Case {
        const char* name;
        std::vector<Item> items;
        double minimumTileArea;
        std::int64_t maximumTiles;
        std::vector<std::string> expected;
        std::int64_t foldedWeight;
    };
    // In 10 × 10 one unit of weight is one square point.
    const Case cases[] = {
        {"no budget: one aggregate", {{1, 60}, {2, 30}, {3, 10}}, 0, 0, {"+3"}, 100},
        {"negative budget counts as none", {{1, 60}, {2, 40}}, 0, -4, {"+2"}, 100},
        {"below the minimum area with budget to spare",
         {{1, 90}, {2, 9}, {3, 1}},
         5,
         300,
         {"1", "2", "+1"},
         1},
        {"past the budget", {{1, 90}, {2, 9}, {3, 1}}, 0, 1, {"1", "+2"}, 10},
        {"the aggregate is last even when heavier",
         {{1, 50}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}},
         0,
         2,
         {"1", "2", "+4"},
         40},
        {"ties keep their order", {{5, 10}, {3, 10}, {9, 10}, {4, 20}}, 0, 300, {"4", "5", "3", "9"}, 0},
        {"weights of 0 or less are left out", {{1, 0}, {2, 50}, {3, -1}, {4, 50}}, 0, 300, {"2", "4"}, 0},
    };
    for (const auto& c : cases) {
        // The aggregate does not count against the budget: a budget of 1 gives "1" and "+2", two
        // tiles. A single small item is folded as well, as "+1".
        const auto tiles = TreemapLayout::tiles(c.items, {0, 0, 10, 10}, c.minimumTileArea, c.maximumTiles);
        EXPECT_EQ(contents(tiles), c.expected) << c.name;
        // Cases without folding carry a foldedWeight of 0 that is not compared. An aggregate that
        // is missing by mistake already fails the contents check above.
        if (!tiles.empty() && std::holds_alternative<TreemapAggregate>(tiles.back().content)) {
            EXPECT_EQ(tiles.back().weight, c.foldedWeight) << c.name;
        }
        // Folding and dropping must leave no hole. The ties case has a total weight of 50, so
        // there one unit of weight covers two square points and the tiles still add up to 100.
        double area = 0;
        for (const auto& tile : tiles)
            area += tile.rect.area();
        EXPECT_NEAR(area, 100, 1e-9) << c.name;
    }
    // A braced list gives the compiler nothing to deduce the weight type from, so it is named
    // here. The origin 2, 3 shows that a lone aggregate keeps the rectangle's position, compared
    // exactly.
    const auto all = TreemapLayout::tiles<std::int64_t>({{1, 60}, {2, 40}}, {2, 3, 10, 10}, 0, 0);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].rect, (LayoutRect{2, 3, 10, 10}));
}

TEST(TreemapLayout, WeightsNearTheInt64LimitStayInsideTheRectangle) {
    // A plain sum of these overflows; the total stops at INT64_MAX instead, and no row may
    // then grow past the space that is left.
    const std::vector<Item> items = {{1, maxWeight}, {2, maxWeight - 1}, {3, maxWeight / 2}, {4, 12}};
    const LayoutRect rect{0, 0, 100, 100};
    const auto tiles = TreemapLayout::tiles(items, rect, 0, 300);
    // How many tiles come back is left open: item 1 weighs as much as the capped total and can
    // take all the space, leaving none for the others.
    ASSERT_FALSE(tiles.empty());
    double area = 0;
    for (const auto& tile : tiles) {
        EXPECT_GE(tile.rect.x, rect.x);
        EXPECT_GE(tile.rect.y, rect.y);
        // Right and bottom edges are sums of doubles and get a small tolerance; left and top edges
        // must not fall short of the origin at all.
        EXPECT_LE(tile.rect.maxX(), rect.maxX() + 1e-9);
        EXPECT_LE(tile.rect.maxY(), rect.maxY() + 1e-9);
        area += tile.rect.area();
    }
    EXPECT_NEAR(area, rect.area(), 1e-9);

    // The folded weight stops at the limit too; alone, the folded tile fills the rectangle.
    const auto folded = TreemapLayout::tiles(items, rect, 0, 0);
    ASSERT_EQ(contents(folded), (std::vector<std::string>{"+4"}));
    EXPECT_EQ(folded[0].weight, maxWeight);
    EXPECT_EQ(folded[0].rect, rect);
}

} // namespace
