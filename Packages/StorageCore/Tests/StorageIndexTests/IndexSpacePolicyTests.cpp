/*
 * Checks how much room an index is judged to need and what that judgement leads to. A policy turns
 * an object count into estimated index bytes, sets them against the free bytes its probe reports
 * for a path, and gives a verdict; a second step turns that answer into start, confirm or refuse.
 * The table test swaps the probe for a fixed reading, so its results do not depend on the disk,
 * while the last test runs the real probe on a temporary tree.
 */
#include "StorageIndex/IndexSpacePolicy.h"
#include "TestSupport/TempTree.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <unordered_set>

namespace brevanto {
namespace {

using Verdict = SpacePreflight::Verdict;
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();

IndexSpacePolicy standardWith(std::optional<int64_t> available) {
    IndexSpacePolicy policy = IndexSpacePolicy::standard();
    // Just the probe is replaced, so the standard limits and the 160 bytes an object still apply.
    // It ignores the path, and an empty optional stands for free space that could not be read.
    policy.availableBytes = [available](const RawPath&) { return available; };
    return policy;
}

TEST(IndexSpacePolicy, TheStandardPolicy) {
    IndexSpacePolicy policy = IndexSpacePolicy::standard();
    EXPECT_EQ(policy.minimumFreeBytes, 1'000'000'000);
    EXPECT_EQ(policy.warningFreeBytes, 5'000'000'000);
    EXPECT_EQ(policy.bytesPerObject, 160);
    ASSERT_TRUE(policy.availableBytes);
}

TEST(IndexSpacePolicy, PreflightVerdicts) {
    struct Case {
        std::optional<int64_t> objects;
        std::optional<int64_t> available;
        Verdict verdict;
        std::optional<int64_t> estimate;
        // Not fixed by the verdict alone: with no estimate, 3,000,000,000 free bytes give unknown
        // just as 50,000,000,000 do, yet they lie under the warning limit and call for
        // confirmation.
        SpaceDecision decision;
    };
    const Case cases[] = {
        // 1,000,000 objects need 160,000,000 index bytes: 5,840,000,000 remain of 6 GB,
        // 940,000,000 of 1.1 GB.
        {1'000'000, 6'000'000'000, Verdict::ok, 160'000'000, SpaceDecision::start},
        {1'000'000, 5'100'000'000, Verdict::tight, 160'000'000, SpaceDecision::confirm},
        {1'000'000, 1'100'000'000, Verdict::insufficient, 160'000'000, SpaceDecision::refuse},
        {1'000'000, std::nullopt, Verdict::unknown, 160'000'000, SpaceDecision::start},
        // The boundaries: exactly the minimum or the warning left is not below it.
        {1'000'000, 1'160'000'000, Verdict::tight, 160'000'000, SpaceDecision::confirm},
        {1'000'000, 1'159'999'999, Verdict::insufficient, 160'000'000, SpaceDecision::refuse},
        {1'000'000, 5'160'000'000, Verdict::ok, 160'000'000, SpaceDecision::start},
        // A count of 0 or less estimates nothing: the space alone decides.
        {0, 6'000'000'000, Verdict::ok, 0, SpaceDecision::start},
        {-5, 999'999'999, Verdict::insufficient, 0, SpaceDecision::refuse},
        // Without an estimate only a shortage below the minimum is certain.
        {std::nullopt, 500'000'000, Verdict::insufficient, std::nullopt, SpaceDecision::refuse},
        {std::nullopt, 50'000'000'000, Verdict::unknown, std::nullopt, SpaceDecision::start},
        {std::nullopt, 3'000'000'000, Verdict::unknown, std::nullopt, SpaceDecision::confirm},
        {std::nullopt, std::nullopt, Verdict::unknown, std::nullopt, SpaceDecision::start},
        // Estimates that overflow saturate and can never look like plenty.
        {int64Max, int64Max, Verdict::insufficient, int64Max, SpaceDecision::refuse},
        {int64Max / 100, int64Max, Verdict::insufficient, int64Max, SpaceDecision::refuse},
        {int64Max, std::numeric_limits<int64_t>::min(), Verdict::insufficient, int64Max,
         SpaceDecision::refuse},
    };
    for (const Case& c : cases) {
        IndexSpacePolicy policy = standardWith(c.available);
        SpacePreflight answer = policy.preflight(c.objects, RawPath("/index/index.sqlite"));
        // The count comes back as it was given, so -5 stays -5 beside an estimate of 0. The last
        // value is the policy's minimum.
        SpacePreflight expected{c.verdict, c.available, c.estimate, c.objects, 1'000'000'000};
        EXPECT_EQ(answer, expected) << "objects " << c.objects.value_or(-1) << " available "
                                    << c.available.value_or(-1) << " gave " << rawValue(answer.verdict);
        EXPECT_EQ(policy.decision(answer), c.decision) << rawValue(answer.verdict);
    }
}

TEST(IndexSpacePolicy, EstimatesSaturate) {
    IndexSpacePolicy policy = IndexSpacePolicy::standard();
    EXPECT_EQ(policy.estimatedIndexBytes(0), 0);
    EXPECT_EQ(policy.estimatedIndexBytes(-1), 0);
    EXPECT_EQ(policy.estimatedIndexBytes(1'000'000), 160'000'000);
    // The smallest count whose product with 160 no longer fits in a signed 64-bit integer.
    EXPECT_EQ(policy.estimatedIndexBytes(int64Max / 160 + 1), int64Max);
    EXPECT_EQ(policy.estimatedIndexBytes(int64Max), int64Max);
    // A negative size per object must not give a negative estimate, which would count as extra
    // free space.
    policy.bytesPerObject = -160;
    EXPECT_EQ(policy.estimatedIndexBytes(1'000), 0);
}

TEST(IndexSpacePolicy, VerdictRawValuesAndHashing) {
    EXPECT_EQ(rawValue(Verdict::ok), "ok");
    EXPECT_EQ(rawValue(Verdict::tight), "tight");
    EXPECT_EQ(rawValue(Verdict::insufficient), "insufficient");
    EXPECT_EQ(rawValue(Verdict::unknown), "unknown");
    std::unordered_set<SpacePreflight> set;
    set.insert(SpacePreflight{Verdict::ok, 1, 2, 3, 4});
    set.insert(SpacePreflight{Verdict::ok, 1, 2, 3, 4});
    // Differs from the other two in the missing estimate alone. The equal pair must also hash
    // alike for the set to end up with two entries.
    set.insert(SpacePreflight{Verdict::ok, 1, std::nullopt, 3, 4});
    EXPECT_EQ(set.size(), 2u);
}

TEST(IndexSpacePolicy, TheProbeMeasuresTheNearestExistingFolder) {
    test::TempTree tree;
    tree.makeDirectory("a");
    auto direct = IndexSpacePolicy::statfsAvailableBytes(RawPath(tree.path("a")));
    // Neither b nor anything below it exists, so the probe has to climb to a, the folder measured
    // directly above.
    auto missing = IndexSpacePolicy::statfsAvailableBytes(RawPath(tree.path("a/b/c/index.sqlite")));
    ASSERT_TRUE(direct.has_value());
    ASSERT_TRUE(missing.has_value());
    EXPECT_GE(*direct, 0);
    // Other tests write meanwhile, so the two readings agree only roughly.
    EXPECT_LT(std::llabs(*direct - *missing), int64_t{1} << 30);

    EXPECT_FALSE(IndexSpacePolicy::statfsAvailableBytes(RawPath("")).has_value());
    // The length of 7 keeps the zero byte inside the string. A C call would stop there and measure
    // /tmp/ instead, so such a path gets no reading.
    EXPECT_FALSE(IndexSpacePolicy::statfsAvailableBytes(RawPath(std::string("/tmp/\0x", 7))).has_value());
}

} // namespace
} // namespace brevanto
