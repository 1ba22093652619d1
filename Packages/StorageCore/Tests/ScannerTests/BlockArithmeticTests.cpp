/*
 * Pins down block arithmetic at the edges of its number ranges: products, sums and conversions to
 * signed byte counts stop at the largest int64_t and do not wrap, and used space stops at 0.
 */
#include "Scanner/BlockArithmetic.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

constexpr uint64_t uMax = std::numeric_limits<uint64_t>::max();
constexpr int64_t iMax = std::numeric_limits<int64_t>::max();

TEST(BlockArithmetic, ProductsOfBlockCountsSaturate) {
    struct Case {
        uint64_t blockSize;
        uint64_t blocks;
        int64_t bytes;
    };
    // The last two rows sit on either side of the limit: iMax / 4096 blocks come to 2^63 - 4096
    // bytes, which fits, and one block more makes 2^63, one past iMax.
    const Case cases[] = {
        {4096, 1000, 4'096'000},
        {0, 1000, 0},
        {4096, 0, 0},
        {1, static_cast<uint64_t>(iMax), iMax},
        {2, static_cast<uint64_t>(iMax), iMax},
        {4096, uMax, iMax},
        {uMax, uMax, iMax},
        {uMax, 1, iMax},
        {4096, (static_cast<uint64_t>(iMax) / 4096) + 1, iMax},
        {4096, static_cast<uint64_t>(iMax) / 4096, (iMax / 4096) * 4096},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockArithmetic::bytes(c.blockSize, c.blocks), c.bytes) << c.blockSize << " x " << c.blocks;
}

TEST(BlockArithmetic, SumsAndDifferencesStayInRange) {
    EXPECT_EQ(BlockArithmetic::clamped(uMax), iMax);
    EXPECT_EQ(BlockArithmetic::clamped(42), 42);
    EXPECT_EQ(BlockArithmetic::saturatingSum(iMax, iMax), iMax);
    EXPECT_EQ(BlockArithmetic::saturatingSum(iMax, 1), iMax);
    EXPECT_EQ(BlockArithmetic::saturatingSum(40, 2), 42);
    EXPECT_EQ(BlockArithmetic::saturatingProduct(iMax, iMax), iMax);
    EXPECT_EQ(BlockArithmetic::used(10, 3), 7u);
    // 3 - 10 would wrap to a huge unsigned number.
    EXPECT_EQ(BlockArithmetic::used(3, 10), 0u);
    // The result is unsigned, so uMax is not cut to iMax here.
    EXPECT_EQ(BlockArithmetic::used(uMax, 0), uMax);
}

} // namespace
} // namespace brevanto
