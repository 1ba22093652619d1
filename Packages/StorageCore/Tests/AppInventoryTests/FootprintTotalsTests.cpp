/*
 * Checks how measured bytes are divided among a footprint's items by share. Each case pairs items
 * with a map of measurements, and the expected totals hold the bytes per share, the number of
 * items without a measurement and a flag for a lower bound. Nothing is read from disk, so nesting
 * follows from the paths alone.
 */
#include "StorageDomain/AppInventoryRecords.h"

#include <gtest/gtest.h>

using namespace brevanto;
using Share = FootprintItem::Share;

namespace {

const OwnershipEvidence strong{OwnershipEvidence::Source::exactBundleIdentifier, EvidenceStrength::strong,
                               "It is named after com.example.tool."};

// The share is not stored but follows from the other fields: strong evidence alone gives
// exclusive, the declared flag gives shared, and no evidence gives uncertain.
FootprintItem item(const char* path, Share share) {
    FootprintItem i{RawPath(path), AssociatedItemKind::applicationSupport, {strong}, {}, false, {}};
    if (share == Share::shared)
        i.declaredShared = true;
    if (share == Share::uncertain)
        i.evidence.clear();
    return i;
}

// Allocated and logical sizes are equal here, so these cases cannot tell which of the two the
// totals add up.
ItemMeasurement bytes(std::int64_t allocated, bool complete = true) {
    return ItemMeasurement{allocated, allocated, 1, complete, 0};
}

} // namespace

TEST(ApplicationFootprintTotals, EachByteChargedOnceToItsNearestItem) {
    // An item is charged its own bytes less those of the items directly inside it, not below zero.
    // Nested twice: /a keeps 1000 - 300 = 700, /a/b keeps 300 - 100 = 200 and /a/b/c keeps 100. If
    // /a/b is unmeasured, /a keeps all 1000, as /a/b/c is still subtracted from its nearest
    // container alone. In the last case 10 + 5 = 15, /c counts as unmeasured and /elsewhere is
    // ignored because no item has that path.
    const struct {
        const char* name;
        std::vector<FootprintItem> items;
        std::map<RawPath, ItemMeasurement> measured;
        ApplicationFootprint::Totals totals;
    } cases[] = {
        {"empty", {}, {}, {}},
        {"nothing measured", {item("/a", Share::exclusive), item("/b", Share::shared)}, {}, {{}, 2, false}},
        {"a folder holding a shared item",
         {item("/a", Share::exclusive), item("/a/b", Share::shared)},
         {{RawPath("/a"), bytes(1000)}, {RawPath("/a/b"), bytes(300)}},
         {{{Share::exclusive, 700}, {Share::shared, 300}}, 0, false}},
        {"nested twice: the innermost leaves only its container",
         {item("/a", Share::exclusive), item("/a/b", Share::shared), item("/a/b/c", Share::uncertain)},
         {{RawPath("/a"), bytes(1000)}, {RawPath("/a/b"), bytes(300)}, {RawPath("/a/b/c"), bytes(100)}},
         {{{Share::exclusive, 700}, {Share::shared, 200}, {Share::uncertain, 100}}, 0, false}},
        {"a nested item larger than its container",
         {item("/a", Share::exclusive), item("/a/b", Share::shared)},
         {{RawPath("/a"), bytes(100)}, {RawPath("/a/b"), bytes(300)}},
         {{{Share::exclusive, 0}, {Share::shared, 300}}, 0, false}},
        {"an unmeasured nested item subtracts nothing but still stands between",
         {item("/a", Share::exclusive), item("/a/b", Share::shared), item("/a/b/c", Share::uncertain)},
         {{RawPath("/a"), bytes(1000)}, {RawPath("/a/b/c"), bytes(100)}},
         {{{Share::exclusive, 1000}, {Share::uncertain, 100}}, 1, false}},
        {"components, not bytes",
         {item("/a/b", Share::exclusive), item("/a/bc", Share::shared)},
         {{RawPath("/a/b"), bytes(50)}, {RawPath("/a/bc"), bytes(20)}},
         {{{Share::exclusive, 50}, {Share::shared, 20}}, 0, false}},
        {"absolute and relative never nest",
         {item("/a", Share::exclusive), item("a/b", Share::shared)},
         {{RawPath("/a"), bytes(50)}, {RawPath("a/b"), bytes(20)}},
         {{{Share::exclusive, 50}, {Share::shared, 20}}, 0, false}},
        {"an incomplete measurement marks a lower bound; a missing one does not",
         {item("/a", Share::exclusive), item("/b", Share::exclusive), item("/c", Share::exclusive)},
         {{RawPath("/a"), bytes(10, false)}, {RawPath("/b"), bytes(5)}, {RawPath("/elsewhere"), bytes(99)}},
         {{{Share::exclusive, 15}}, 1, true}},
    };
    for (const auto& c : cases) {
        ApplicationFootprint footprint{RawPath("/Applications/Tool.app"), c.items};
        EXPECT_EQ(footprint.totals(c.measured), c.totals) << c.name;
    }
}
