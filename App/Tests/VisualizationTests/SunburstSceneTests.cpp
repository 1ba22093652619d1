// The sunburst scene on hand-built visual trees: the rings of a drawing area, hit tests
// by ring and angle, the centre's title, colour indices, folded arcs and outlines.

#include "VisualTreeBuilder.h"
#include "Visualization/SunburstScene.h"

#include <gtest/gtest.h>
#include <numbers>

using namespace brevanto;

namespace {

constexpr double pi = std::numbers::pi;

} // namespace

TEST(SunburstScene, RingsOfASmallArea) {
    VisualTreeBuilder tree("/data", 100);
    const SunburstScene scene(tree.tree(), {20, 20});
    EXPECT_DOUBLE_EQ(scene.rings().radius, 10);
    EXPECT_DOUBLE_EQ(scene.rings().innerRadius, 2.4);
    // The disc takes 2.4 of the radius 10, and three rings share the rest: 7.6 / 3 = 2.5333. The
    // rings are laid out even though the folder is empty.
    EXPECT_NEAR(scene.rings().ringWidth, 2.5333, 1e-4);
    EXPECT_EQ(scene.rings().center, (LayoutPoint{10, 10}));
    EXPECT_TRUE(scene.arcs().empty());
}

TEST(SunburstScene, HitsTheArcUnderAPointByRingAndAngle) {
    VisualTreeBuilder tree("/data", 100);
    const auto a = tree.folder(tree.rootID(), "a", 50);
    const auto b = tree.file(tree.rootID(), "b", 50);
    const auto a1 = tree.file(a, "a1", 50);
    const SunburstScene scene(tree.tree(), {200, 200});
    ASSERT_EQ(scene.arcs().size(), 3u);
    const double inner = scene.rings().innerRadius;
    const double ring = scene.rings().ringWidth;

    // Arcs are listed depth first (a, a1, b), so b is at index 2. The start must equal pi exactly,
    // because one case below hits precisely that boundary.
    ASSERT_EQ(scene.arcs()[2].start, pi); // b starts straight below the centre
    // Half a ring beyond the disc is the middle of ring 1, one and a half the middle of ring 2.
    const double ring1 = inner + ring / 2;
    const double ring2 = inner + ring * 1.5;

    struct Case {
        double dx; // from the centre
        double dy;
        std::optional<std::int64_t> id;
    };
    // Offsets have y growing downwards. (0.3, -1) times ring2 is about 17 degrees right of the top
    // and 1.04 times as far out, still in ring 2 and within a1's half circle. Its mirror image at
    // about 197 degrees lies outside b, a file with nothing beyond it.
    const Case cases[] = {
        {0, -ring1, a},                 // straight above: the arc that starts at 0
        {0, ring1, b},                  // on the boundary: the arc that starts there
        {1, ring1, a},                  // just before it
        {0.3 * ring2, -ring2, a1},      // ring 2
        {-0.3 * ring2, ring2, {}},      // ring 2 has nothing beside a1
        {0.5, 0.5, {}},                 // the centre disc is no arc
        {0, -(inner + ring * 3.5), {}}, // beyond the last ring
    };
    const LayoutPoint centre = scene.rings().center;
    for (const Case& c : cases) {
        const auto* arc = scene.hit({centre.x + c.dx, centre.y + c.dy});
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        // Stops on a mismatch, so the expected identifier is present when it is dereferenced
        // below.
        ASSERT_EQ(arc != nullptr, c.id.has_value());
        if (arc) {
            EXPECT_EQ(arc->item.id, *c.id);
        }
    }
}

TEST(SunburstScene, TheCentreNamesTheFolder) {
    struct Case {
        std::string name;
        std::optional<std::int64_t> parent;
        QString title;
    };
    // A root without a parent is named by a path and shows its last component, while "/" stays
    // whole. The byte 0xFF is not valid UTF-8 and appears as an escape. A folder with a parent
    // shows its name unchanged.
    const Case cases[] = {
        {"/home/me/data", {}, QStringLiteral("data")},
        {"/", {}, QStringLiteral("/")},
        {"/srv/bad\xff", {}, QStringLiteral("bad\\xFF")},
        {"photos", 7, QStringLiteral("photos")},
    };
    for (const Case& c : cases) {
        VisualTreeBuilder tree(c.name, 1234, c.parent, 5678);
        // Set before the scene is built. The two sizes differ so that rootBytes() reveals which
        // was used: 5678 for the logical metric, not 1234.
        tree.tree().metric = SizeMetric::logical;
        const SunburstScene scene(tree.tree(), {300, 300});
        EXPECT_EQ(scene.rootTitle(), c.title) << c.name;
        EXPECT_EQ(scene.rootBytes(), 5678);
    }
}

