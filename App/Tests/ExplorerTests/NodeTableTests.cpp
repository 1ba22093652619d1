// The node table over the explorer's rows: the lazy item model (under Qt's model
// tester), the headers and sort order, paging without a reset, the empty states, the
// share cells, selection, activation and keys, and the fresh view for search results.

#include "Design/EmptyState.h"
#include "Design/WrappedText.h"
#include "Explorer/NodeTable.h"
#include "Explorer/NodeTableDelegate.h"
#include "Explorer/NodeTableModel.h"
#include "ExplorerViewFixture.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace brevanto::test {
namespace {

using Column = NodeTableModel::Column;

/// Collects what Qt's model tester reports, which it does as warnings.
class TesterReports {
public:
    // Qt's message handler belongs to the whole process and is a plain function pointer, so the
    // lambda can capture nothing and reaches the list through the static `reports()`. The list is
    // emptied first because it outlives each instance.
    TesterReports() {
        reports() = {};
        // Installing a handler returns the one it replaces, which the destructor needs in order to
        // put it back.
        previous_ =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                // Keeps only messages that contain "FAIL". Other messages are dropped while this
                // handler is installed, as nothing is passed on to the previous one.
                if (type != QtDebugMsg && text.contains(QStringLiteral("FAIL")))
                    reports().push_back(text);
            });
    }
    // Without this, the handler would go on swallowing the messages of later tests.
    ~TesterReports() { qInstallMessageHandler(previous_); }
    static QStringList& reports() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_;
};

class NodeTableTest : public FakeIndexViews {
protected:
    /// Gives folder 1 (the root) `count` more files of 1 byte.
    void addFiles(int count) {
        // Ids run from 100 and names from n1000, so 1500 files take the ids 100 to 1599 and the
        // names n1000 to n2499. A search for "n1" therefore finds 1000 of them.
        for (int i = 0; i < count; ++i)
            index->nodes.push_back(
                makeNode(1, 100 + i, 1, "n" + std::to_string(1000 + i), NodeKind::file, 1));
    }

    // The size is fixed before showing, so positions and scroll ranges in the tests do not depend
    // on a default window size.
    void show(NodeTable& table) {
        table.resize(900, 500);
        table.show();
        settle();
    }

    // Gives the row count for an id that is not listed, which is not a valid row.
    int rowOf(NodeTable& table, int64_t id) {
        const auto& ids = table.model().rowIDs();
        return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    }

    // An empty string stands for no overlay, so a test can compare titles without checking for
    // null first.
    QString overlayTitle(NodeTable& table) {
        return table.overlayView() ? table.overlayView()->titleText()->text() : QString();
    }
};

TEST_F(NodeTableTest, TheModelPassesQtsTesterThroughLoadsPagesMetricsAndSearches) {
    addFiles(1500);
    // Declared before the model and the tester, so it is destroyed after them and catches what
    // they report until the end.
    TesterReports reports;
    NodeTableModel model(*app);
    // In warning mode a broken rule becomes a message instead of ending the process. The tester is
    // attached while the model has no scan yet, so it watches the first load as well.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    openScan();
    // Appends the second page, which reaches the model as inserted rows; the steps after it
    // replace the listing.
    await(explorer->loadMore());
    app->setMetric(SizeMetric::logical);
    settleUntil([&] { return !explorer->isLoading(); });
    loadAfter(*explorer, [&] {
        explorer->setSearchText(QStringLiteral("n1"));
        clock->advance(0.2);
    });
    // Activating a folder from within the search leaves the results and lists the folder's own
    // children.
    await(explorer->activate(nodeOf(2)));
    EXPECT_TRUE(TesterReports::reports().isEmpty()) << TesterReports::reports().join('\n').toStdString();
    EXPECT_EQ(model.rowCount(), 3); // a: b, a1.txt, .hid
}

