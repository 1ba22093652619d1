/*
 * Drives the bubbles canvas with made-up pointer, key and accessibility input and reads the
 * outcome from a fake host that records selections, activations and Quick Look requests. The
 * fixture builds one fixed tree, gives it to the host and lays out the scene before each test, so
 * bubbles can be addressed by node id or by place in the list. Timing matters: a single click is
 * held back until it is delivered by hand, activation waits for the event loop, and labels are
 * read after a paint. Two tests without the fixture cover the smallest labelled circle and the
 * pane that joins the canvas to its colour picker.
 */
#include "Explorer/ExplorerFormatting.h"
#include "FakePaneHost.h"
#include "PanePointer.h"
#include "Pictures.h"
#include "VisualTreeBuilder.h"
#include "Visualization/BubblesPane.h"
#include "Visualization/ColorByPicker.h"
#include "Visualization/PaneRules.h"
#include "Visualization/VisualStatusLine.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::FakePaneHost;
using test::PanePointer;

// /data (2000): Photos (600: a.jpg 300, b.jpg 200, Trips 100: x.jpg 100), notes.txt 300,
// Logs (200: 90 files of 2 bytes), and 90 files of 1 byte: more than a parent shows, so
// the root and Logs each fold their smallest children into one bubble.
struct BubblesFixture : ::testing::Test {
    // Sizes are stated and not added up: the root's listed children come to 600 + 300 + 200 + 90 =
    // 1190, but its own size is 2000, and shares are taken of 2000.
    BubblesFixture() {
        VisualTreeBuilder builder("/data", 2000);
        photos = builder.folder(builder.rootID(), "Photos", 600);
        a = builder.file(photos, "a.jpg", 300);
        builder.file(photos, "b.jpg", 200);
        trips = builder.folder(photos, "Trips", 100);
        builder.file(trips, "x.jpg", 100);
        notes = builder.file(builder.rootID(), "notes.txt", 300);
        const std::int64_t logs = builder.folder(builder.rootID(), "Logs", 200);
        for (int i = 0; i < 90; ++i) {
            builder.file(logs, "log" + std::to_string(i), 2);
            builder.file(builder.rootID(), "tiny" + std::to_string(i), 1);
        }
        // The tree and the size must both be set before ensureScene(), which needs them to lay out
        // the circles the helpers below read.
        host.setVisual(builder.tree());
        pane.resize(900, 600);
        pane.ensureScene();
    }

    // Reads the cache without a check, so the scene must have been built. The constructor takes
    // care of that.
    const std::vector<BubbleScene::Bubble>& bubbles() const { return pane.cache().cached->bubbles(); }
    // A missing id is recorded as a failure, and 0 is returned so that the calling test can run on
    // with an index that exists.
    std::size_t indexOf(std::int64_t id) const {
        for (std::size_t i = 0; i < bubbles().size(); ++i)
            if (bubbles()[i].node && bubbles()[i].node->id == id)
                return i;
        ADD_FAILURE() << "no bubble " << id;
        return 0;
    }
    // Collects the places of bubbles without a node, in ascending order. Tests rely on it: the
    // first is the one inside Logs, the second the one of the root.
    std::vector<std::size_t> folded() const {
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < bubbles().size(); ++i)
            if (!bubbles()[i].node)
                indices.push_back(i);
        return indices;
    }
    /// A point of the bubble at `index` that no bubble inside it covers, in pane coordinates.
    QPointF pointOf(std::size_t index) const {
        const auto& circle = bubbles()[index].circle;
        const QPointF origin = pane.canvasRect().topLeft();
        // The centre is tried first and is enough for a leaf. In a folder it may be covered by a
        // child, so points near the rim follow, at 0.9 and 0.97 of the radius, above, below, left
        // and right.
        for (double share : {0.0, 0.9, -0.9, 0.97, -0.97})
            for (bool across : {false, true}) {
                const QPointF point(circle.center.x + (across ? share * circle.radius : 0),
                                    circle.center.y + (across ? 0 : share * circle.radius));
                // hitIndex() takes canvas coordinates, while the pointer helpers take pane
                // coordinates, so the origin is added only to the result.
                if (pane.hitIndex(point) == index)
                    return origin + point;
            }
        ADD_FAILURE() << "no free point in bubble " << index;
        return {};
    }
    // Painting also records the labels, so a test may call this for that effect and drop the
    // image.
    QImage render() {
        QImage image(pane.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        pane.render(&image);
        return image;
    }

    // The order of these members matters: the canvas refers to the host and the pointer to the
    // canvas, so each comes after what it uses and is destroyed before it.
    test::EnglishTexts english;
    FakePaneHost host;
    BubblesCanvas pane{host};
    PanePointer pointer{pane};
    std::int64_t photos = 0, a = 0, trips = 0, notes = 0;
};

