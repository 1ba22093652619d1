// What a person sees of the table, the columns and the inspector on a real index, light
// and dark: the pictures are grabbed offscreen (kept with BREVANTO_KEEP_PICTURES=1), and
// the colours that carry meaning are read back from them.

#include "Design/EmptyState.h"
#include "Design/Theme.h"
#include "Explorer/ColumnBrowserView.h"
#include "Explorer/ItemInspector.h"
#include "Explorer/NodeTable.h"
#include "Explorer/NodeTableDelegate.h"
#include "Explorer/NodeTableModel.h"
#include "ExplorerViewFixture.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"

#include <QHBoxLayout>
#include <QHeaderView>

namespace brevanto::test {
namespace {

// Draws the table, the column browser and the inspector offscreen over one scanned `ListingTree`
// and reads chosen pixels back from the pictures. Each test drives the shared explorer through
// navigation, search or selection, lets the widgets settle and only then grabs, since an earlier
// grab would show the state before. The table and the inspector are drawn light and dark, and
// their meaningful colours are compared with the theme within a tolerance. The column pictures and
// the search pictures have no pixel check.
class ListingPictures : public RealIndexViews {
protected:
    // Members are constructed before this body runs, so `tree` is complete when its scan is
    // opened.
    ListingPictures() { openScan(tree.scan); }

    // Searches the model's row order linearly. An id that is not listed gives the row count, one
    // past the last valid row, so pass only ids that are on screen.
    int rowOf(NodeTable& table, int64_t id) {
        const auto& ids = table.model().rowIDs();
        return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    }

