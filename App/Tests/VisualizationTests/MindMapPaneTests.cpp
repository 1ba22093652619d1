/*
 * Exercises the mind map in layers: label placement, text fitting and shape geometry are called
 * directly on hand-made values, while the canvas runs over a fake host. The fixture hands a tree
 * to the host, sizes the pane and builds its scene, and only then can a test look up items and aim
 * at them. Mouse input goes in through the pointer helper, and its effect is read back from the
 * host's selection, activations and counters. Clicks and activations do not take effect within the
 * mouse event, so the helpers deliver the pending click or run the event loop before a test checks
 * anything.
 */
#include "FakePaneHost.h"
#include "PanePointer.h"
#include "VisualTreeBuilder.h"
#include "Visualization/MindMapPane.h"
#include "Visualization/VisualStatusLine.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <numbers>

namespace brevanto {
namespace {

using test::FakePaneHost;
using Node = MindMapLabels::Node;

// Angles are radians clockwise from the top of the ring: 0 is up, pi / 2 right, pi down and 3 * pi
// / 2 left.
constexpr double pi = std::numbers::pi;

TEST(MindMapLabels, WhichDiscsMayCarryALabel) {
    struct Case {
        int depth;
        double radius;
        bool wanted;
    };
    // A first-ring disc is wanted even at radius 3, while depths 2 and 3 need a radius of 6, the
    // limit itself included.
    for (const Case& c : {Case{0, 26, true}, Case{1, 3, true}, Case{2, 5.9, false}, Case{2, 6, true},
                          Case{3, 5.99, false}, Case{3, 6, true}})
        EXPECT_EQ(MindMapLabels::wanted(c.depth, c.radius), c.wanted) << c.depth << " " << c.radius;
}

TEST(MindMapLabels, ADeepDiscOf5Point9HasNoneAnd6HasOne) {
    for (const double radius : {5.9, 6.0}) {
        // A node lists depth, centre, radius, angle, weight and the size of its whole label, then
        // optionally the size of its name alone. The result has one optional place per node, at
        // the node's own index.
        const auto placed = MindMapLabels::place({Node{2, {100, 100}, radius, pi / 2, 10, {40, 12}}});
        EXPECT_EQ(placed[0].has_value(), radius >= 6) << radius;
    }
}

TEST(MindMapLabels, TheBesideLabelGoesRightFromTheTopToTheBottomOfARing) {
    struct Case {
        double angle;
        bool right;
    };
    // 0 and pi lie on the vertical axis and count as right; -pi / 4 shows that a negative angle is
    // taken too, here for the upper left.
    for (const Case& c :
         {Case{0, true}, Case{pi, true}, Case{pi / 2, true}, Case{3 * pi / 2, false}, Case{-pi / 4, false}}) {
        const auto placed = MindMapLabels::place({Node{2, {200, 100}, 8, c.angle, 10, {40, 12}}});
        ASSERT_TRUE(placed[0]) << c.angle;
        // The label keeps 4 points from the disc and is centred on its height: 200 + 8 + 4 = 212
        // for the left edge, 100 - 12 / 2 = 94 for the top. On the left side its width is taken
        // off as well, giving 148.
        if (c.right)
            EXPECT_EQ(placed[0]->rect, QRectF(208 + 4, 94, 40, 12)) << c.angle;
        else
            EXPECT_EQ(placed[0]->rect, QRectF(192 - 4 - 40, 94, 40, 12)) << c.angle;
    }
}

TEST(MindMapLabels, TheHeavierFirstRingDiscTakesThePlaceBelow) {
    // Two first-ring discs side by side: their labels below would overlap. The heavier
    // (listed second) is placed first and takes it; the lighter shifts outward, then tries
    // above.
    const std::vector<Node> nodes{Node{1, {100, 100}, 10, pi / 2, 10, {60, 12}},
                                  Node{1, {130, 100}, 10, pi / 2, 20, {60, 12}}};
    // The order holds indices into the nodes, so weight 20 at index 1 comes before weight 10 at
    // index 0.
    EXPECT_EQ(MindMapLabels::order(nodes), (std::vector<std::size_t>{1, 0}));
    const auto placed = MindMapLabels::place(nodes);
    ASSERT_TRUE(placed[0] && placed[1]);
    // Centred under its disc with a gap of 3: x is 130 - 60 / 2 = 100, y is 100 + 10 + 3 = 113.
    // The lighter disc's place below would span x 70 to 130 at the same height and so collide.
    EXPECT_EQ(placed[1]->rect, QRectF(100, 113, 60, 12)) << "below";
    // Above, the same gap applies upwards: 100 - 10 - 3 - 12 = 75.
    EXPECT_EQ(placed[0]->rect, QRectF(70, 75, 60, 12))
        << "above: below and below shifted outward meet the other";
}

TEST(MindMapLabels, AnOverlapWithAnotherDiscUnderAPointIsFree) {
    // The beside candidate of the first disc runs from x 112; a disc whose square reaches
    // 112.9 overlaps it by less than a point, one reaching 113.5 by more.
    for (const double reach : {112.9, 113.5}) {
        // At depth 3 a radius of 3 is under the label limit, so the second disc is only an
        // obstacle. Its centre is set back by the radius to make its right edge land exactly on
        // the reach.
        const double radius = 3;
        const auto placed = MindMapLabels::place(
            {Node{2, {100, 100}, 8, pi / 2, 20, {40, 12}}, Node{3, {reach - radius, 100}, radius, 0, 1, {}}});
        ASSERT_TRUE(placed[0]);
        // Both sides are booleans: the label stays at 100 + 8 + 4 = 112 for an overlap of 0.9 and
        // must move away for one of 1.5.
        EXPECT_EQ(placed[0]->rect.left() == 112, reach < 113) << reach;
    }
}

TEST(MindMapLabels, ALabelIsNeverPlacedPastThePanesEdges) {
    // A disc on the left of its ring, near the left edge: its label beside it would start
    // at x -22, so it goes below; with no room below or above either, it has none.
    const Node left{2, {30, 100}, 8, 3 * pi / 2, 10, {40, 12}};
    // Without bounds the place beside the disc is kept even at a negative x: 30 - 8 - 4 - 40 =
    // -22.
    EXPECT_EQ(MindMapLabels::place({left})[0]->rect, QRectF(-22, 94, 40, 12)) << "unbounded";
    // Below the disc the label is centred on x 30, so it starts at 10, and its top is 100 + 8 + 3
    // = 111.
    EXPECT_EQ(MindMapLabels::place({left}, QRectF(0, 0, 300, 200))[0]->rect, QRectF(10, 111, 40, 12));
    // These bounds span y 90 to 110, but the place below ends at 123 and the one above starts at
    // 77.
    EXPECT_FALSE(MindMapLabels::place({left}, QRectF(0, 90, 300, 20))[0]);
}

TEST(MindMapLabels, ADiscThatHoldsItsLabelCarriesIt) {
    // A label of 40 x 12 needs a radius of sqrt(21² + 7²) ≈ 22.2 to stand on its disc.
    EXPECT_TRUE(MindMapLabels::fitsOnDisc({40, 12}, 22.2));
    // The half sizes 20 and 6 each get a margin of 1 point, and the corner must lie within the
    // radius: the root of 490 is about 22.14, between the two radii tried.
    EXPECT_FALSE(MindMapLabels::fitsOnDisc({40, 12}, 22.1));
    // The rule does not depend on depth: radius 26 holds the label centred on the disc at 180, 94,
    // and radius 12 sends it outside the disc's square.
    for (int depth : {0, 1, 2}) {
        SCOPED_TRACE(depth);
        const auto big = MindMapLabels::place({Node{depth, {200, 100}, 26, pi / 2, 10, {40, 12}}});
        ASSERT_TRUE(big[0]);
        EXPECT_EQ(big[0]->rect, QRectF(180, 94, 40, 12)) << "on the disc";
        const auto small = MindMapLabels::place({Node{depth, {200, 100}, 12, pi / 2, 10, {40, 12}}});
        ASSERT_TRUE(small[0]);
        EXPECT_FALSE(MindMapLabels::square({200, 100}, 12).contains(small[0]->rect.center())) << "beside it";
    }
}

TEST(MindMapLabels, ADiscHemmedInCarriesItsNameAlone) {
    // A first-ring disc of radius 23 between two others: no place around it is free, and
    // the whole label is too long for it; its name of 38 x 13 fits on it.
    std::vector<Node> nodes{Node{1, {200, 100}, 23, pi / 2, 30, {95, 13}, {38, 13}},
                            Node{1, {200, 150}, 23, pi, 20, {}, {}}, Node{1, {200, 50}, 23, 0, 20, {}, {}},
                            Node{1, {250, 100}, 23, pi / 2, 20, {}, {}},
                            Node{1, {150, 100}, 23, 0, 20, {}, {}}};
    // Neighbours 50 points away with radius 23 leave gaps of 50 - 23 - 23 = 4 points, too narrow
    // for a label 13 high.
    auto placed = MindMapLabels::place(nodes);
    ASSERT_TRUE(placed[0]);
    EXPECT_TRUE(placed[0]->nameOnly);
    // The name is centred on the disc: 200 - 19 = 181 and 100 - 6.5 = 93.5. With the margin its
    // corner is about 21.4 from the centre, inside the radius of 23.
    EXPECT_EQ(placed[0]->rect, QRectF(181, 93.5, 38, 13));
    // Without a name that fits, nothing.
    nodes[0].name = {50, 13};
    // A name 50 wide puts the corner about 27.1 from the centre, beyond the radius.
    EXPECT_FALSE(MindMapLabels::place(nodes)[0]);
}

TEST(FittedText, WhatDoesNotFitEndsInAnEllipsis) {
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    const double line = QFontMetricsF(font).height();
    const QString text =
        QStringLiteral("a long folder name with many words that wrap over lines \u00B7 1.20 GB");
    const FittedText whole(text, font, QSizeF(120, 10 * line), Qt::AlignLeft);
    // Line breaks are turned back into spaces before comparing, so this also requires that the
    // text wraps only where a space stood.
    EXPECT_EQ(QString(whole.shownText()).replace(QLatin1Char('\n'), QLatin1Char(' ')), text);
    // Room for two lines and one point, which is too little for a third, so the text has to be
    // cut.
    const FittedText two(text, font, QSizeF(120, 2 * line + 1), Qt::AlignLeft);
    const QStringList lines = two.shownText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_LE(two.size().width(), 120);
    EXPECT_LE(two.size().height(), 2 * line + 1);
}

TEST(MindMapLabels, TheOrderIsByDepthThenWeightKeepingTies) {
    const std::vector<Node> nodes{Node{0, {}, 26, 0, 100, {}}, Node{2, {}, 6, 0, 5, {}},
                                  Node{1, {}, 6, 0, 5, {}}, Node{1, {}, 6, 0, 9, {}},
                                  Node{1, {}, 6, 0, 5, {}}};
    // Indices 2 and 4 tie at depth 1 with weight 5 and must keep their listed order; index 1 comes
    // last for its depth although its weight is the same.
    EXPECT_EQ(MindMapLabels::order(nodes), (std::vector<std::size_t>{0, 3, 2, 4, 1}));
}

TEST(MindMapShapes, TheRingIsABandTwoPointsWideAlongTheCircle) {
    // The circle in this square has its centre at (20, 20) and radius 20, so the band runs from 19
    // to 21. Distance 0 checks that the inside is not filled.
    const QPainterPath ring = MindMapCanvas::ring(QRectF(0, 0, 40, 40));
    for (const double distance : {19.2, 20.0, 20.8})
        EXPECT_TRUE(ring.contains(QPointF(20 + distance, 20))) << distance;
    for (const double distance : {18.5, 21.5, 0.0})
        EXPECT_FALSE(ring.contains(QPointF(20 + distance, 20))) << distance;
}

TEST(MindMapShapes, ALinkBendsAtTheParentsHeight) {
    const QPainterPath link = MindMapCanvas::link({100, 100}, {160, 40});
    // One quadratic curve with control (130, 100), in the cubic form the path keeps.
    ASSERT_EQ(link.elementCount(), 4);
    EXPECT_EQ(QPointF(link.elementAt(0)), QPointF(100, 100));
    EXPECT_EQ(link.elementAt(1).type, QPainterPath::CurveToElement);
    // A quadratic curve becomes cubic by moving each end two thirds of the way to the control
    // point: 100 + 20 = 120 at height 100, then 160 - 20 = 140 and 40 + 40 = 80.
    EXPECT_NEAR(link.elementAt(1).x, 120, 1e-9);
    EXPECT_NEAR(link.elementAt(1).y, 100, 1e-9);
    EXPECT_NEAR(link.elementAt(2).x, 140, 1e-9);
    EXPECT_NEAR(link.elementAt(2).y, 80, 1e-9);
    EXPECT_EQ(QPointF(link.elementAt(3)), QPointF(160, 40));
}

// /data (1000): Photos (500: 20 files of 25 bytes), notes.txt (300), and 20 files of 10
// bytes, more than a ring shows: the first ring and the ring inside Photos each end in a
// folded node.
struct MindMapFixture : ::testing::Test {
    MindMapFixture() {
        VisualTreeBuilder builder("/data", 1000);
        photos = builder.folder(builder.rootID(), "Photos", 500);
        for (int i = 0; i < 20; ++i) {
            builder.file(photos, "p" + std::to_string(i) + ".jpg", 25);
            builder.file(builder.rootID(), "f" + std::to_string(i), 10);
        }
        notes = builder.file(builder.rootID(), "notes.txt", 300);
        host.setVisual(builder.tree());
        pane.resize(900, 600);
        // The scene is built here because the helpers below read it from the cache, and many tests
        // do so before anything is painted.
        pane.ensureScene();
    }