TEST_F(NodeTableTest, ThePrimarySizeColumnFollowsTheMetricAndSortsByIt) {
    openScan();
    NodeTableModel model(*app);
    EXPECT_EQ(model.headerData(Column::primarySize, Qt::Horizontal).toString(),
              QStringLiteral("Size on disk"));
    EXPECT_EQ(model.headerData(Column::secondarySize, Qt::Horizontal).toString(),
              QStringLiteral("File size"));
    // The spy has to exist before the metric changes, or the signal would be missed.
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    app->setMetric(SizeMetric::logical);
    settleUntil([&] { return !explorer->isLoading(); });
    EXPECT_GE(headers.count(), 1);
    EXPECT_EQ(model.headerData(Column::primarySize, Qt::Horizontal).toString(), QStringLiteral("File size"));
    EXPECT_EQ(model.headerData(Column::secondarySize, Qt::Horizontal).toString(),
              QStringLiteral("Size on disk"));
    // The primary column is a role, not a fixed size: under the logical metric it sorts by logical
    // size, and the reverse lookup finds the same column again.
    EXPECT_EQ(NodeTableModel::sortKey(Column::primarySize, SizeMetric::logical), SortKeyPath::sortLogical);
    EXPECT_EQ(NodeTableModel::sortedColumn(explorer->tableSortOrder(), SizeMetric::logical),
              Column::primarySize);

    // Sorting by Name first makes the next click on the size column a fresh one. That click sorts
    // descending, the second turns it to ascending, and the click on Share changes nothing.
    loadAfter(*explorer, [&] { model.clickHeader(Column::name); });
    model.clickHeader(Column::primarySize);
    EXPECT_EQ(explorer->tableSortOrder(), (std::vector<SortComparator>{{SortKeyPath::sortLogical, false}}));
    model.clickHeader(Column::primarySize);
    EXPECT_EQ(explorer->tableSortOrder(), (std::vector<SortComparator>{{SortKeyPath::sortLogical, true}}));
    model.clickHeader(Column::share);
    EXPECT_EQ(explorer->tableSortOrder(), (std::vector<SortComparator>{{SortKeyPath::sortLogical, true}}));
}

TEST_F(NodeTableTest, ClickingKindAsksTheIndexForTheKindOrderAndTheViewNeverSorts) {
    openScan();
    NodeTable table(*app);
    show(table);
    std::vector<int64_t> before = table.model().rowIDs();
    QHeaderView* header = table.view()->horizontalHeader();
    // Forgets the calls made by the first load, so the last `children` call below must come from
    // the click.
    index->resetCalls();
    // The middle of the section, worked out in the header's viewport, which is where the click is
    // sent.
    QPoint kind(header->sectionViewportPosition(Column::kind) + header->sectionSize(Column::kind) / 2,
                header->height() / 2);
    loadAfter(*explorer, [&] { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, kind); });
    ASSERT_FALSE(index->callsOf("children").empty());
    EXPECT_EQ(index->callsOf("children").back().order, (ChildOrder{ChildOrder::Key::kind(), true}));
    EXPECT_EQ(header->sortIndicatorSection(), static_cast<int>(Column::kind));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The rows are the index's answer, in its order.
    EXPECT_EQ(table.model().rowIDs(), rowIDs());
    // Shows that the order really changed; without it the comparison above would also pass if the
    // click had done nothing.
    EXPECT_NE(table.model().rowIDs(), before);

    // A click on Share leaves the order, and the arrow, where they were.
    QPoint share(header->sectionViewportPosition(Column::share) + header->sectionSize(Column::share) / 2,
                 header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, share);
    settle();
    EXPECT_EQ(header->sortIndicatorSection(), static_cast<int>(Column::kind));
}