    ListingTree tree;
};

TEST_F(ListingPictures, TheTableShowsBadgesSharesAndTheFoldersOfSearchResults) {
    for (bool dark : {false, true}) {
        // Each pass has its own scope, declared before the table: the appearance is set while the
        // table is built, and the table is destroyed before the scope ends.
        DesktopScope desktopScope;
        if (dark)
            desktopScope.dark();
        NodeTable table(*app);
        table.setColumnShown(NodeTableModel::items, true);
        table.setColumnShown(NodeTableModel::modified, true);
        table.resize(860, 520);
        table.show();
        explorer->setSelection({tree.backups});
        settle();
        QImage picture = Pictures::grab(table, dark ? "table-root-dark" : "table-root");

        // The share bar of big.mov (42 %) is filled in the accent colour up to 42 % of its width.
        QRect share =
            table.view()->visualRect(table.model().index(rowOf(table, tree.big), NodeTableModel::share));
        // `visualRect` answers in viewport coordinates but the picture covers the whole table,
        // header included, so the point has to be mapped before a pixel is read.
        QPoint origin = table.view()->viewport()->mapTo(&table, share.topLeft());
        double barWidth = share.width() - 2 * NodeTableDelegate::padding;
        int y = origin.y() + share.height() / 2;
        // The samples lie on both sides of the 42 % edge with room for rounding: on a bar 100 wide
        // the fill ends at padding + 42, and the pixels read are at padding + 30 and padding + 55.
        int inside = origin.x() + static_cast<int>(NodeTableDelegate::padding + barWidth * 0.30);
        int beyond = origin.x() + static_cast<int>(NodeTableDelegate::padding + barWidth * 0.55);
        EXPECT_TRUE(near(pixel(picture, inside, y), Theme::accent.resolve(dark), 24)) << dark;
        EXPECT_FALSE(near(pixel(picture, beyond, y), Theme::accent.resolve(dark), 24)) << dark;

        // The "No access" badge of the locked folder is tinted orange.
        QRect name =
            table.view()->visualRect(table.model().index(rowOf(table, tree.locked), NodeTableModel::name));
        const FileNode& locked = table.model().node(rowOf(table, tree.locked));
        // Asking the delegate's own layout for the badge keeps the sample on the badge when its
        // text or font changes its position.
        auto layout = NodeTableDelegate::layoutName(QRectF(name), locked, std::nullopt);
        // Stops the test here if the badge is absent, because `badges[0]` is read next.
        ASSERT_EQ(layout.badges.size(), 1u);
        QPoint badge =
            table.view()->viewport()->mapTo(&table, layout.badges[0].topLeft().toPoint() + QPoint(2, 2));
        // The expected colour is worked out from the picture itself: orange at the badge's opacity
        // over the row background. The sample is 2 inside the badge, so 8 further left is 6
        // outside its edge.
        QColor wash = blend(PlatformColor::orange.resolve(dark), NodeTableDelegate::badgeOpacity,
                            pixel(picture, badge.x() - 8, badge.y()));
        EXPECT_TRUE(near(pixel(picture, badge.x(), badge.y()), wash, 6)) << dark;
    }

    NodeTable table(*app);
    table.resize(860, 300);
    table.show();
    // The clock is advanced inside the callback, so the load that the new text causes is the one
    // being waited for.
    loadAfter(*explorer, [&] {
        explorer->setSearchText(QStringLiteral("tar"));
        clock->advance(0.2);
    });
    settle();
    Pictures::grab(table, "table-search");
    EXPECT_EQ(table.view()->verticalHeader()->defaultSectionSize(), NodeTable::locationRowHeight);

    loadAfter(*explorer, [&] {
        explorer->setSearchText(QStringLiteral("nothing like it"));
        clock->advance(0.2);
    });
    settle();
    Pictures::grab(table, "table-no-results");
    // The overlay is dereferenced on the next line, so a missing one must end the test.
    ASSERT_NE(table.overlayView(), nullptr);
    EXPECT_TRUE(table.overlayView()->isVisible());
}

TEST_F(ListingPictures, TheColumnsShowTheirPagingRowAndTheDetailsOfAFile) {
    loadAfter(*explorer, [&] { explorer->setMode(ExplorerModel::Mode::columns); });
    ColumnBrowserView view(*app);
    view.resize(900, 420);
    view.show();
    await(explorer->navigate(tree.many, true, std::nullopt, 1000));
    settle();
    // The paging row comes after the listed rows, so it is in the picture only once the column is
    // scrolled to its end. The settle before this lets the column fill first.
    view.columnViews()[1]->scrollToBottom();
    settle();
    Pictures::grab(view, "columns-paging");

    await(explorer->navigate(tree.root, true, tree.linked, 1000));
    // The info column gets its path some time after the navigation ends, so both the column and
    // its path are waited for.
    settleUntil([&] { return view.infoColumn() && view.infoColumn()->path().has_value(); });
    settle();
    Pictures::grab(view, "columns-info");

    explorer->setSelection({tree.locked});
    settle();
    Pictures::grab(view, "columns-locked");
}

TEST_F(ListingPictures, TheInspectorShowsAFolderAFileAPartialItemAndASelectionOfSeveral) {
    struct Shot {
        const char* name;
        std::set<int64_t> selection;
        // With an empty `selection` the inspector describes this folder; otherwise it is where the
        // selected items are listed.
        int64_t folder;
    };
    for (bool dark : {false, true}) {
        DesktopScope desktopScope;
        if (dark)
            desktopScope.dark();
        for (const Shot& shot :
             {Shot{"inspector-folder", {}, tree.backups}, Shot{"inspector-file", {tree.big}, tree.root},
              Shot{"inspector-partial", {tree.partial}, tree.root},
              Shot{"inspector-several", {tree.big, tree.five, tree.backups}, tree.root}}) {
            await(explorer->navigate(shot.folder, true, std::nullopt, 1000));
            ItemInspector inspector(*app);
            inspector.resize(ItemInspector::panelWidth, 640);
            inspector.show();
            explorer->setSelection(shot.selection);
            // Only the folder shot waits for details here. A shot with a selection meets the
            // condition at once and relies on the `settle()` below.
            settleUntil([&] { return inspector.currentDetails() || !shot.selection.empty(); });
            settle();
            // The image height counts device pixels while the check below reads at logical ones,
            // hence its division: a panel 640 high at ratio 2 gives 1280 / 2 - 3 = 637.
            QImage picture = Pictures::grab(inspector, QString::fromUtf8(shot.name) + (dark ? "-dark" : ""));
            // The panel lies on the canvas.
            EXPECT_TRUE(near(pixel(picture, 3, picture.height() / picture.devicePixelRatio() - 3),
                             Theme::canvas.resolve(dark)))
                << shot.name;
        }
    }
}

} // namespace
} // namespace brevanto::test