TEST(SunburstScene, ArcsCarryTheirFirstRingsColourAndFoldedArcsCount) {
    // Held for the whole test, because the titles of folded arcs are compared as English text.
    EnglishLocale english;
    VisualTreeBuilder tree("/data", 1000);
    const auto a = tree.folder(tree.rootID(), "a", 500);
    const auto b = tree.folder(tree.rootID(), "b", 499);
    tree.file(tree.rootID(), "c", 1); // 2π / 1000 is below 0.012 radians: folded
    const auto a1 = tree.file(a, "a1", 499);
    tree.file(a, "a2", 1); // π / 500: folded inside a
    const auto b1 = tree.file(b, "b1", 499);
    const SunburstScene scene(tree.tree(), {400, 400});

    struct Expected {
        std::int64_t id;
        int depth;
        int colorIndex;
        QString title;
        std::optional<std::int64_t> groupCount;
    };
    // Depth first, with a folded arc after its siblings. Folded arcs are numbered -1, -2 in that
    // order. The one inside a takes a's colour 0; the one in the first ring also has 0 rather than
    // the next index, 2. Even a lone small item is folded, with a count of 1.
    const Expected expected[] = {
        {a, 1, 0, QStringLiteral("a"), {}},
        {a1, 2, 0, QStringLiteral("a1"), {}},
        {-1, 2, 0, QStringLiteral("1 smaller item"), 1},
        {b, 1, 1, QStringLiteral("b"), {}},
        {b1, 2, 1, QStringLiteral("b1"), {}},
        {-2, 1, 0, QStringLiteral("1 smaller item"), 1},
    };
    // Both lists are indexed together below, so a different length must end the test here.
    ASSERT_EQ(scene.arcs().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const VisualItem& item = scene.arcs()[i].item;
        SCOPED_TRACE(i);
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.depth, expected[i].depth);
        EXPECT_EQ(item.colorIndex, expected[i].colorIndex);
        EXPECT_EQ(item.title, expected[i].title);
        EXPECT_EQ(item.groupCount, expected[i].groupCount);
        EXPECT_EQ(item.node.has_value(), expected[i].id > 0);
    }
    EXPECT_EQ(scene.arcs()[0].start, 0);
    EXPECT_DOUBLE_EQ(scene.arcs()[0].end, pi);
    EXPECT_EQ(scene.arcs()[3].item.bytes, 499);
}

TEST(SunburstScene, AnArcsOutlineLiesInsideItsRing) {
    VisualTreeBuilder tree("/data", 100);
    const auto a = tree.folder(tree.rootID(), "a", 100);
    tree.file(a, "a1", 50);
    const SunburstScene scene(tree.tree(), {200, 100});
    ASSERT_EQ(scene.arcs().size(), 2u);
    const auto& arc = scene.arcs()[1];
    const auto segment = scene.path(arc);
    const double inner = scene.rings().innerRadius;
    const double ring = scene.rings().ringWidth;
    // Ring 2 runs from inner + ring to inner + 2 * ring, and the outline is drawn in by 1 at both
    // edges.
    EXPECT_DOUBLE_EQ(segment.innerRadius, ring + inner + 1);
    EXPECT_DOUBLE_EQ(segment.outerRadius, 2 * ring + inner - 1);
    // The arc's angles start at the top, the outline's at the right, a quarter turn apart: a1
    // covers 0 to pi, which becomes -pi/2 to pi/2.
    EXPECT_DOUBLE_EQ(segment.startAngle, -pi / 2);
    EXPECT_DOUBLE_EQ(segment.endAngle, pi / 2);
    // 100 is the centre's x, half of the width 200.
    EXPECT_DOUBLE_EQ(segment.outerBounds.x, 100 - segment.outerRadius);
    EXPECT_DOUBLE_EQ(segment.outerBounds.width, 2 * segment.outerRadius);
}

TEST(SunburstScene, AListThatLoopsBackToAnAncestorEndsAtTheLastRing) {
    VisualTreeBuilder tree("/data", 100);
    const auto a = tree.folder(tree.rootID(), "a", 100);
    // The root now sits inside its own child, so following the lists would never end by itself.
    tree.tree().childrenByParent[a].push_back(tree.tree().root); // a damaged load
    const SunburstScene scene(tree.tree(), {300, 300});
    std::vector<std::int64_t> ids;
    for (const auto& arc : scene.arcs())
        ids.push_back(arc.item.id);
    // Each step down takes one ring: a, the root, then a again in the third and last. The repeated
    // identifier is expected here.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{a, tree.rootID(), a}));
}