    // Dereferences the cached scene unchecked, so one must have been built; the reference belongs
    // to that scene and should not be kept across a rebuild.
    const std::vector<MindMapScene::Item>& items() const { return pane.cache().cached->items(); }
    std::size_t indexOf(std::int64_t id) const {
        for (std::size_t i = 0; i < items().size(); ++i)
            if (items()[i].file && items()[i].file->id == id)
                return i;
        // A missing identifier fails the test but does not stop it; the caller goes on with index
        // 0, the centre.
        ADD_FAILURE() << "no item " << id;
        return 0;
    }
    // A folded node is recognised by having no file behind it.
    std::vector<std::size_t> folded() const {
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < items().size(); ++i)
            if (!items()[i].file)
                indices.push_back(i);
        return indices;
    }
    // Node positions are relative to the canvas, while mouse events need pane coordinates, hence
    // the added corner.
    QPointF pointOf(std::size_t index) const {
        const auto& position = items()[index].node.position;
        return pane.canvasRect().topLeft() + QPointF(position.x, position.y);
    }
    void send(QEvent::Type type, QPointF point) { pointer.send(type, point); }
    void click(QPointF point) {
        pointer.click(point);
        // A single click is held back by the pane; delivering it at once spares the test a wait.
        pane.deliverPendingClick();
    }
    void doubleClick(QPointF point) {
        pointer.doubleClick(point);
        // The action of a double click is queued, so the event loop must run before the host sees
        // it.
        QCoreApplication::processEvents();
    }
    // Painting into a throwaway image runs the paint code without a window; the label and
    // build-count tests need it before they read their results.
    void render() {
        QImage image(pane.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        pane.render(&image);
    }

    // Declaration order matters: the pane is constructed with the host and the pointer refers to
    // the pane, so each must be built after, and destroyed before, what it uses.
    test::EnglishTexts english;
    FakePaneHost host;
    MindMapCanvas pane{host};
    test::PanePointer pointer{pane};
    std::int64_t photos = 0, notes = 0;
};

TEST_F(MindMapFixture, TheCentreAndFoldedNodesClearTheSelection) {
    ASSERT_EQ(folded().size(), 2u);
    for (const std::size_t index : {std::size_t{0}, folded()[0], folded()[1]}) {
        // Selecting the notes again each round makes sure that an empty selection comes from this
        // click.
        host.setSelection({notes});
        click(pointOf(index));
        EXPECT_TRUE(host.selection().empty()) << index;
    }
    click(pointOf(indexOf(notes)));
    EXPECT_EQ(host.selection(), std::set<std::int64_t>{notes});
}

TEST_F(MindMapFixture, ADoubleClickOnTheCentreGoesUpAndOnAFoldedNodeDoesNothing) {
    // The host's records add up over the test, so the gestures that must do nothing come first,
    // while the list is empty and the count 0.
    for (const std::size_t index : folded())
        doubleClick(pointOf(index));
    doubleClick(pane.canvasRect().topLeft() + QPointF(2, 2));
    EXPECT_TRUE(host.activated.empty());
    EXPECT_EQ(host.wentUp, 0);
    doubleClick(pointOf(0));
    EXPECT_EQ(host.wentUp, 1);
    EXPECT_TRUE(host.activated.empty());
    doubleClick(pointOf(indexOf(photos)));
    EXPECT_EQ(host.activated, std::vector<std::int64_t>{photos});
    EXPECT_EQ(host.wentUp, 1);
}

TEST_F(MindMapFixture, HoveringAFoldedNodeDescribesItWithoutANode) {
    for (const std::size_t index : folded()) {
        send(QEvent::MouseMove, pointOf(index));
        ASSERT_EQ(pane.hoveredIndex(), index);
        const auto item = pane.itemAt(index);
        ASSERT_TRUE(item);
        // With no file to name, a folded node reports the identifier -1; its text comes from the
        // scene item's title.
        EXPECT_EQ(item->id, -1);
        EXPECT_FALSE(item->node);
        EXPECT_EQ(pane.statusLine()->texts().value(0), items()[index].title);
    }
    send(QEvent::MouseMove, pointOf(0));
    EXPECT_EQ(pane.statusLine()->texts().value(0), QStringLiteral("/data"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&pane, &leave);
    EXPECT_EQ(pane.statusLine()->texts(),
              QStringList{QStringLiteral("Click to select, double-click to open.")});
}

TEST_F(MindMapFixture, SpaceIsNotAKeyOfTheMindMap) {
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&pane, &space);
    // A key event starts out accepted, so false means that the pane passed it on. The event loop
    // then runs in case a quick look had been queued.
    EXPECT_FALSE(space.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.quickLooks, 0);
}

TEST_F(MindMapFixture, RecolouringBuildsNoScene) {
    // The first painting settles the scene, so the count taken next is a fair baseline.
    render();
    const int builds = pane.builds();
    for (ColorBy by : {ColorBy::type, ColorBy::age, ColorBy::folder}) {
        pane.setColorBy(by);
        render();
    }
    EXPECT_EQ(pane.builds(), builds);
    // A single point more in height calls for a new scene, and exactly one.
    pane.resize(900, 601);
    render();
    EXPECT_EQ(pane.builds(), builds + 1);
}

TEST_F(MindMapFixture, LabelsNameTheTitleAndSizeTheCentreFirst) {
    render();
    ASSERT_FALSE(pane.labels().empty());
    EXPECT_EQ(pane.labels().front().index, 0u) << "the folder shown";
    EXPECT_EQ(MindMapCanvas::labelTitle(items()[0]), QStringLiteral("data")) << "by its last component";
    for (const auto& label : pane.labels()) {
        const QString title = MindMapCanvas::labelTitle(items()[label.index]);
        // A label is either the name alone, as on a hemmed-in disc, or the name followed by its
        // size.
        EXPECT_TRUE(label.text == title || label.text.startsWith(title + QStringLiteral(" · ")))
            << label.text.toStdString();
        // Label rectangles are in canvas coordinates, so the bounds start at 0, 0 and not at the
        // canvas's corner in the pane.
        EXPECT_TRUE(QRectF(QPointF(), pane.canvasRect().size()).contains(label.rect))
            << label.text.toStdString();
    }
    const auto notesLabel = std::find_if(pane.labels().begin(), pane.labels().end(),
                                         [&](const auto& label) { return label.index == indexOf(notes); });
    ASSERT_NE(notesLabel, pane.labels().end());
    EXPECT_EQ(notesLabel->text, QStringLiteral("notes.txt · 300 bytes"));
}

TEST_F(MindMapFixture, TheAccessibilityTreeIsTheFirstRing) {
    pane.show();
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(&pane);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->text(QAccessible::Name), QStringLiteral("Mind map of /data"));
    // Children must match the first-ring items in number and order, folded ones included since
    // nothing filters them out.
    std::vector<std::size_t> ring;
    for (std::size_t i = 0; i < items().size(); ++i)
        if (items()[i].node.depth == 1)
            ring.push_back(i);
    ASSERT_EQ(container->childCount(), static_cast<int>(ring.size()));
    for (int i = 0; i < container->childCount(); ++i) {
        QAccessibleInterface* child = container->child(i);
        EXPECT_EQ(child->role(), QAccessible::Button);
        EXPECT_TRUE(child->text(QAccessible::Name)
                        .startsWith(items()[ring[static_cast<std::size_t>(i)]].title + QStringLiteral(", ")));
    }
    // Photos, the largest child, comes first. Pressing it opens the folder as a double click
    // would, again through the event queue.
    container->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.activated, std::vector<std::int64_t>{photos});
}

TEST(MindMapPaneFrame, CarriesTheIdentifierAndStartsByFolder) {
    FakePaneHost host;
    MindMapPane pane(host);
    EXPECT_EQ(pane.objectName(), QStringLiteral("explorer.mindMap"));
    // Focus given to the frame goes on to the canvas, which handles the keys.
    EXPECT_EQ(pane.focusProxy(), pane.mindMap());
    EXPECT_EQ(pane.colorBy(), ColorBy::folder);
}

} // namespace
} // namespace brevanto
