// The column browser on a real index: paging by "Show more", the highlight of each
// column, the keys, the details column with its path and rows, and the scrolling.

#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Explorer/ColumnBrowserView.h"
#include "ExplorerViewFixture.h"
#include "FakeDesktopSettings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

namespace brevanto::test {
namespace {

// Each test starts with the scan of `tree` open and the explorer already in columns mode, then
// builds its own view on that model. `tree` is the last member, yet the constructor body can use
// it, because members are constructed before the body runs.
class ColumnBrowserTest : public RealIndexViews {
protected:
    ColumnBrowserTest() {
        openScan(tree.scan);
        loadAfter(*explorer, [&] { explorer->setMode(Mode::columns); });
    }

    // The height is fixed and the width left open, because only the scroll tests care about it:
    // they pass 400 so that three columns no longer fit the strip.
    void show(ColumnBrowserView& view, int width = 900) {
        view.resize(width, 400);
        view.show();
        settle();
    }

    /// The paging row's text, or nothing without one.
    std::optional<QString> moreRow(BrowserColumnView& column) {
        // The paging row is an extra last row of the model, so `rowCount()` includes it while it
        // exists: 1,000 loaded items give 1,001 rows and the paging row has index 1,000.
        BrowserColumnModel& model = column.columnModel();
        if (!model.hasMoreRow())
            return std::nullopt;
        return model.index(model.rowCount() - 1).data().toString();
    }

    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // column itself. Nothing is scrolled first; a test that cares about the scroll position sets
    // it before calling.
    void clickRow(BrowserColumnView& column, int row) {
        QRect rect = column.visualRect(column.columnModel().index(row));
        QTest::mouseClick(column.viewport(), Qt::LeftButton, {}, rect.center());
    }

    /// Presses `key` in `column` and says whether the press went on to the strip around it.
    bool passedOn(ColumnBrowserView& view, QWidget* column, Qt::Key key) {
        // Qt offers a key press that a widget ignores to its parent. A filter on the strip's inner
        // widget therefore sees the press only when the column did not accept it.
        struct Watch : QObject {
            bool seen = false;
            // `keyClick` sends a release as well as a press, so only presses count. Returning
            // false lets the event continue to the strip, which keeps its own reaction intact.
            bool eventFilter(QObject*, QEvent* event) override {
                seen = seen || event->type() == QEvent::KeyPress;
                return false;
            }
        } watch;
        view.widget()->installEventFilter(&watch);
        QTest::keyClick(column, key);
        view.widget()->removeEventFilter(&watch);
        return watch.seen;
    }

