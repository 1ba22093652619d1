// The painted panes in the explorer view's Treemap and Sunburst modes, over the explorer
// model of the small fake scan, pictured light and dark.

#include "Design/EmptyState.h"
#include "Explorer/ExplorerView.h"
#include "ExplorerViewFixture.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"
#include "Visualization/FolderCardsPane.h"
#include "Visualization/SunburstPane.h"
#include "Visualization/TreemapPane.h"
#include "Visualization/VisualizationPanes.h"

#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

class PanesTest : public FakeIndexViews {
protected:
    // Switching mode may start a load, so this polls the model until it is idle and then settles
    // once more to let the view swap and paint its content. Pointers taken from the view's content
    // before the call should not be used after it.
    void setMode(Mode mode) {
        explorer->setMode(mode);
        settleUntil([&] { return !explorer->isLoading(); });
        settle();
    }

    EnglishTexts english;
};

TEST_F(PanesTest, EachPaneModeShowsItsPaneOverTheExplorer) {
    openScan();
    // The last argument makes the panes. Without it the view shows an empty state for these modes,
    // as the next test checks.
    ExplorerView view(*app, nullptr, nullptr, &VisualizationPanes::make);
    view.resize(1100, 700);
    view.show();
    settle();

    setMode(Mode::treemap);
    auto* treemap = qobject_cast<TreemapPane*>(view.content());
    ASSERT_NE(treemap, nullptr);
    EXPECT_EQ(treemap->objectName(), QStringLiteral("explorer.treemap"));
    ASSERT_TRUE(explorer->visual());
    // The tiles are worked out for painting and kept in this cache, so it must be filled before
    // the test may read a tile from it.
    ASSERT_TRUE(treemap->cache().cached);
    EXPECT_EQ(treemap->accessibleName(), QStringLiteral("Treemap of /data"));

    // A single click lands on the explorer's selection.
    const TreemapTileShape& first = treemap->cache().cached->front();
    // Tile rectangles count from the canvas corner and mouse events from the widget's, so the
    // canvas offset is added here and taken off again for the hit test. A tile at 0, 0 of 100 by
    // 60 on a canvas at 10, 20 has its centre at 60, 50.
    const QPointF centre = treemap->canvasRect().topLeft() +
                           QPointF(first.rect.x + first.rect.width / 2, first.rect.y + first.rect.height / 2);
    // The pane's own hit test says which tile is at that point, since a nested tile may lie over
    // the centre of the first one.
    const TreemapTileShape* hit =
        TreemapPane::hit(*treemap->cache().cached, centre - treemap->canvasRect().topLeft());
    ASSERT_TRUE(hit && hit->item.node);
    // Copied before the click, because a new selection may rebuild the cache and leave both tile
    // pointers dangling.
    const int64_t expected = hit->item.node->id;
    QMouseEvent press(QEvent::MouseButtonPress, centre, treemap->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // On release the left button is the one that changed but is no longer held, hence no button in
    // the second place.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, treemap->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(treemap, &press);
    QApplication::sendEvent(treemap, &release);
    // The pane holds a single click back in case a double click follows; this delivers it now, so
    // the test need not wait.
    treemap->deliverPendingClick();
    EXPECT_EQ(explorer->selection(), std::set<int64_t>{expected});

    setMode(Mode::sunburst);
    auto* sunburst = qobject_cast<SunburstPane*>(view.content());
    ASSERT_NE(sunburst, nullptr);
    EXPECT_EQ(sunburst->objectName(), QStringLiteral("explorer.sunburst"));
    ASSERT_TRUE(sunburst->cache().cached);
    EXPECT_FALSE(sunburst->cache().cached->arcs().empty());

    // The cards show the explorer's rows, largest first.
    setMode(Mode::cards);
    auto* cards = qobject_cast<FolderCardsPane*>(view.content());
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->objectName(), QStringLiteral("explorer.cards"));
    ASSERT_FALSE(explorer->rows().empty());
    // Equal counts, on top of rows that are not empty, make both calls to front below valid.
    ASSERT_EQ(cards->cards().size(), explorer->rows().size());
    EXPECT_EQ(cards->cards().front().node.id, explorer->rows().front().id);

    // Every other pane mode shows its pane under its identifier.
    const std::pair<Mode, const char*> named[] = {{Mode::bubbles, "explorer.bubbles"},
                                                  {Mode::mindMap, "explorer.mindMap"},
                                                  {Mode::topSizes, "explorer.topSizes"},
                                                  {Mode::ageMap, "explorer.ageMap"}};
    for (const auto& [mode, identifier] : named) {
        setMode(mode);
        EXPECT_EQ(view.content()->objectName(), QLatin1String(identifier));
        // The identifier alone proves little, as the empty state's content carries the same one;
        // no empty state inside shows that it is the real pane.
        EXPECT_EQ(view.content()->findChild<EmptyState*>(), nullptr) << identifier;
    }
}

TEST_F(PanesTest, AViewWithoutAPaneMakerSaysWhatTheModeWouldShow) {
    openScan();
    ExplorerView view(*app);
    view.resize(1100, 700);
    view.show();
    settle();
    setMode(Mode::bubbles);
    EXPECT_EQ(view.content()->objectName(), QStringLiteral("explorer.bubbles"));
    EXPECT_NE(view.content()->findChild<EmptyState*>(), nullptr);
}

TEST_F(PanesTest, Pictures) {
    openScan();
    for (bool dark : {false, true}) {
        // Made anew in each round, so the dark setting ends with its round and does not reach the
        // next.
        DesktopScope desktopScope;
        if (dark)
            desktopScope.dark();
        for (Mode mode : {Mode::treemap, Mode::sunburst}) {
            setMode(mode);
            // Made without a parent, so the test owns the pane and deletes it at the end of the
            // round.
            QWidget* pane = VisualizationPanes::make(*app, *explorer, mode, nullptr);
            ASSERT_NE(pane, nullptr);
            pane->resize(900, 600);
            const QString name = QStringLiteral("%1-%2").arg(mode == Mode::treemap ? "treemap" : "sunburst",
                                                             dark ? "dark" : "light");
            const QImage picture = Pictures::grab(*pane, name);
            // A QImage measures device pixels: at a ratio of 2 the 900 by 600 pane gives 1800 by
            // 1200.
            EXPECT_EQ(picture.size(), QSize(900, 600) * picture.devicePixelRatio());
            delete pane;
        }
    }
}

} // namespace
} // namespace brevanto::test
