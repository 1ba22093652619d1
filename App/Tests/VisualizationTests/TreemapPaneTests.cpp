/*
 * Drives the treemap pane with made-up mouse, key and context-menu events and reads the outcome
 * from a test host that records selections, activations and menus. The fixture hands the pane one
 * small tree; a test then finds a tile in the pane's cached scene, turns its rectangle into a
 * point of the pane and sends events there. Activations are queued, so processEvents() has to run
 * before `host.activated` is read, and a single click takes effect only once deliverPendingClick()
 * is called. Further tests count scene builds and check the status line, the accessibility tree
 * and the painted pixels.
 */
#include "FakeDesktopSettings.h"
#include "PaneFixture.h"
#include "Pictures.h"
#include "VisualTreeBuilder.h"
#include "Visualization/PaneRules.h"
#include "Visualization/TreemapPane.h"
#include "Visualization/VisualStatusLine.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyleHints>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// /data (1000): Photos (600: a.jpg 300, b.jpg 200), notes.txt (300), 100 unlisted.
struct TreemapFixture : test::PaneFixture<TreemapPane> {
    // The tree is complete before show() hands it over. Both folders leave 100 bytes unlisted:
    // 1000 less 600 and 300 at the root, 600 less 300 and 200 in Photos.
    TreemapFixture() {
        VisualTreeBuilder builder("/data", 1000);
        photos = builder.folder(builder.rootID(), "Photos", 600);
        builder.file(photos, "a.jpg", 300);
        builder.file(photos, "b.jpg", 200);
        notes = builder.file(builder.rootID(), "notes.txt", 300);
        show(builder.tree());
    }

    // Tile rectangles are relative to the canvas and events to the pane, so the canvas's corner is
    // added. The scene must have been built already. An unknown id fails the test but returns (0,
    // 0) and lets it run on.
    QPointF centreOf(std::int64_t id) const {
        for (const TreemapTileShape& tile : *pane.cache().cached)
            if (tile.item.id == id)
                return pane.canvasRect().topLeft() +
                       QPointF(tile.rect.x + tile.rect.width / 2, tile.rect.y + tile.rect.height / 2);
        ADD_FAILURE() << "no tile " << id;
        return {};
    }
    // Takes the first tile without a node, whichever level it is on; what counts is that it stands
    // for no single item that could be selected or opened.
    QPointF otherItems() const {
        for (const TreemapTileShape& tile : *pane.cache().cached)
            if (!tile.item.node)
                return pane.canvasRect().topLeft() +
                       QPointF(tile.rect.x + tile.rect.width / 2, tile.rect.y + tile.rect.height / 2);
        ADD_FAILURE() << "no tile without a node";
        return {};
    }

    std::int64_t photos = 0;
    std::int64_t notes = 0;
};

TEST_F(TreemapFixture, ADoubleClickActivatesOnceAndLeavesTheSelection) {
    host.setSelection({photos});
    // Counted after the selection above is set, so only writes made by the gesture would show.
    const int writes = host.selectionWrites;
    doubleClick(centreOf(notes));
    // A click left pending would select notes.txt later, after the double click had opened it.
    EXPECT_FALSE(pane.clickPending());
    EXPECT_TRUE(host.activated.empty()) << "queued, not called in the gesture";
    QCoreApplication::processEvents();
    EXPECT_EQ(host.activated, std::vector<std::int64_t>{notes});
    EXPECT_EQ(host.selectionWrites, writes);
    EXPECT_EQ(host.selection(), std::set<std::int64_t>{photos});
}

TEST_F(TreemapFixture, ASingleClickSelectsOnlyAfterTheDoubleClickInterval) {
    click(centreOf(notes));
    EXPECT_TRUE(host.selection().empty());
    ASSERT_TRUE(pane.clickPending());
    EXPECT_EQ(pane.clickInterval(), QApplication::styleHints()->mouseDoubleClickInterval());
    // Does by hand what the end of the interval would do, so the test needn't wait for it.
    pane.deliverPendingClick();
    EXPECT_EQ(host.selection(), std::set<std::int64_t>{notes});
    EXPECT_TRUE(host.activated.empty());
}