    ListingTree tree;
};

TEST_F(ColumnBrowserTest, AFolderOf2500ShowsMoreAPageAtATimeUntilAllAreLoaded) {
    ColumnBrowserView view(*app);
    show(view);
    await(explorer->navigate(tree.many, true, std::nullopt, 1000));
    settle();
    // There is one column per folder of the trail: index 0 is the scan's root, index 1 the folder
    // just opened.
    ASSERT_EQ(view.columnViews().size(), 2u);
    BrowserColumnView& column = *view.columnViews()[1];
    EXPECT_EQ(moreRow(column), QStringLiteral("Show more \u00B7 1,000 of 2,500"));
    EXPECT_EQ(column.columnModel().rowCount(), 1001);

    // Two clicks load the rest: 1,000 become 2,000, then the last 500 make 2,500. Each round aims
    // at the current last row, index 1,000 and then 2,000, and makes its spy before the click so
    // that the wait cannot be met by an earlier signal.
    for (const char* expected : {"Show more \u00B7 2,000 of 2,500", ""}) {
        QSignalSpy columns(explorer, &ExplorerModel::columnsChanged);
        clickRow(column, column.columnModel().rowCount() - 1);
        settleUntil([&] { return columns.count() > 0; });
        // A label is compared only while one is expected. After the last page there is no row to
        // read, which the checks behind the loop cover.
        if (*expected) {
            EXPECT_EQ(moreRow(column), QString::fromUtf8(expected));
        }
    }
    EXPECT_FALSE(moreRow(column));
    // Exactly 2,500 and not 2,501: the paging row no longer counts.
    EXPECT_EQ(column.columnModel().rowCount(), 2500);
    // Nothing was selected by the clicks on the paging row.
    EXPECT_TRUE(explorer->selection().empty());
}

TEST_F(ColumnBrowserTest, ShowMoreKeepsTheColumnWhereTheUserScrolledIt) {
    ColumnBrowserView view(*app);
    show(view);
    await(explorer->navigate(tree.many, true, std::nullopt, 1000));
    settle();
    // This reference is held over both rounds, so a loaded page has to extend this column and not
    // replace its widget.
    BrowserColumnView& column = *view.columnViews()[1];
    // The folder has enough pages for both rounds: the first goes from 1,000 to 2,000 rows with
    // nothing selected, the second from 2,000 to 2,500 with one file selected.
    for (bool withSelection : {false, true}) {
        SCOPED_TRACE(withSelection);
        if (withSelection) {
            // A file of the column chosen near its top.
            clickRow(column, 1);
            settle();
            ASSERT_EQ(explorer->selection().size(), 1u);
        }
        // Taken after the optional click, so it is empty in the first round and holds one id in
        // the second. The click on the paging row must leave either as it was.
        std::set<int64_t> selected = explorer->selection();
        column.scrollToBottom();
        settle();
        int bottom = column.verticalScrollBar()->value();
        // Without this a column that does not scroll would pass the comparison below as 0 against
        // 0.
        ASSERT_GT(bottom, 0);
        QSignalSpy columns(explorer, &ExplorerModel::columnsChanged);
        clickRow(column, column.columnModel().rowCount() - 1);
        settleUntil([&] { return columns.count() > 0; });
        // The signal only says that the model changed. Settling afterwards also catches a jump
        // made by layout work that follows it.
        settle();
        // `bottom` was the end of the shorter list. The longer list has a larger maximum, but the
        // value must stay, so the new rows appear where the paging row was.
        EXPECT_EQ(column.verticalScrollBar()->value(), bottom);
        EXPECT_EQ(explorer->selection(), selected);
    }
}

TEST_F(ColumnBrowserTest, ARightClickOpensTheRowsMenuWithoutOpeningTheRow) {
    ColumnBrowserView view(*app);
    show(view);
    BrowserColumnView& column = *view.columnViews()[0];
    int row = *column.columnModel().rowOf(tree.chain);
    // Trail and selection are recorded before the press, since either the press or the release
    // could wrongly open or select the row.
    std::vector<int64_t> trail = ids(explorer->trail());
    std::set<int64_t> selection = explorer->selection();
    QRect rect = column.visualRect(column.columnModel().index(row));
    // Qt Test's mouse functions do not produce a context menu event, so the test sends it by hand
    // in the order a real right click may have: press, menu event, release with the menu already
    // open.
    QTest::mousePress(column.viewport(), Qt::RightButton, {}, rect.center());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, rect.center(),
                                column.viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(column.viewport(), &menuEvent);
    QTest::mouseRelease(column.viewport(), Qt::RightButton, {}, rect.center());
    settle();
    // The test gets this far only if the menu is shown without blocking; a menu run with `exec`
    // would hold `sendEvent` until it closed.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the row's menu is open";
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Open"));
    menu->close();
    EXPECT_EQ(ids(explorer->trail()), trail);
    EXPECT_EQ(explorer->selection(), selection);
    // Opening the folder would have added a second column.
    EXPECT_EQ(view.columnViews().size(), 1u);
}

TEST_F(ColumnBrowserTest, EachColumnHighlightsWhatIsOpenToItsRightAndTheLastTheSelection) {
    ColumnBrowserView view(*app);
    show(view);
    await(explorer->navigate(tree.d1, true, tree.d2, 1000));
    settle();
    ASSERT_EQ(view.columnViews().size(), 3u);
    // The trail is the root, `chain`, `d1`. A column highlights the next folder of the trail, and
    // the last one, having none, highlights the selected `d2`.
    EXPECT_EQ(view.columnViews()[0]->highlightedID(), tree.chain);
    EXPECT_EQ(view.columnViews()[1]->highlightedID(), tree.d1);
    EXPECT_EQ(view.columnViews()[2]->highlightedID(), tree.d2);
    EXPECT_EQ(view.columnViews()[0]->accessibleName(), QStringLiteral("Contents of /scan"));
    BrowserColumnView& chain = *view.columnViews()[1];
    // The highlight is also a real selection in Qt's selection model, with exactly one index, so
    // painting and accessibility can rely on it.
    QModelIndexList shown = chain.selectionModel()->selectedIndexes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].data(BrowserColumnModel::nodeIDRole).toLongLong(), tree.d1);

    // A click on a row of an earlier column asks the model to select in that column.
    BrowserColumnView& first = *view.columnViews()[0];
    int big = *first.columnModel().rowOf(tree.big);
    // `big` is a file in the root, so choosing it cuts the trail of three folders back to one. The
    // later columns must then disappear from the view.
    loadAfter(*explorer, [&] { clickRow(first, big); });
    EXPECT_EQ(explorer->trail().size(), 1u);
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{tree.big}));
    settle();
    EXPECT_EQ(view.columnViews().size(), 1u);
    EXPECT_EQ(view.columnViews()[0]->highlightedID(), tree.big);
}

