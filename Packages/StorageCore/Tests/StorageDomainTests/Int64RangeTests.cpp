/*
 * Checks that an Int64Range travels through JSON as a two-element array, lower bound first, and
 * that a reversed pair, a wrong element count, a fraction, an object or null does not read.
 */
#include "StorageDomain/Int64Range.h"

#include <gtest/gtest.h>
#include <limits>

using namespace brevanto;

namespace {

TEST(Int64Range, JsonIsLowerThenUpper) {
    constexpr auto lo = std::numeric_limits<std::int64_t>::min();
    constexpr auto hi = std::numeric_limits<std::int64_t>::max();
    // 2^53 + 1 has no exact double, so the last pair fails if its bounds pass through floating
    // point.
    const Int64Range cases[] = {{3, 3}, {-5, 7}, {lo, hi}, {(1LL << 53) + 1, (1LL << 53) + 3}};
    for (const auto& range : cases) {
        auto text = encodeJson(range);
        EXPECT_EQ(decodeJson<Int64Range>(text), range) << text;
    }
    EXPECT_EQ(encodeJson(Int64Range{-5, 7}), "[-5,7]");
    EXPECT_TRUE(decodeJson<Int64Range>("[3,3]")->contains(3));
    for (const char* bad : {"[5,3]", "[1]", "[1,2,3]", "[1,2.5]", "{\"lower\":1,\"upper\":2}", "null"})
        EXPECT_FALSE(decodeJson<Int64Range>(bad).has_value()) << bad;
}

} // namespace