TEST_F(TreemapFixture, OtherItemsAndGapsEmptyTheSelection) {
    // The canvas starts 6 points in from the pane's edge, so (2, 2) lies outside it and hits no
    // tile. The selection is set again for each point because the one before has emptied it.
    for (QPointF point : {otherItems(), QPointF(2, 2)}) {
        host.setSelection({notes});
        click(point);
        pane.deliverPendingClick();
        EXPECT_TRUE(host.selection().empty());
    }
    doubleClick(otherItems());
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.activated.empty());
}

TEST_F(TreemapFixture, ASecondaryClickOffersTheSelectionUnchanged) {
    host.setSelection({photos});
    // The pointer is over notes.txt while Photos is selected. The menu is asked for with Photos,
    // so the tile under the pointer neither joins nor replaces the selection.
    const QPoint at = centreOf(notes).toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane.mapToGlobal(at));
    QApplication::sendEvent(&pane, &event);
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0], std::vector<std::int64_t>{photos});
    EXPECT_EQ(host.selection(), std::set<std::int64_t>{photos});
    ASSERT_NE(pane.lastMenu(), nullptr);
    pane.lastMenu()->close();
}

TEST_F(TreemapFixture, SpaceIsAcceptedAndTogglesQuickLook) {
    EXPECT_EQ(pane.focusPolicy(), Qt::StrongFocus);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&pane, &space);
    EXPECT_TRUE(space.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.quickLooks, 1);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&pane, &other);
    // Qt creates an event as accepted, so false here shows that the pane turned the key down,
    // which leaves it to the parent widgets.
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(TreemapFixture, TheSceneIsBuiltOnlyWhenItsKeyChanges) {
    const int builds = pane.builds();
    const QString key = *pane.cache().key;
    EXPECT_TRUE(key.startsWith(QStringLiteral("1|1|2|allocated|true|"))) << key.toStdString();
    // The canvas is the pane less 6 points each side and the status line; move it by less
    // than a point, then across one.
    pane.ensureScene();
    EXPECT_EQ(pane.builds(), builds);
    // A copy, so the metric changed further down reaches the pane only through setVisual().
    auto tree = *host.visual();
    host.setVisual(tree);
    EXPECT_EQ(pane.builds(), builds) << "the same key keeps the tiles";
    // One point wider than the 900 it had, which moves the canvas to another whole width and so
    // changes the key.
    pane.resize(901, 600);
    pane.ensureScene();
    EXPECT_EQ(pane.builds(), builds + 1);
    tree.metric = SizeMetric::logical;
    host.setVisual(tree);
    // The size is the same as before; the metric alone makes the new key, and setVisual() builds
    // the scene without a call of ensureScene().
    EXPECT_EQ(pane.builds(), builds + 2);
}

TEST_F(TreemapFixture, HoverDescribesTheTileAndLeavingShowsTheHint) {
    hover(centreOf(notes));
    EXPECT_EQ(pane.hovered(), notes);
    // The share is of the whole tree: 300 of 1000 bytes is 30.0%, and not a share of the listed
    // 900.
    EXPECT_EQ(
        pane.statusLine()->texts(),
        (QStringList{QStringLiteral("notes.txt"), QStringLiteral("300 bytes"), QStringLiteral("30.0%")}));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&pane, &leave);
    EXPECT_FALSE(pane.hovered());
    EXPECT_EQ(pane.statusLine()->texts(),
              QStringList{QStringLiteral("Click to select, double-click to open.")});
}

TEST_F(TreemapFixture, OnlyTheProgressShowsWithoutATree) {
    // A child widget counts as visible only when its parents are shown too, so without this the
    // checks for true could not pass.
    pane.show();
    EXPECT_FALSE(pane.progress()->isVisible());
    EXPECT_TRUE(pane.statusLine()->isVisible());
    host.setVisual(std::nullopt);
    EXPECT_TRUE(pane.progress()->isVisible());
    EXPECT_FALSE(pane.statusLine()->isVisible());
}