TEST_F(ColumnBrowserTest, LeftIsPassedOnInTheFirstColumnAndGoesUpFromTheThird) {
    ColumnBrowserView view(*app);
    show(view);
    await(explorer->navigate(tree.d1, true, std::nullopt, 1000));
    settle();
    ASSERT_EQ(view.columnViews().size(), 3u);
    // The first column has nothing to its left. It ignores the key, so the surroundings can use
    // it, and the trail keeps its three folders.
    EXPECT_TRUE(passedOn(view, view.columnViews()[0], Qt::Key_Left));
    settle();
    EXPECT_EQ(explorer->trail().size(), 3u);

    // In the third column the key is used up. The trail shrinks from three folders to two, and the
    // folder just left becomes the selection, so Right or Return could lead back from the same
    // row.
    loadAfter(*explorer, [&] { EXPECT_FALSE(passedOn(view, view.columnViews()[2], Qt::Key_Left)); });
    EXPECT_EQ(explorer->trail().size(), 2u);
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{tree.d1}));

    explorer->setSelection({tree.big});
    EXPECT_FALSE(passedOn(view, view.columnViews()[0], Qt::Key_Space));
    // The preview's URL needs a path lookup and arrives later than the key press, so the test
    // waits for it.
    settleUntil([&] { return explorer->quickLookURL().has_value(); });
    EXPECT_EQ(rawPathOfFileURL(*explorer->quickLookURL()), RawPath("/scan/big.mov"));
}

TEST_F(ColumnBrowserTest, TheDetailsColumnIsForFilesAndUnreadableFolders) {
    ColumnBrowserView view(*app);
    show(view);
    EXPECT_EQ(view.infoColumn(), nullptr);
    // A readable folder shows its contents in a column of its own, so selecting it brings no
    // details.
    explorer->setSelection({tree.backups});
    EXPECT_EQ(view.infoColumn(), nullptr);

    explorer->setSelection({tree.linked});
    ASSERT_NE(view.infoColumn(), nullptr);
    NodeInfoColumn& info = *view.infoColumn();
    settleUntil([&] { return info.path().has_value(); });
    EXPECT_EQ(info.path(), QStringLiteral("/scan/linked.txt"));
    std::vector<QString> labels;
    for (StatRow* row : info.shownRows())
        labels.push_back(row->label() + QStringLiteral(": ") + row->value());
    // Only the date is fixed here. The time of day is copied from the row itself: splitting "Jan
    // 5, 2024, 12:00" at ", " gives parts 0 to 2, and part 2 is the time.
    EXPECT_EQ(labels,
              (std::vector<QString>{"Allocated: 1.00 KB", "Logical: 1.00 KB",
                                    "Modified: Jan 5, 2024, " + info.shownRows()[2]->value().section(", ", 2),
                                    "Hard links: 2"}));
    EXPECT_TRUE(info.quickLookButton()->isEnabled());

    // Another file: the path line keeps the old path until the new one is known.
    explorer->setSelection({tree.tiny});
    EXPECT_EQ(view.infoColumn(), &info);
    EXPECT_EQ(info.path(), QStringLiteral("/scan/linked.txt"));
    settleUntil([&] { return info.path() == QStringLiteral("/scan/tiny.txt"); });
    EXPECT_EQ(info.shownRows().size(), 3u); // one link: no "Hard links"

    explorer->setSelection({tree.locked});
    ASSERT_NE(view.infoColumn(), nullptr);
    // Buttons, badges and rows are read without settling, so they must change together with the
    // selection; only the path may lag behind. `info` is still the column created for the first
    // file.
    EXPECT_FALSE(info.quickLookButton()->isEnabled());
    EXPECT_TRUE(info.revealButton()->isEnabled());
    EXPECT_EQ(info.badgeLines(), (QStringList{"This location could not be read. Its size is not included."}));
    EXPECT_EQ(info.shownRows().size(), 2u); // no modification time
    BrowserColumnView& column = *view.columnViews()[0];
    const BrowserColumn& listed = column.columnModel().column();
    for (const FileNode& node : listed.rows) {
        // A chevron promises that a click opens a column. Files have none, and neither do the
        // unreadable folder and the mount point.
        bool opens = node.kind == NodeKind::directory && node.id != tree.locked && node.id != tree.mnt;
        EXPECT_EQ(BrowserColumnDelegate::showsChevron(node), opens) << node.name;
    }

    QTest::mouseClick(info.revealButton(), Qt::LeftButton);
    settleUntil([&] { return !desktop->reveals.empty(); });
    EXPECT_EQ(rawPathOfFileURL(desktop->reveals.back().front()), RawPath("/scan/locked"));
}

