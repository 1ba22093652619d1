#include "StorageDomain/AppInventoryRecords.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;

TEST(InstalledApplication, PassesThroughAsAValue) {
    InstalledApplication a;
    auto b = a;
    EXPECT_EQ(a, b);
    std::unordered_set<InstalledApplication> set{a, b};
    EXPECT_EQ(set.size(), 1u);
}
