#include "Scanner/ListingLimit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brevanto {
namespace {

struct Look {
    bool heldBack;
    bool nothingQueued;
    int limit; // after the look
    bool rose;
};

struct LimitCase {
    std::string name;
    int workers;
    std::vector<Look> looks;
};

class ListingLimitTests : public testing::TestWithParam<LimitCase> {};

TEST_P(ListingLimitTests, FallsWhileTheWalkIsHeldBackAndRisesWhenNothingWaits) {
    const LimitCase& c = GetParam();
    ListingLimit limit(c.workers);
    EXPECT_EQ(limit.value(), std::max(c.workers, 1));
    for (std::size_t i = 0; i < c.looks.size(); ++i) {
        const Look& look = c.looks[i];
        EXPECT_EQ(limit.look(look.heldBack, look.nothingQueued), look.rose) << "look " << i;
        EXPECT_EQ(limit.value(), look.limit) << "look " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ListingLimitTests,
    testing::Values(
        // One step a look, never below two, and back up one step a look once the sink
        // has taken everything.
        LimitCase{"EightWorkers",
                  8,
                  {{true, false, 7, false},
                   {true, false, 6, false},
                   {true, false, 5, false},
                   {true, false, 4, false},
                   {true, false, 3, false},
                   {true, false, 2, false},
                   {true, false, 2, false},
                   {false, true, 3, true},
                   {false, true, 4, true},
                   {true, true, 3, false},
                   {false, true, 4, true},
                   {false, true, 5, true},
                   {false, true, 6, true},
                   {false, true, 7, true},
                   {false, true, 8, true},
                   {false, true, 8, false}}},
        // A queue that is neither full nor empty leaves the limit where it is.
        LimitCase{"BatchesQueuedWithoutAWait", 4, {{true, false, 3, false}, {false, false, 3, false}}},
        // Fewer workers than the floor keep their own count.
        LimitCase{"OneWorker", 1, {{true, false, 1, false}, {false, true, 1, false}}},
        LimitCase{"NoWorkerCountedAsOne", 0, {{true, false, 1, false}, {false, true, 1, false}}},
        LimitCase{"TwoWorkers", 2, {{true, false, 2, false}, {false, true, 2, false}}}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

} // namespace
} // namespace brevanto
