/*
 * Drives a sunburst pane with simulated clicks and hovers over a three-node tree and checks what
 * reaches the host, the status line, the accessibility tree and the labels. The fixture finds its
 * target points from the scene the pane has cached, so the tests aim at an arc by identifier and
 * distance instead of fixed pixels. Clicks take effect late: a double click after the event queue
 * has run, a single click once the pending click is delivered. Label placement is tested apart, on
 * hand-made segments without a pane.
 */
#include "PaneFixture.h"
#include "Pictures.h"
#include "VisualTreeBuilder.h"
#include "Visualization/SunburstPane.h"
#include "Visualization/VisualStatusLine.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <set>

namespace brevanto {
namespace {

// /data (1000): Photos (600: a.jpg 300), notes.txt (400).
struct SunburstFixture : test::PaneFixture<SunburstPane> {
    // The two first-level sizes add up to 1000 and fill the circle: Photos spans 0 to 216 degrees
    // clockwise from the top, notes.txt the rest. a.jpg covers the first 108 degrees in the second
    // ring.
    SunburstFixture() {
        VisualTreeBuilder builder("/data", 1000);
        photos = builder.folder(builder.rootID(), "Photos", 600);
        photo = builder.file(photos, "a.jpg", 300);
        notes = builder.file(builder.rootID(), "notes.txt", 400);
        show(builder.tree());
    }

    // Needs a scene that the pane has already built, since the cache is dereferenced unchecked.
    const SunburstScene& scene() const { return *pane.cache().cached; }
    /// The point of the pane at `distance` from the centre, in the middle of `id`'s angles.
    QPointF at(double distance, std::int64_t id) const {
        for (const SunburstScene::Arc& arc : scene().arcs())
            if (arc.item.id == id) {
                // Angles start at the top and grow clockwise while y grows downwards, hence sin
                // for x and minus cos for y. The middle of notes.txt is 288 degrees, which is left
                // of the centre and a little above it. The scene's origin is the canvas corner, so
                // that is added for pane coordinates.
                const double angle = (arc.start + arc.end) / 2;
                const LayoutPoint c = scene().rings().center;
                return pane.canvasRect().topLeft() +
                       QPointF(c.x + distance * std::sin(angle), c.y - distance * std::cos(angle));
            }
        // Records the failure but lets the test run on, with the point (0, 0).
        ADD_FAILURE() << "no arc " << id;
        return {};
    }
    QPointF centre() const {
        const LayoutPoint c = scene().rings().center;
        return pane.canvasRect().topLeft() + QPointF(c.x, c.y);
    }
    /// A double click and the actions it queued.
    void doubleClickAndSettle(QPointF point) {
        doubleClick(point);
        // Without this the host would be inspected before the queued action has run.
        QCoreApplication::processEvents();
    }