TEST_F(TreemapFixture, AccessibleItemsAreTheFirstLevelTiles) {
    const auto items = pane.accessibleItems();
    std::vector<std::int64_t> depthOne;
    for (const TreemapTileShape& tile : *pane.cache().cached)
        if (tile.item.depth == 1)
            depthOne.push_back(tile.item.id);
    // Nested tiles such as a.jpg are left out, and the order is that of the scene, so index i
    // means the same tile in both lists.
    ASSERT_EQ(items.size(), depthOne.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].item.id, depthOne[i]);
        EXPECT_TRUE(pane.rect().contains(items[i].rect.toRect()));
    }
    EXPECT_EQ(pane.accessibleName(), QStringLiteral("Treemap of /data"));
    pane.activateItem(items[0].item);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.activated, std::vector<std::int64_t>{photos});
}

// In the light appearance, whose fills are pale, a tile inside a folder's tile stands out
// from it by its border.
TEST_F(TreemapFixture, NestedTilesKeepAVisibleBorderInTheLightAppearance) {
    test::DesktopScope desktop;
    desktop.light();
    const QImage image = test::Pictures::grab(pane, QStringLiteral("treemap-borders-light"));
    int nested = 0;
    for (const TreemapTileShape& tile : *pane.cache().cached) {
        if (tile.item.depth != 2)
            continue;
        ++nested;
        const QPointF origin = pane.canvasRect().topLeft();
        // The edge is cut to a whole pixel, so the border is looked for in three: an edge at 100.7
        // gives 100 and a strip from 99 to 101. The fill it is compared with is read 8 pixels
        // inside the tile, clear of the border.
        const int left = static_cast<int>(origin.x() + tile.rect.x);
        const int middle = static_cast<int>(origin.y() + tile.rect.y + tile.rect.height / 2);
        const QColor fill = test::pixel(image, left + 8, middle);
        EXPECT_GE(test::strongestContrast(image, QRect(left - 1, middle, 3, 1), fill), 1.5)
            << tile.item.title.toStdString();
    }
    // Without this the test would pass if no nested tile had been drawn at all.
    EXPECT_GE(nested, 2) << "a.jpg and b.jpg, inside Photos";
}

TEST_F(TreemapFixture, Pictures) {
    host.setSelection({notes});
    hover(centreOf(photos) + QPointF(0, -200));
    const QImage image = test::Pictures::grab(pane, QStringLiteral("treemap-light"));
    // The picture is in device pixels: at a ratio of 2 it is 1800 × 1200.
    EXPECT_EQ(image.size(), QSize(900, 600) * image.devicePixelRatio());
}

} // namespace
} // namespace brevanto

namespace brevanto {
namespace {

TEST_F(TreemapFixture, TheAccessibilityTreeIsTheFirstLevelTiles) {
    pane.show();
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(&pane);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->text(QAccessible::Name), QStringLiteral("Treemap of /data"));
    const auto items = pane.accessibleItems();
    ASSERT_EQ(container->childCount(), static_cast<int>(items.size()));
    for (int i = 0; i < container->childCount(); ++i) {
        QAccessibleInterface* child = container->child(i);
        const auto& item = items[static_cast<std::size_t>(i)];
        EXPECT_EQ(child->role(), QAccessible::Button);
        // Only sizes are compared, since Qt's accessible rectangles are in screen coordinates and
        // the items' are in the pane's.
        EXPECT_EQ(child->rect().size(), item.rect.size().toSize());
        EXPECT_EQ(child->text(QAccessible::Name),
                  PaneRules::accessibilityText(item.item, 1000, ByteUnitStyle::decimal));
        EXPECT_EQ(container->indexOfChild(child), i);
    }
    QAccessibleActionInterface* action = container->child(0)->actionInterface();
    ASSERT_NE(action, nullptr);
    // A press from assistive technology ends in the same queued activation as a double click, so
    // the event loop has to run here too.
    action->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.activated, std::vector<std::int64_t>{photos});
}

} // namespace
} // namespace brevanto