TEST_F(NodeTableTest, ShowMoreInsertsThePageWithoutAResetAndKeepsTheScroll) {
    addFiles(1500);
    openScan();
    NodeTable table(*app);
    show(table);
    // The root has 1503 children, the 1500 added and 3 of the small scan, and the first page stops
    // at 1000.
    ASSERT_EQ(table.model().rowCount(), 1000);
    table.view()->verticalScrollBar()->setValue(5000);
    // The scroll bar limits a value to its range, so the position is read back rather than taken
    // to be 5000.
    int scrolled = table.view()->verticalScrollBar()->value();
    explorer->setSelection({100});
    // Must stay at zero: a reset would make the view drop its selection and scroll position, which
    // the end of the test checks.
    QSignalSpy resets(&table.model(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy inserted(&table.model(), &QAbstractItemModel::rowsInserted);
    await(explorer->loadMore());
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    // The signal's arguments are the parent, the first row and the last row, both included: 1000
    // to 1502 is the 503 rows that were left.
    EXPECT_EQ(inserted[0][1].toInt(), 1000);
    EXPECT_EQ(inserted[0][2].toInt(), 1502);
    EXPECT_EQ(table.model().rowCount(), 1503);
    EXPECT_EQ(table.view()->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(table.view()->selectionModel()->isRowSelected(rowOf(table, 100), {}));
}

TEST_F(NodeTableTest, TheOverlayWaitsForTheLoadThenSaysWhyNothingIsListed) {
    // The first two arguments each suppress the overlay when true. With both false, the third
    // tells a search or filter from plain browsing, and the text then separates a search without
    // results from a filter without matches.
    EXPECT_EQ(NodeTable::overlay(true, false, true, QString()), NodeTable::Overlay::none);
    EXPECT_EQ(NodeTable::overlay(false, true, true, QStringLiteral("x")), NodeTable::Overlay::none);
    EXPECT_EQ(NodeTable::overlay(false, false, true, QStringLiteral("x")), NodeTable::Overlay::noResults);
    EXPECT_EQ(NodeTable::overlay(false, false, true, QString()), NodeTable::Overlay::noMatchingItems);
    EXPECT_EQ(NodeTable::overlay(false, false, false, QString()), NodeTable::Overlay::empty);

    index->nodes.push_back(makeNode(1, 20, 1, "void", NodeKind::directory, 0));
    openScan();
    NodeTable table(*app);
    show(table);
    EXPECT_EQ(table.shownOverlay(), NodeTable::Overlay::none);

    // Holds back the index's answers so that the table can be looked at in the middle of a load.
    index->holding = true;
    // Not awaited, because it cannot finish while its answers are held.
    explorer->navigate(20, true, std::nullopt, 1000);
    settleUntil([&] { return index->heldCount() > 0; });
    // Lets the first answer through while holding goes on, so the navigation moves to its next
    // request and stops there. The folder is then still loading, and the overlay must stay away.
    index->releaseAll();
    settleUntil([&] { return index->heldCount() > 0; });
    EXPECT_TRUE(explorer->isLoading());
    EXPECT_EQ(table.shownOverlay(), NodeTable::Overlay::none);
    // Holding ends before the release, so that no later request is caught again.
    index->holding = false;
    index->releaseAll();
    settleUntil([&] { return !explorer->isLoading(); });
    EXPECT_EQ(table.shownOverlay(), NodeTable::Overlay::empty);
    EXPECT_EQ(overlayTitle(table), QStringLiteral("Empty"));
    EXPECT_EQ(table.overlayView()->messageText()->text(), QStringLiteral("Nothing was measured here."));

    loadAfter(*explorer, [&] {
        explorer->setSearchText(QStringLiteral("zzz"));
        clock->advance(0.2);
    });
    EXPECT_EQ(table.shownOverlay(), NodeTable::Overlay::noResults);
    EXPECT_EQ(overlayTitle(table), QStringLiteral("No Results for \u201Czzz\u201D"));

    // Text is cleared and the filter set within one load: a filter that matches nothing has no
    // words to quote and gets the general message.
    loadAfter(*explorer, [&] {
        explorer->setSearchText(QString());
        FindFilter links;
        links.kind = NodeKind::symlink;
        explorer->setFindFilter(links);
        clock->advance(0.2);
    });
    EXPECT_EQ(table.shownOverlay(), NodeTable::Overlay::noMatchingItems);
    EXPECT_EQ(overlayTitle(table), QStringLiteral("No Matching Items"));
    EXPECT_EQ(table.overlayView()->messageText()->text(),
              QStringLiteral("Try removing a filter or searching a wider location."));
}

TEST_F(NodeTableTest, SharesFillTheBarByTruncationAndAreReadRounded) {
    struct Share {
        double fraction;
        int64_t used;
        const char* label;
    };
    // The bar cuts thousandths off while the label rounds to whole percents. 0.0049 is 4.9
    // thousandths and fills 4, yet reads 0 percent; 0.125 fills 125 and reads 13, its half rounded
    // up.
    for (Share share :
         {Share{0.5, 500, "50 percent"}, Share{0.0049, 4, "0 percent"}, Share{0.125, 125, "13 percent"},
          Share{1.0, 1000, "100 percent"}, Share{0.0, 0, "0 percent"}}) {
        EXPECT_EQ(NodeTableModel::shareUsed(share.fraction), share.used) << share.fraction;
        EXPECT_EQ(NodeTableModel::shareLabel(share.fraction), QString::fromUtf8(share.label))
            << share.fraction;
    }

    openScan();
    NodeTableModel model(*app);
    int a =
        static_cast<int>(std::find(model.rowIDs().begin(), model.rowIDs().end(), 2) - model.rowIDs().begin());
    QModelIndex share = model.index(a, Column::share);
    EXPECT_DOUBLE_EQ(share.data(NodeTableModel::fractionRole).toDouble(), 0.6);
    EXPECT_EQ(share.data(Qt::AccessibleTextRole).toString(), QStringLiteral("60 percent"));
}

TEST_F(NodeTableTest, CellsSayWhatTheyCannotShowWithADash) {
    index->nodes.push_back(makeNode(1, 30, 1, "partial", NodeKind::directory, 2000, NodeFlags::incomplete));
    openScan();
    NodeTableModel model(*app);
    // Finds the row by id, since the order of rows depends on the sort. An id that is not listed
    // would give an invalid index and thus an empty text.
    auto cell = [&](int64_t id, int column) {
        auto found = std::find(model.rowIDs().begin(), model.rowIDs().end(), id);
        return model.index(static_cast<int>(found - model.rowIDs().begin()), column).data().toString();
    };
    EXPECT_EQ(cell(3, Column::items), QStringLiteral("\u2014"));
    EXPECT_EQ(cell(3, Column::modified), QStringLiteral("\u2014"));
    // The kind of this file is its extension in capitals.
    EXPECT_EQ(cell(3, Column::kind), QStringLiteral("ISO"));
    // An incomplete folder's size is a lower bound, hence the sign before it; 2000 bytes are 2.00
    // KB in decimal units.
    EXPECT_EQ(cell(30, Column::primarySize), QStringLiteral("\u2265 2.00 KB"));
    EXPECT_EQ(cell(2, Column::kind), QStringLiteral("Folder"));
}

// A stopped scan never reached some folders: their size says nothing, and the table says
// so rather than show the folder's own entry as a lower bound. A folder it was measuring
// keeps its lower bound; once the scan on screen is not the stopped one, nothing changes.
TEST_F(NodeTableTest, AStoppedScansFolderItNeverReachedReadsNotMeasured) {
    index->nodes.push_back(makeNode(1, 30, 1, "etc", NodeKind::directory, 4096, NodeFlags::incomplete));
    FileNode entered = makeNode(1, 31, 1, "usr", NodeKind::directory, 90'000, NodeFlags::incomplete);
    // Twelve counted descendants show that the scan had entered this folder. The one above is
    // incomplete as well but has no such count set.
    entered.measurement.descendantCount = 12;
    index->nodes.push_back(entered);
    openScan();
    NodeTableModel model(*app);
    // Reads the model anew on each call, so the same cells can be compared before and after the
    // session changes.
    auto cell = [&](int64_t id) {
        auto found = std::find(model.rowIDs().begin(), model.rowIDs().end(), id);
        return model.index(static_cast<int>(found - model.rowIDs().begin()), Column::primarySize)
            .data()
            .toString();
    };
    EXPECT_EQ(cell(30), QStringLiteral("\u2265 4.10 KB")) << "part of it could not be read";
    ScanSession stopped;
    stopped.id = 1;
    stopped.state = ScanState::cancelled;
    // The stopped session has the id of the scan on screen, so it now decides how incomplete
    // folders read.
    app->setSession(stopped);
    EXPECT_EQ(cell(30), QStringLiteral("Not measured"));
    EXPECT_EQ(cell(31), QStringLiteral("\u2265 90.0 KB"));
    // A complete file keeps its size, since stopping the scan takes nothing from what was already
    // measured.
    EXPECT_EQ(cell(3), QStringLiteral("300 bytes"));
    // The session is still cancelled but no longer the scan on screen, so the lower bound comes
    // back.
    stopped.id = 2;
    app->setSession(stopped);
    EXPECT_EQ(cell(30), QStringLiteral("\u2265 4.10 KB")) << "another scan was stopped";
}

TEST_F(NodeTableTest, SelectionIsTheExplorersBothWays) {
    openScan();
    NodeTable table(*app);
    show(table);
    auto* selection = table.view()->selectionModel();
    // Clears and selects one row, then the next call adds a second. The `Rows` flag widens the one
    // index to its whole row, which the table's row selection needs.
    selection->select(table.model().index(rowOf(table, 2), 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->select(table.model().index(rowOf(table, 3), 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{2, 3}));

    // The opposite direction: the explorer's selection replaces both rows in the view rather than
    // adding a third.
    explorer->setSelection({4});
    EXPECT_EQ(selection->selectedRows().size(), 1);
    EXPECT_TRUE(selection->isRowSelected(rowOf(table, 4), {}));
}

TEST_F(NodeTableTest, ReturnActivatesOneRowOnlyAndSpaceTogglesQuickLook) {
    openScan();
    NodeTable table(*app);
    show(table);
    table.view()->setFocus();
    explorer->setSelection({2, 3});
    QTest::keyClick(table.view(), Qt::Key_Return);
    // Leaves time for a wrong navigation to happen, so the unchanged trail below means that Return
    // on two rows was ignored.
    settle();
    EXPECT_EQ(explorer->trail().size(), 1u);

    explorer->setSelection({3});
    QTest::keyClick(table.view(), Qt::Key_Space);
    settleUntil([&] { return explorer->quickLookURL().has_value(); });
    EXPECT_EQ(rawPathOfFileURL(*explorer->quickLookURL()), RawPath("/data/big.iso"));
    // Closing takes effect at once, so unlike opening it needs no wait.
    QTest::keyClick(table.view(), Qt::Key_Space);
    EXPECT_FALSE(explorer->quickLookURL().has_value());

    explorer->setSelection({2});
    loadAfter(*explorer, [&] { QTest::keyClick(table.view(), Qt::Key_Return); });
    EXPECT_EQ(explorer->trail().back().id, 2);
}

TEST_F(NodeTableTest, TheMenuConcernsTheSelectionTheClickedRowOrNothing) {
    openScan();
    NodeTable table(*app);
    show(table);
    explorer->setSelection({2, 3});
    QRect first = table.view()->visualRect(table.model().index(rowOf(table, 2), 0));
    QRect other = table.view()->visualRect(table.model().index(rowOf(table, 4), 0));
    // A click on a selected row stands for the whole selection, while a click on a row outside it
    // stands for that row alone.
    EXPECT_EQ(table.idsAt(first.center()), (std::set<int64_t>{2, 3}));
    EXPECT_EQ(table.idsAt(other.center()), (std::set<int64_t>{4}));
    // Five pixels above the viewport's lower edge, well below the few rows of the small scan.
    std::set<int64_t> blank = table.idsAt(QPoint(10, table.view()->viewport()->height() - 5));
    EXPECT_TRUE(blank.empty());
    std::unique_ptr<QMenu> menu(table.contextMenu(blank));
    ASSERT_EQ(menu->actions().size(), 6); // five entries and the divider
    // With no node to act on, the menu keeps its entries but none may be enabled.
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->isSeparator() || !action->isEnabled()) << action->text().toStdString();
}

TEST_F(NodeTableTest, SearchResultsGetAFreshTallerViewAndTheColumnsStayAsTheUserLeftThem) {
    openScan();
    NodeTable table(*app);
    show(table);
    NodeTableView* browsing = table.view();
    EXPECT_EQ(browsing->verticalHeader()->defaultSectionSize(), NodeTable::rowHeight);
    EXPECT_EQ(browsing->objectName(), QStringLiteral("explorer.table"));
    EXPECT_FALSE(table.isColumnShown(Column::items));
    EXPECT_TRUE(table.isColumnShown(Column::share));
    table.setColumnShown(Column::items, true);
    table.setColumnShown(Column::share, false);
    // Name cannot be hidden: the call is ignored, as the next line checks.
    table.setColumnShown(Column::name, false);
    EXPECT_TRUE(table.isColumnShown(Column::name));
    // A `QPointer` turns null when its object is deleted, so it can prove that the old view is
    // gone; the raw pointer would tell nothing.
    QPointer<NodeTableView> old(browsing);

    loadAfter(*explorer, [&] {
        explorer->setSearchText(QStringLiteral("txt"));
        clock->advance(0.2);
    });
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(table.view()->verticalHeader()->defaultSectionSize(), NodeTable::locationRowHeight);
    // Items was shown and Share hidden in the old view, so the new one must have taken the choice
    // over from the table.
    EXPECT_TRUE(table.isColumnShown(Column::items));
    EXPECT_FALSE(table.isColumnShown(Column::share));
    QModelIndex first = table.model().index(0, Column::name);
    // The location is the folder that holds the item, without the item's own name.
    EXPECT_EQ(first.data(NodeTableModel::locationRole).toString(), QStringLiteral("/data/a/b"));

    loadAfter(*explorer, [&] {
        explorer->setSearchText(QString());
        clock->advance(0.2);
    });
    EXPECT_EQ(table.view()->verticalHeader()->defaultSectionSize(), NodeTable::rowHeight);
    EXPECT_TRUE(table.isColumnShown(Column::items));

    // The header's menu offers every column but Name.
    std::unique_ptr<QMenu> columns(table.columnMenu());
    QStringList titles;
    for (QAction* action : columns->actions())
        titles.push_back(action->text());
    // Seven columns less Name, which has no entry because it cannot be hidden.
    EXPECT_EQ(titles.size(), 6);
    EXPECT_FALSE(titles.contains(QStringLiteral("Name")));
}

TEST_F(NodeTableTest, NameStaysReadableAtEveryWidthAndADateIsNeverCutShort) {
    openScan();
    NodeTable table(*app);
    show(table);
    // Shows every column, which makes the narrow widths below as tight as they can get.
    for (int column = 0; column < NodeTableModel::columnTotal; ++column)
        table.setColumnShown(column, true);
    QHeaderView* header = table.view()->horizontalHeader();
    // Sums the sections to compare with the viewport. A hidden section would count as 0.
    auto shownWidths = [&] {
        int total = 0;
        for (int column = 0; column < NodeTableModel::columnTotal; ++column)
            total += header->sectionSize(column);
        return total;
    };
    QString date = table.model().index(0, Column::modified).data().toString();
    ASSERT_FALSE(date.isEmpty());
    // Goes from a width with room to spare down to a narrow one, so that the columns' minimum
    // widths come into play.
    for (int width : {1400, 900, 600, 370}) {
        SCOPED_TRACE(width);
        table.resize(width, 400);
        settle();
        // Read after settling, because the columns share the viewport's width, not the table's. If
        // they need 500 in a viewport of 350, the scroll bar must reach 150.
        int viewport = table.view()->viewport()->width();
        EXPECT_GE(header->sectionSize(Column::name), NodeTableModel::columns[Column::name].minimumWidth);
        EXPECT_GE(header->sectionSize(Column::modified), NodeTableDelegate::textCellWidth(date));
        EXPECT_GE(header->sectionSize(Column::kind),
                  NodeTableDelegate::textCellWidth(QStringLiteral("Folder")))
            << "a kind is never cut while the table scrolls sideways instead";
        // Every column on screen while their minimums fit; past that, sideways.
        if (shownWidths() <= viewport)
            EXPECT_EQ(shownWidths(), viewport);
        else
            EXPECT_EQ(table.view()->horizontalScrollBar()->maximum(), shownWidths() - viewport);
    }
    // Wide, Name takes what the others leave.
    table.resize(1400, 400);
    settle();
    EXPECT_GT(header->sectionSize(Column::name), NodeTableModel::columns[Column::name].idealWidth);
    // A maximum of 0 means that nothing lies off to the side, so Name grew into the free room
    // without pushing a column out.
    EXPECT_EQ(table.view()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(NodeTableTest, TheKindColumnHoldsTheWidestKindOfItsRows) {
    index->nodes.push_back(makeNode(1, 40, 1, "db.sqlite-wal", NodeKind::file, 1));
    openScan();
    NodeTable table(*app);
    show(table);
    QHeaderView* header = table.view()->horizontalHeader();
    // Measured with the delegate's own function, so the expected width follows the font in use.
    int wal = NodeTableDelegate::textCellWidth(QStringLiteral("SQLITE-WAL"));
    for (int width : {900, 560, 420}) {
        SCOPED_TRACE(width);
        table.resize(width, 400);
        settle();
        EXPECT_GE(header->sectionSize(Column::kind), wal);
    }

    // The rule: the widest label of the rows and of the common ones, within the column's limits.
    const NodeTableModel::ColumnSpec& spec = NodeTableModel::columns[Column::kind];
    int folder = NodeTableDelegate::textCellWidth(QStringLiteral("Folder"));
    // With no rows the common labels still count, so the column is at least as wide as "Folder"
    // needs and never below its minimum.
    EXPECT_EQ(NodeTable::kindWidth({}), std::max(folder, spec.minimumWidth));
    std::vector<FileNode> rows{makeNode(1, 2, 1, "db.sqlite-wal", NodeKind::file, 1)};
    EXPECT_EQ(NodeTable::kindWidth(rows), wal);
    rows.push_back(makeNode(1, 3, 1, "a.averyveryverylongextension", NodeKind::file, 1));
    // One very long extension may not take over the table: the width stops at the column's
    // maximum, which is optional in the spec and set for this column.
    EXPECT_EQ(NodeTable::kindWidth(rows), *spec.maximumWidth);
}

} // namespace
} // namespace brevanto::test