TEST_F(BubblesFixture, TheSceneHoldsTwoFoldedBubbles) {
    // Both folds come from the number of children: Logs has 90 files and the root 90 small ones
    // beside its larger children. The fold inside Logs comes first in the list although it is
    // deeper.
    ASSERT_EQ(folded().size(), 2u);
    EXPECT_EQ(bubbles()[folded()[0]].circle.depth, 2);
    EXPECT_EQ(bubbles()[folded()[1]].circle.depth, 1);
}

TEST_F(BubblesFixture, FoldedBubblesAndGapsClearTheSelectionAndDoNothingOnADoubleClick) {
    const QPointF gap = pane.canvasRect().topLeft() + QPointF(1, 1);
    ASSERT_FALSE(pane.hitIndex(QPointF(1, 1)));
    for (QPointF point : {pointOf(folded()[0]), pointOf(folded()[1]), gap}) {
        // The selection is filled again for each point, or the second and third clicks would find
        // it already empty and prove nothing.
        host.setSelection({notes});
        pointer.click(point);
        // A click waits in case a second one turns it into a double-click. Delivering it by hand
        // spares the test that wait.
        pane.deliverPendingClick();
        EXPECT_TRUE(host.selection().empty());
        pointer.doubleClick(point);
        // Activation is queued, so the event loop has to run before an empty list means that
        // nothing was opened.
        QCoreApplication::processEvents();
        EXPECT_TRUE(host.activated.empty());
        EXPECT_EQ(host.wentUp, 0);
    }
}

TEST_F(BubblesFixture, AClickSelectsAndADoubleClickOpensWithoutSelecting) {
    pointer.click(pointOf(indexOf(a)));
    pane.deliverPendingClick();
    EXPECT_EQ(host.selection(), std::set<std::int64_t>{a});
    // Counting the writes catches more than comparing the selection would, since writing the same
    // value again would go unnoticed.
    const int writes = host.selectionWrites;
    pointer.doubleClick(pointOf(indexOf(trips)));
    EXPECT_TRUE(host.activated.empty()) << "queued, not called in the gesture";
    QCoreApplication::processEvents();
    EXPECT_EQ(host.activated, std::vector<std::int64_t>{trips});
    EXPECT_EQ(host.selectionWrites, writes);
}

TEST_F(BubblesFixture, HoverFollowsTheIndexSoEachFoldedBubbleIsDescribed) {
    // Both folded bubbles have the id -1, so an id could not tell them apart. Hover has to be kept
    // as an index for each to show its own title, size and colour.
    for (const std::size_t index : folded()) {
        pointer.move(pointOf(index));
        ASSERT_EQ(pane.hoveredIndex(), index);
        const BubbleScene::Bubble& bubble = bubbles()[index];
        EXPECT_EQ(pane.statusLine()->texts().value(0), bubble.title);
        const auto item = pane.itemAt(index);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->id, -1);
        EXPECT_FALSE(item->node);
        EXPECT_EQ(item->bytes, bubble.circle.weight);
        EXPECT_EQ(item->colorIndex, bubble.topIndex);
    }
    // The share is taken of the root's stated size: 300 / 2000 = 15.0%.
    pointer.move(pointOf(indexOf(notes)));
    EXPECT_EQ(
        pane.statusLine()->texts(),
        (QStringList{QStringLiteral("notes.txt"), QStringLiteral("300 bytes"), QStringLiteral("15.0%")}));
    pointer.leave();
    EXPECT_FALSE(pane.hoveredIndex());
    EXPECT_EQ(pane.statusLine()->texts(),
              QStringList{QStringLiteral("Click to select, double-click to open.")});
}