TEST_F(ColumnBrowserTest, ARowsMenuIsForThatRowAloneAndTheTooltipNamesItsBadges) {
    ColumnBrowserView view(*app);
    show(view);
    explorer->setSelection({tree.big, tree.five});
    BrowserColumnView& column = *view.columnViews()[0];
    int row = *column.columnModel().rowOf(tree.locked);
    // The menu is requested directly for a point in the viewport and is owned by the caller, hence
    // the `unique_ptr`.
    std::unique_ptr<QMenu> menu(
        column.contextMenu(column.visualRect(column.columnModel().index(row)).center()));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Open"));
    // The two selected files could be opened, so a disabled "Open" shows that the menu belongs to
    // the locked row under the pointer and not to the selection.
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    QModelIndex locked = column.columnModel().index(row);
    EXPECT_EQ(locked.data(Qt::ToolTipRole).toString(), QStringLiteral("No access"));
    EXPECT_EQ(locked.data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("locked, folder, 0 bytes allocated, partial"));
}

TEST_F(ColumnBrowserTest, AnEmptyFolderSaysSoAndHasNoPagingRow) {
    ColumnBrowserView view(*app);
    show(view);
    await(explorer->navigate(tree.mnt, true, std::nullopt, 1000));
    settle();
    // A mount point that was not crossed cannot be entered: the explorer says so.
    EXPECT_EQ(explorer->trail().size(), 2u);
    // Going deep first, to `d2` with `leaf` selected, means that the step to `locked` has to drop
    // columns and not just add one: only the root and the empty folder remain.
    await(explorer->navigate(tree.d2, true, tree.leaf, 1000));
    await(explorer->navigate(tree.locked, true, std::nullopt, 1000));
    settle();
    ASSERT_EQ(view.columnViews().size(), 2u);
    EXPECT_EQ(view.columnViews()[1]->columnModel().rowCount(), 0);
    EXPECT_FALSE(view.columnViews()[1]->columnModel().hasMoreRow());
}

TEST_F(ColumnBrowserTest, ANewLastColumnScrollsIntoViewAnimatedUnlessMotionIsReduced) {
    // Declared before the view, so the view is destroyed first and never outlives the desktop
    // settings it reads.
    DesktopScope desktopScope;
    ColumnBrowserView view(*app);
    show(view, 400);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
    await(explorer->navigate(tree.d1, true, std::nullopt, 1000));
    settle();
    ASSERT_EQ(view.columnViews().size(), 3u);
    settleUntil([&] { return view.scrollAnimation() == nullptr; });
    // `right()` is the last pixel inside the column, so adding 1 gives its outer edge. With
    // `right()` at 659 and a viewport 400 wide the value is 260, which puts the column's trailing
    // edge on the viewport's.
    int trailing = view.columnViews()[2]->geometry().right() + 1 - view.viewport()->width();
    EXPECT_EQ(view.horizontalScrollBar()->value(), trailing);

    desktopScope.reduceMotion(true);
    QSignalSpy columns(explorer, &ExplorerModel::columnsChanged);
    explorer->navigate(tree.d2, true, std::nullopt, 1000);
    // The navigation is not awaited. As soon as the fourth column exists there must be no
    // animation and the strip must already stand at its end.
    settleUntil([&] { return view.columnViews().size() == 4; });
    EXPECT_EQ(view.scrollAnimation(), nullptr);
    EXPECT_EQ(view.horizontalScrollBar()->value(),
              view.columnViews()[3]->geometry().right() + 1 - view.viewport()->width());

    // Selecting the file in the last column shows its details and scrolls them into view.
    explorer->setSelection({tree.leaf});
    ASSERT_NE(view.infoColumn(), nullptr);
    EXPECT_EQ(view.horizontalScrollBar()->value(),
              view.infoColumn()->geometry().right() + 1 - view.viewport()->width());
}

TEST_F(ColumnBrowserTest, WithMotionTheScrollEasesOutOverAShortMoment) {
    DesktopScope desktopScope;
    ColumnBrowserView view(*app);
    show(view, 400);
    explorer->navigate(tree.d1, true, std::nullopt, 1000);
    // Waiting only for the third column, without settling afterwards, catches the animation while
    // it still runs; it lasts just 150 ms and `scrollAnimation()` is null once it is over.
    settleUntil([&] { return view.columnViews().size() == 3; });
    QVariantAnimation* animation = view.scrollAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 150);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
}

} // namespace
} // namespace brevanto::test