    std::int64_t photos = 0;
    std::int64_t photo = 0;
    std::int64_t notes = 0;
};

TEST_F(SunburstFixture, ADoubleClickInsideTheDiscGoesUpAndOnItsEdgeHitsTheFirstRing) {
    // About 4.2 from the centre: off the exact middle, yet still in the disc.
    doubleClickAndSettle(centre() + QPointF(3, 3));
    EXPECT_EQ(host.wentUp, 1);
    EXPECT_TRUE(host.activated.empty());
    // Exactly at the inner radius (straight right of the centre, inside Photos' angles)
    // lies the first ring, not the disc.
    const LayoutPoint c = scene().rings().center;
    const double r = scene().rings().innerRadius;
    // In scene coordinates, as hit() takes them; the click below adds the canvas corner.
    const QPointF edge(c.x + r, c.y);
    ASSERT_NE(scene().hit(edge), nullptr);
    EXPECT_EQ(scene().hit(edge)->item.id, photos);
    doubleClickAndSettle(pane.canvasRect().topLeft() + edge);
    EXPECT_EQ(host.wentUp, 1);
    EXPECT_EQ(host.activated, std::vector<std::int64_t>{photos});
    // Only the activations are cleared. wentUp keeps its 1, so the later checks show that neither
    // arc was taken for the disc.
    host.activated.clear();
    doubleClickAndSettle(at(r + 10, notes));
    EXPECT_EQ(host.wentUp, 1);
    EXPECT_EQ(host.activated, std::vector<std::int64_t>{notes});
}

TEST_F(SunburstFixture, ASingleClickSelectsAnArcAndTheDiscEmptiesTheSelection) {
    const double r = scene().rings().innerRadius;
    const double w = scene().rings().ringWidth;
    // The middle of the second ring, one and a half ring widths beyond the disc, where a.jpg lies.
    click(at(r + w + w / 2, photo));
    // A single click must not select at once, because a second click could still make it a double
    // click.
    EXPECT_TRUE(host.selection().empty());
    pane.deliverPendingClick();
    EXPECT_EQ(host.selection(), std::set<std::int64_t>{photo});
    // a.jpg is still selected here, so an empty selection afterwards is the work of this click.
    click(centre());
    pane.deliverPendingClick();
    EXPECT_TRUE(host.selection().empty());
}

TEST_F(SunburstFixture, HoverNeverHighlightsTheDisc) {
    hover(centre());
    EXPECT_FALSE(pane.hovered());
    EXPECT_EQ(pane.statusLine()->texts(), QStringList{QStringLiteral("Double-click the center to go up.")});
    hover(at(scene().rings().innerRadius + 10, photos));
    EXPECT_EQ(pane.hovered(), photos);
    // 600 of 1000 bytes, with one decimal; the accessible name below has the share without one.
    EXPECT_EQ(pane.statusLine()->texts(),
              (QStringList{QStringLiteral("Photos"), QStringLiteral("600 bytes"), QStringLiteral("60.0%")}));
}

TEST_F(SunburstFixture, TheSceneIsBuiltOnlyWhenItsKeyChanges) {
    const int builds = pane.builds();
    // Hands the host the visual it already has, which must not count as a change.
    host.setVisual(*host.visual());
    pane.ensureScene();
    EXPECT_EQ(pane.builds(), builds);
    pane.resize(899, 600);
    pane.ensureScene();
    // Exactly one more: the resize and ensureScene() together may build only once.
    EXPECT_EQ(pane.builds(), builds + 1);
}

TEST_F(SunburstFixture, AccessibleItemsAreTheFirstRing) {
    const auto items = pane.accessibleItems();
    std::vector<std::int64_t> ids;
    for (const auto& item : items)
        ids.push_back(item.item.id);
    // a.jpg is left out because it lies in the second ring.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{photos, notes}));
    for (const auto& item : items)
        EXPECT_TRUE(QRectF(pane.rect()).contains(item.rect));
    EXPECT_EQ(pane.accessibleName(), QStringLiteral("Sunburst of /data"));
    pane.show();
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(&pane);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->text(QAccessible::Name), QStringLiteral("Sunburst of /data"));
    ASSERT_EQ(container->childCount(), 2);
    EXPECT_EQ(container->child(1)->text(QAccessible::Name), QStringLiteral("notes.txt, 400 bytes, 40%"));
    // Only sizes are compared: the interface reports screen coordinates, the items pane
    // coordinates.
    EXPECT_EQ(container->child(1)->rect().size(), items[1].rect.size().toSize());
}

// Where a segment holds its label: level where it can, else along its ring, else across
// it, never upside down; a sliver holds none.
TEST(SunburstLabels, ALabelStandsWhereTheSegmentHoldsIt) {
    const double degree = std::numbers::pi / 180;
    auto segment = [&](double inner, double outer, double from, double to) {
        SunburstRings::Segment made;
        made.innerRadius = inner;
        made.outerRadius = outer;
        made.startAngle = from * degree;
        made.endAngle = to * degree;
        // The squares around the two circles about the origin: radius 90 gives (-90, -90) with
        // sides of 180.
        made.innerBounds = {-inner, -inner, 2 * inner, 2 * inner};
        made.outerBounds = {-outer, -outer, 2 * outer, 2 * outer};
        return made;
    };
    struct Case {
        const char* what;
        SunburstRings::Segment segment;
        QSizeF text;
        std::optional<SunburstPane::Placement> expected;
    };
    // Segment angles start at the right, so -90 is the top. The centre lies at the middle radius
    // and angle: 50 to 90 at -90 degrees gives (0, -70). The band at the right is only 20 deep, so
    // a text 40 wide turns along it. The long sliver is about 14 wide but 70 deep, so its text
    // runs outwards. At 135 degrees the ring's direction is 225, turned by 180 to 45 to stay
    // readable. The last is about 7 by 10, too small for a height of 12.
    const Case cases[] = {
        {"a wide segment at the top",
         segment(50, 90, -120, -60),
         {40, 12},
         SunburstPane::Placement{{0, -70}, 0}},
        {"a thin band at the right",
         segment(100, 120, -30, 30),
         {40, 12},
         SunburstPane::Placement{{110, 0}, 90}},
        {"a long sliver at the top",
         segment(100, 170, -93, -87),
         {50, 8},
         SunburstPane::Placement{{0, -135}, -90}},
        {"along a band at the bottom left, not upside down",
         segment(100, 120, 105, 165),
         {50, 12},
         SunburstPane::Placement{{110 * std::cos(135 * degree), 110 * std::sin(135 * degree)}, 45}},
        {"a sliver too small", segment(100, 110, -2, 2), {40, 12}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto placed = SunburstPane::placeLabel(c.segment, {0, 0}, c.text);
        // Must stop on a mismatch, since both optionals are dereferenced below.
        ASSERT_EQ(placed.has_value(), c.expected.has_value());
        if (!placed)
            continue;
        EXPECT_NEAR(placed->center.x(), c.expected->center.x(), 1e-9);
        EXPECT_NEAR(placed->center.y(), c.expected->center.y(), 1e-9);
        EXPECT_NEAR(placed->rotation, c.expected->rotation, 1e-9);
    }
}

TEST_F(SunburstFixture, TheCentreAndTheSegmentsThatHoldTheirNamesAreLabelled) {
    test::Pictures::grab(pane, QStringLiteral("sunburst-labels"));
    const auto& labels = pane.labels();
    ASSERT_FALSE(labels.empty());
    // The centre's label comes first and carries 0 in place of a node's identifier.
    EXPECT_EQ(labels.front().id, 0);
    EXPECT_EQ(labels.front().text, pane.centerText()) << "the whole name and the size";
    std::set<std::int64_t> labelled;
    for (const auto& label : labels)
        labelled.insert(label.id);
    EXPECT_TRUE(labelled.contains(photos));
    EXPECT_TRUE(labelled.contains(notes));
}

TEST_F(SunburstFixture, Pictures) {
    // One arc selected and another hovered, so a single picture shows both states. Only its
    // existence is checked, not its look.
    host.setSelection({notes});
    hover(at(scene().rings().innerRadius + 10, photos));
    const QImage image = test::Pictures::grab(pane, QStringLiteral("sunburst-light"));
    EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace brevanto