TEST_F(BubblesFixture, LabelsFollowTheLevelAndChildren) {
    render();
    // Keyed by the bubble's index, so a test can ask for a label by bubble. The paint above must
    // come first, because it fills the list being copied.
    std::map<std::size_t, BubblesCanvas::Label> labels;
    for (const auto& label : pane.labels())
        labels.emplace(label.index, label);
    // A first-level folder with children: its title alone, near its top.
    const std::size_t photosIndex = indexOf(photos);
    ASSERT_TRUE(labels.contains(photosIndex));
    EXPECT_EQ(labels.at(photosIndex).text, QStringLiteral("Photos"));
    const auto& circle = bubbles()[photosIndex].circle;
    // The label's top edge is 6 points below the top of the circle.
    EXPECT_DOUBLE_EQ(labels.at(photosIndex).rect.top(), circle.center.y - circle.radius + 6);
    // A folder deeper down with children: none, however large.
    ASSERT_GT(2 * bubbles()[indexOf(trips)].circle.radius, 56);
    EXPECT_FALSE(labels.contains(indexOf(trips)));
    // A file: title and size at its centre.
    const std::size_t notesIndex = indexOf(notes);
    ASSERT_TRUE(labels.contains(notesIndex));
    EXPECT_EQ(labels.at(notesIndex).text, QStringLiteral("notes.txt\n300 bytes"));
    EXPECT_NEAR(labels.at(notesIndex).rect.center().y(), bubbles()[notesIndex].circle.center.y, 1e-9);
    for (const auto& [index, label] : labels) {
        const auto& around = bubbles()[index].circle;
        // A label may take up to 0.8 of the diameter, so a circle 100 points wide allows 80 points
        // of text.
        EXPECT_LE(label.rect.width(), 0.8 * 2 * around.radius) << label.text.toStdString();
        EXPECT_GT(2 * around.radius, 56);
    }
}

TEST_F(BubblesFixture, RecolouringPaintsAnewWithoutBuildingTheScene) {
    // The scene must be built once and kept: the count is compared again after three paints in
    // three colour modes.
    const int builds = pane.builds();
    const std::size_t index = indexOf(a);
    const auto& circle = bubbles()[index].circle;
    // Below the label, inside a.jpg.
    const QPoint probe =
        (pane.canvasRect().topLeft() + QPointF(circle.center.x, circle.center.y + 0.7 * circle.radius))
            .toPoint();
    const QColor byFolder = render().pixelColor(probe);
    pane.setColorBy(ColorBy::type);
    EXPECT_EQ(pane.colorBy(), ColorBy::type);
    const QColor byType = render().pixelColor(probe);
    EXPECT_NE(byFolder, byType) << "a.jpg lies in the first folder (series 0) and is an image (series 2)";
    pane.setColorBy(ColorBy::age);
    render();
    EXPECT_EQ(pane.builds(), builds);
}

TEST_F(BubblesFixture, TheAccessibilityTreeIsTheFirstLevelBubbles) {
    pane.show();
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(&pane);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->text(QAccessible::Name), QStringLiteral("Bubbles of /data"));
    // The root's folded bubble is at depth 1 too, so it belongs among the accessible children. The
    // list keeps the scene's order, which the children must share, as child i is compared with
    // entry i.
    std::vector<std::size_t> depthOne;
    for (std::size_t i = 0; i < bubbles().size(); ++i)
        if (bubbles()[i].circle.depth == 1)
            depthOne.push_back(i);
    ASSERT_EQ(container->childCount(), static_cast<int>(depthOne.size()));
    for (int i = 0; i < container->childCount(); ++i) {
        const auto& bubble = bubbles()[depthOne[static_cast<std::size_t>(i)]];
        QAccessibleInterface* child = container->child(i);
        EXPECT_EQ(child->role(), QAccessible::Button);
        EXPECT_EQ(child->rect().size(),
                  QSize(qRound(2 * bubble.circle.radius), qRound(2 * bubble.circle.radius)));
        // Title and size, never the share of the folder.
        EXPECT_EQ(child->text(QAccessible::Name),
                  bubble.title + QStringLiteral(", ") +
                      ExplorerFormatting::bytes(bubble.circle.weight, host.unitStyle()));
        EXPECT_EQ(container->indexOfChild(child), i);
    }
    EXPECT_EQ(container->child(0)->text(QAccessible::Name), QStringLiteral("Photos, 600 bytes"));
    QAccessibleActionInterface* action = container->child(0)->actionInterface();
    ASSERT_NE(action, nullptr);
    // Pressing through accessibility takes the same queued way as a double-click, so the host sees
    // it only after the event loop has run.
    action->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.activated, std::vector<std::int64_t>{photos});
}

TEST_F(BubblesFixture, SpaceTogglesQuickLook) {
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&pane, &space);
    // The key is accepted at once, while the Quick Look request reaches the host later, through
    // the event loop.
    EXPECT_TRUE(space.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.quickLooks, 1);
}

// One leaf filling the canvas: the scene insets it by 4 points and pads it by 3, so a
// square canvas of side s holds a circle (s − 8) / 2 − 3 in radius.
TEST(BubbleLabels, ALeafOf56PointsHasNoLabelAndOneJustWiderHas) {
    test::EnglishTexts english;
    struct Case {
        double side;
        double diameter;
        bool labelled;
    };
    // Side 70 gives (70 - 8) / 2 - 3 = 28, a diameter of exactly 56, which is not enough. Side 71
    // gives 28.5 and so 57, which is. The limit itself is excluded.
    for (const Case& c : {Case{70, 56, false}, Case{71, 57, true}}) {
        VisualTreeBuilder builder("/data", 9);
        builder.file(builder.rootID(), "a", 9);
        FakePaneHost host;
        host.setVisual(builder.tree());
        BubblesCanvas pane(host);
        // The pane is larger than its canvas by 12 points each way and by the status line's height
        // below. For side 70 the width is 82, and the size check further down confirms the sum
        // before the circle is measured.
        const int status = pane.statusLine()->sizeHint().height();
        pane.resize(static_cast<int>(c.side) + 12, static_cast<int>(c.side) + 12 + status);
        pane.ensureScene();
        ASSERT_EQ(pane.canvasRect().size(), QSizeF(c.side, c.side));
        const auto& bubbles = pane.cache().cached->bubbles();
        ASSERT_EQ(bubbles.size(), 1u);
        EXPECT_DOUBLE_EQ(2 * bubbles[0].circle.radius, c.diameter);
        EXPECT_EQ(BubblesCanvas::labelled(bubbles[0]), c.labelled);
        QImage image(pane.size(), QImage::Format_ARGB32_Premultiplied);
        pane.render(&image);
        // The rule was asked directly above; this checks that painting follows it.
        EXPECT_EQ(pane.labels().size(), c.labelled ? 1u : 0u) << c.side;
    }
}

TEST(BubblesPaneFrame, TheBarAboveTheCanvasCarriesTheIdentifierAndTheFocus) {
    FakePaneHost host;
    BubblesPane pane(host);
    EXPECT_EQ(pane.objectName(), QStringLiteral("explorer.bubbles"));
    EXPECT_EQ(pane.focusProxy(), pane.bubbles());
    EXPECT_EQ(pane.colorBy(), ColorBy::folder);
    // The value has to travel both ways: setting it on the pane reaches canvas and picker, and a
    // click in the picker reaches the canvas.
    pane.setColorBy(ColorBy::age);
    EXPECT_EQ(pane.bubbles()->colorBy(), ColorBy::age);
    EXPECT_EQ(pane.picker()->selection(), ColorBy::age);
    pane.picker()->segment(ColorBy::type)->click();
    EXPECT_EQ(pane.bubbles()->colorBy(), ColorBy::type);
    pane.resize(900, 600);
    pane.show();
    QCoreApplication::processEvents();
    // The host was given no tree, so the canvas shows its progress bar in place of a scene.
    EXPECT_TRUE(pane.bubbles()->progress()->isVisible()) << "no tree yet";
    EXPECT_GE(pane.bubbles()->geometry().top(), pane.bar()->geometry().bottom());
}

} // namespace
} // namespace brevanto
