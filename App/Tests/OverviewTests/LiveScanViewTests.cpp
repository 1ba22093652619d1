// The live scan view on progress records written by hand: what the header says, which
// root is listed, the order and texts of the rows, and the placeholder.

#include "Design/ElidedLine.h"
#include "Design/Metric.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "LiveScanFixture.h"
#include "Overview/LiveEntriesModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace brevanto {
namespace {

using test::liveEntry;
using test::liveRoot;
using test::progressOf;

// A role without data gives an empty string, so a missing text shows up as a failed comparison.
QString cell(const LiveScanView& view, int row, int column, int role = Qt::DisplayRole) {
    return view.entries()->index(row, column).data(role).toString();
}

// Reads the names from top to bottom, so comparing the result checks the number of rows and their
// order together.
std::vector<QString> names(const LiveScanView& view) {
    std::vector<QString> shown;
    for (int row = 0; row < view.entries()->rowCount(); ++row)
        shown.push_back(cell(view, row, LiveEntriesModel::name));
    return shown;
}

// MARK: Rules

TEST(LiveScanRules, TitleNamesTheTargetOrTheStop) {
    Volume volume;
    volume.name = "Data";
    // A folder is named by the last part of its path, and without a selection the name is empty
    // but the space before the ellipsis stays. While cancelling, the target is not named. The
    // literal with \xFF is split because the b after it is a hexadecimal digit and would become
    // part of the escape.
    struct Case {
        AppModel::Activity activity;
        std::optional<ScanTarget> selection;
        const char* title;
    } cases[] = {
        {AppModel::Activity::scanning, ScanTarget::volume(volume), "Scanning Data\u2026"},
        {AppModel::Activity::scanning, ScanTarget::folder(RawPath("/home/ana/Caf\xC3\xA9")),
         "Scanning Caf\u00E9\u2026"},
        // A name that is not UTF-8 is shown as the rest of the program shows it.
        {AppModel::Activity::scanning,
         ScanTarget::folder(RawPath("/srv/a\xFF"
                                    "b")),
         "Scanning a\\xFFb\u2026"},
        {AppModel::Activity::scanning, std::nullopt, "Scanning \u2026"},
        {AppModel::Activity::cancelling, ScanTarget::volume(volume), "Stopping\u2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveScanView::title(c.activity, c.selection), QString::fromUtf8(c.title));
}

// Having no record and having a record with an empty path give the same single space. A tab in a
// path is escaped, so the path stays on one line.
TEST(LiveScanRules, PathLineIsASpaceWithoutAPath) {
    EXPECT_EQ(LiveScanView::pathLine(std::nullopt), QStringLiteral(" "));
    ScanProgress progress;
    EXPECT_EQ(LiveScanView::pathLine(progress), QStringLiteral(" "));
    progress.currentPath = RawPath("/home/a\tb");
    EXPECT_EQ(LiveScanView::pathLine(progress), QStringLiteral("/home/a\\x09b"));
}

TEST(LiveScanRules, ElapsedInWholeMinutesAndSeconds) {
    using namespace std::chrono_literals;
    // Fractions are cut, not rounded: 59.9 seconds is 59s. Seconds are left out when they are zero
    // after a whole minute, minutes do not turn into hours (3,725 seconds is 62 times 60 plus 5),
    // and a negative time counts as zero.
    struct Case {
        std::chrono::nanoseconds elapsed;
        const char* text;
    } cases[] = {
        {0ns, "0s"}, {400ms, "0s"},  {999ms, "0s"},     {1s, "1s"},  {59900ms, "59s"},
        {60s, "1m"}, {61s, "1m 1s"}, {3725s, "62m 5s"}, {-3s, "0s"},
    };
    // The locale is passed in because this test has no scope that sets the number format.
    for (const Case& c : cases)
        EXPECT_EQ(LiveScanView::elapsedText(c.elapsed, "en_US"), QString::fromUtf8(c.text))
            << c.elapsed.count();
}

// The arguments are the chosen index and the number of roots. The result indexes the list of
// roots, so a choice of 5 among 3 becomes 2 and a negative one becomes 0.
TEST(LiveScanRules, ShownRootIsClampedToTheLast) {
    EXPECT_EQ(LiveScanView::shownRoot(0, 1), 0u);
    EXPECT_EQ(LiveScanView::shownRoot(1, 3), 1u);
    EXPECT_EQ(LiveScanView::shownRoot(5, 3), 2u);
    EXPECT_EQ(LiveScanView::shownRoot(-1, 3), 0u);
}

// By allocated size the values are 10, 30, 10, 30, so b and d come first and each pair keeps its
// input order. By logical size 300 and 200 lead and the two entries of 100 stay as b, d. Without a
// stable order, equal rows could change places from one record to the next.
TEST(LiveScanRules, RowsSortLargestFirstKeepingTheScannersOrderForTies) {
    std::vector<LiveEntry> entries{liveEntry(1, "a", 10, 300), liveEntry(2, "b", 30, 100),
                                   liveEntry(3, "c", 10, 200), liveEntry(4, "d", 30, 100)};
    auto ids = [](const std::vector<LiveEntry>& rows) {
        std::vector<std::int64_t> shown;
        for (const LiveEntry& row : rows)
            shown.push_back(row.id);
        return shown;
    };
    EXPECT_EQ(ids(LiveEntriesModel::sorted(entries, SizeMetric::allocated)),
              (std::vector<std::int64_t>{2, 4, 1, 3}));
    EXPECT_EQ(ids(LiveEntriesModel::sorted(entries, SizeMetric::logical)),
              (std::vector<std::int64_t>{1, 3, 2, 4}));
}

TEST(LiveScanRules, CellTexts) {
    // The expected texts use US English separators, and this test does not get the scope from the
    // fixture.
    test::ViewTestScope scope;
    // Works on a copy and clears the one field that liveEntry has no parameter for. Entries not
    // passed through here count as entered.
    auto notEntered = [](LiveEntry entry) {
        entry.isEntered = false;
        return entry;
    };
    // The lower-bound sign appears when an entry is unfinished or carries the incomplete flag, so
    // a finished folder can show it and still read Done. Directories show an item count even when
    // it is 0, other kinds a dash. Stopping changes the texts of unfinished entries only: an
    // entered one keeps its numbers, and one that was never entered loses both.
    struct Case {
        LiveEntry entry;
        bool stopped;
        const char* size;
        const char* items;
        const char* status;
    } cases[] = {
        {liveEntry(1, "done.bin", 1'500'000, 1'400'000), false, "1.50 MB", "\u2014", "Done"},
        // Still growing: a lower bound.
        {liveEntry(2, "src", 2'000, 1'000, NodeKind::directory, false, {}, 12'345), false, "\u2265 2.00 KB",
         "12,345", "Measuring"},
        // Finished, but part of it could not be measured.
        {liveEntry(3, "locked", 4'096, 10, NodeKind::directory, true, NodeFlags::incomplete, 3), false,
         "\u2265 4.10 KB", "3", "Done"},
        {liveEntry(4, "link", 0, 12, NodeKind::symlink), false, "0 bytes", "\u2014", "Done"},
        {liveEntry(5, "fifo", 0, 0, NodeKind::other), false, "0 bytes", "\u2014", "Done"},
        // Waiting for a worker while the scan runs.
        {notEntered(liveEntry(6, "etc", 0, 0, NodeKind::directory, false)), false, "\u2265 0 bytes", "0",
         "Measuring"},
        // The scan is being stopped: what was entered stops where it was, what was not
        // is not measured at all, what was done stays done.
        {liveEntry(7, "usr", 8'000, 4'000, NodeKind::directory, false, NodeFlags::incomplete, 40), true,
         "\u2265 8.00 KB", "40", "Stopped"},
        {notEntered(liveEntry(8, "etc", 0, 0, NodeKind::directory, false, NodeFlags::incomplete)), true,
         "\u2014", "\u2014", "Not measured"},
        {liveEntry(9, "boot", 4'096, 10, NodeKind::directory, true, {}, 2), true, "4.10 KB", "2", "Done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.id);
        EXPECT_EQ(
            LiveEntriesModel::sizeText(c.entry, SizeMetric::allocated, ByteUnitStyle::decimal, c.stopped),
            QString::fromUtf8(c.size));
        EXPECT_EQ(LiveEntriesModel::itemsText(c.entry, c.stopped), QString::fromUtf8(c.items));
        // The status goes through the state, so this checks both the choice of the state and its
        // wording.
        EXPECT_EQ(LiveEntriesModel::statusText(LiveEntriesModel::state(c.entry, c.stopped)),
                  QString::fromUtf8(c.status));
    }
}

// MARK: View

using LiveScanViewTest = test::LiveScanTest;

// The fixture has set the selection and the activity but no progress, so the title must come from
// those two alone, and the view must read them when it is constructed.
TEST_F(LiveScanViewTest, BeforeTheFirstRecordOnlyTheTitleAndStop) {
    LiveScanView view(*model);
    EXPECT_TRUE(view.showsPlaceholder());
    EXPECT_EQ(view.titleText()->text(), QStringLiteral("Scanning Projects\u2026"));
    EXPECT_EQ(view.pathText()->text(), QStringLiteral(" "));
    for (Metric* counter : view.counters())
        EXPECT_TRUE(counter->isHidden());
    EXPECT_TRUE(view.stopButton()->isEnabled());
    EXPECT_EQ(view.entries()->rowCount(), 0);
}

TEST_F(LiveScanViewTest, ARecordWithoutRootsShowsTheCountersAndThePlaceholder) {
    LiveScanView view(*model);
    // The counters are filled from the record's totals, not from the roots, so they appear while
    // there is still nothing to list.
    model->setProgress(progressOf({}));
    EXPECT_TRUE(view.showsPlaceholder());
    std::vector<QString> values;
    for (Metric* counter : view.counters()) {
        EXPECT_FALSE(counter->isHidden());
        values.push_back(counter->value());
    }
    EXPECT_EQ(values[0], QStringLiteral("1,234,567"));
    EXPECT_EQ(values[1], QStringLiteral("8,910"));
    EXPECT_EQ(values[2], QStringLiteral("5.30 GB"));
    // The expected text comes from the same function the view offers, so this checks only that the
    // record's 83 seconds reach the counter; the format has its own test.
    EXPECT_EQ(values[3], LiveScanView::elapsedText(std::chrono::seconds(83)));
    EXPECT_EQ(view.pathText()->text(),
              QStringLiteral("/home/tester/Projects/brevanto/build/Packages/StorageCore"));
    EXPECT_EQ(view.entries()->rowCount(), 0);
}

TEST_F(LiveScanViewTest, OneRootHasNoSelectorSeveralHaveOneSegmentEach) {
    LiveScanView view(*model);
    view.resize(900, 500);
    view.show();
    model->setProgress(progressOf({liveRoot("/home/tester/Projects", {liveEntry(1, "a", 10, 10)})}));
    EXPECT_FALSE(view.showsPlaceholder());
    // Visibility is asked relative to the view, so the answer does not depend on whether the
    // window is already on the screen.
    EXPECT_FALSE(view.rootSelector()->isVisibleTo(&view));
    EXPECT_TRUE(view.table()->isVisibleTo(&view));
    EXPECT_TRUE(view.footnoteText()->isVisibleTo(&view));

    model->setProgress(progressOf(
        {liveRoot("/", {liveEntry(1, "usr", 10, 10)}), liveRoot("/home", {liveEntry(2, "tester", 20, 20)})}));
    ASSERT_TRUE(view.rootSelector()->isVisibleTo(&view));
    ASSERT_EQ(view.rootSelector()->count(), 2);
    // Its tabs were added while it was hidden: it still gets the room they need.
    QCoreApplication::processEvents();
    EXPECT_GE(view.rootSelector()->height(), view.rootSelector()->sizeHint().height());
    EXPECT_EQ(view.rootSelector()->tabText(0), QStringLiteral("/"));
    EXPECT_EQ(view.rootSelector()->tabText(1), QStringLiteral("/home"));
    EXPECT_EQ(view.rootSelector()->accessibleName(), QStringLiteral("Part"));
    EXPECT_EQ(names(view), std::vector<QString>{QStringLiteral("usr")});

    // Changing the tab stands for the user's choice: the rows must switch at once, without waiting
    // for another record.
    view.rootSelector()->setCurrentIndex(1);
    EXPECT_EQ(view.rootIndex(), 1);
    EXPECT_EQ(names(view), std::vector<QString>{QStringLiteral("tester")});
}

// The view keeps two numbers apart: rootIndex is what was chosen, and the selector's current index
// is what can be shown now.
TEST_F(LiveScanViewTest, AChoicePastTheLastRootShowsTheLastAndIsKept) {
    LiveScanView view(*model);
    auto three = progressOf({liveRoot("/a", {liveEntry(1, "in a", 1, 1)}),
                             liveRoot("/b", {liveEntry(2, "in b", 1, 1)}),
                             liveRoot("/c", {liveEntry(3, "in c", 1, 1)})});
    model->setProgress(three);
    view.rootSelector()->setCurrentIndex(2);
    ASSERT_EQ(view.rootIndex(), 2);

    // With two roots the choice of 2 is clamped to 1 for display. If the selector's own change
    // were taken as a new choice, the third root would not come back at the end of this test.
    model->setProgress(progressOf(
        {liveRoot("/a", {liveEntry(1, "in a", 1, 1)}), liveRoot("/b", {liveEntry(2, "in b", 1, 1)})}));
    EXPECT_EQ(names(view), std::vector<QString>{QStringLiteral("in b")});
    EXPECT_EQ(view.rootSelector()->currentIndex(), 1);
    EXPECT_EQ(view.rootIndex(), 2);

    // One root left: no selector, and still the last (only) root.
    model->setProgress(progressOf({liveRoot("/a", {liveEntry(1, "in a", 1, 1)})}));
    EXPECT_EQ(names(view), std::vector<QString>{QStringLiteral("in a")});
    EXPECT_EQ(view.rootIndex(), 2);

    // The roots come back: the choice made before holds.
    model->setProgress(three);
    EXPECT_EQ(names(view), std::vector<QString>{QStringLiteral("in c")});
}

TEST_F(LiveScanViewTest, TheLargestTwoHundredOfThreeHundredFifty) {
    std::vector<LiveEntry> entries;
    // Sizes rise from 1,000 to 1,199 bytes, the reverse of the order shown, so entry 199 must move
    // from last to first.
    for (int i = 0; i < 200; ++i)
        entries.push_back(liveEntry(i + 1, "entry " + std::to_string(i), 1'000 + i, 1'000 + i));
    LiveScanView view(*model);
    // The record carries 200 entries and reports 350; the footnote takes its two numbers from
    // these.
    model->setProgress(progressOf({liveRoot("/home/tester/Projects", entries, 350)}));
    EXPECT_EQ(view.entries()->rowCount(), 200);
    EXPECT_EQ(cell(view, 0, LiveEntriesModel::name), QStringLiteral("entry 199"));
    EXPECT_EQ(
        view.footnoteText()->text(),
        QStringLiteral("\u2265 marks sizes that are still growing or include unreadable folders. Showing the "
                       "largest 200 of 350 items in /home/tester/Projects."));
}

TEST_F(LiveScanViewTest, TheMetricRenamesTheColumnAndReordersButNotTheMeasuredCounter) {
    LiveScanView view(*model);
    // The two entries swap places with the metric: 100 against 5,000 bytes allocated, 9,000
    // against 4,000 logical.
    model->setProgress(progressOf(
        {liveRoot("/p", {liveEntry(1, "sparse", 100, 9'000), liveEntry(2, "dense", 5'000, 4'000)})}));
    auto title = [&] {
        return view.entries()->headerData(LiveEntriesModel::size, Qt::Horizontal).toString();
    };
    EXPECT_EQ(title(), QStringLiteral("Allocated"));
    EXPECT_EQ(names(view), (std::vector<QString>{QStringLiteral("dense"), QStringLiteral("sparse")}));
    EXPECT_EQ(cell(view, 0, LiveEntriesModel::size), QStringLiteral("5.00 KB"));
    // Kept from before the change, because this counter must go on showing the allocated total
    // whichever metric the table uses.
    QString measured = view.counters()[2]->value();

    // No new record follows, so the view has to rework the one it has when the metric or the unit
    // style changes.
    model->setMetric(SizeMetric::logical);
    EXPECT_EQ(title(), QStringLiteral("Logical"));
    EXPECT_EQ(names(view), (std::vector<QString>{QStringLiteral("sparse"), QStringLiteral("dense")}));
    EXPECT_EQ(cell(view, 0, LiveEntriesModel::size), QStringLiteral("9.00 KB"));
    // Shares follow: 9,000 of the root's logical 13,000.
    EXPECT_EQ(view.entries()->index(0, LiveEntriesModel::share).data(LiveEntriesModel::usedRole).toLongLong(),
              9'000);
    EXPECT_EQ(
        view.entries()->index(0, LiveEntriesModel::share).data(LiveEntriesModel::totalRole).toLongLong(),
        13'000);
    EXPECT_EQ(view.counters()[2]->value(), measured);

    model->setUnitStyle(ByteUnitStyle::binary);
    // 9,000 divided by 1,024 is 8.789, shown with two decimals.
    EXPECT_EQ(cell(view, 0, LiveEntriesModel::size), QStringLiteral("8.79 KiB"));
}

// The root's total is 0 here and is given out as 1, so whoever draws the bar computes 0 / 1 and
// not 0 / 0.
TEST_F(LiveScanViewTest, ARootThatMeasuredNothingDividesByOne) {
    LiveScanView view(*model);
    model->setProgress(
        progressOf({liveRoot("/p", {liveEntry(1, "empty", 0, 0, NodeKind::directory, false)})}));
    QModelIndex share = view.entries()->index(0, LiveEntriesModel::share);
    EXPECT_EQ(share.data(LiveEntriesModel::usedRole).toLongLong(), 0);
    EXPECT_EQ(share.data(LiveEntriesModel::totalRole).toLongLong(), 1);
}

TEST_F(LiveScanViewTest, RowsSayNoAccessAndLowerBounds) {
    LiveScanView view(*model);
    // The folder is finished but flagged, so it reads Done and still has a lower bound. With 4,096
    // bytes against 10 it is row 0.
    model->setProgress(
        progressOf({liveRoot("/p", {liveEntry(1, "private", 4'096, 4'096, NodeKind::directory, true,
                                              NodeFlags{NodeFlags::unreadable, NodeFlags::incomplete}),
                                    liveEntry(2, "notes.txt", 10, 10)})}));
    EXPECT_EQ(cell(view, 0, LiveEntriesModel::name), QStringLiteral("private"));
    // The visible name stays plain; the missing access is told in the accessible text and through
    // a role of its own.
    EXPECT_EQ(cell(view, 0, LiveEntriesModel::name, Qt::AccessibleTextRole),
              QStringLiteral("private, No access"));
    EXPECT_TRUE(view.entries()->index(0, 0).data(LiveEntriesModel::unreadableRole).toBool());
    EXPECT_EQ(cell(view, 0, LiveEntriesModel::size), QStringLiteral("\u2265 4.10 KB"));
    EXPECT_EQ(cell(view, 0, LiveEntriesModel::status), QStringLiteral("Done"));
    EXPECT_EQ(cell(view, 1, LiveEntriesModel::name, Qt::AccessibleTextRole), QStringLiteral("notes.txt"));
    EXPECT_FALSE(view.entries()->index(1, 0).data(LiveEntriesModel::unreadableRole).toBool());
}

TEST_F(LiveScanViewTest, TheTableNeitherSelectsNorSorts) {
    LiveScanView view(*model);
    EXPECT_EQ(view.table()->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_FALSE(view.table()->isSortingEnabled());
    EXPECT_FALSE(view.table()->horizontalHeader()->sectionsClickable());
    model->setProgress(progressOf({liveRoot("/p", {liveEntry(1, "a", 10, 10)})}));
    // The model's flags are checked apart from the table's selection mode, because either could
    // allow selection without the other.
    EXPECT_FALSE(view.entries()->flags(view.entries()->index(0, 0)).testFlag(Qt::ItemIsSelectable));
}

TEST_F(LiveScanViewTest, StopAsksOnceAndTheTitleSaysStopping) {
    LiveScanView view(*model);
    model->setProgress(progressOf({liveRoot("/p", {liveEntry(1, "a", 10, 10)})}));
    // The click has to travel through the view to the model and back: the model's new activity
    // changes the title and disables the button, which prevents a second request.
    QTest::mouseClick(view.stopButton(), Qt::LeftButton);
    EXPECT_EQ(model->activity(), AppModel::Activity::cancelling);
    EXPECT_EQ(view.titleText()->text(), QStringLiteral("Stopping\u2026"));
    EXPECT_FALSE(view.stopButton()->isEnabled());

    // The scanner's last record after the stop: no folder left unmeasured reads as done.
    LiveEntry etc = liveEntry(2, "etc", 0, 0, NodeKind::directory, false, NodeFlags::incomplete);
    etc.isEntered = false;
    // The activity is still cancelling when this record arrives, and that is what makes its
    // unfinished rows read as stopped. The entry with 9,000 bytes sorts above the one with none.
    model->setProgress(progressOf({liveRoot(
        "/p",
        {liveEntry(3, "usr", 9'000, 9'000, NodeKind::directory, false, NodeFlags::incomplete, 5), etc})}));
    EXPECT_EQ(cell(view, 0, LiveEntriesModel::name), QStringLiteral("usr"));
    EXPECT_EQ(cell(view, 0, LiveEntriesModel::status), QStringLiteral("Stopped"));
    EXPECT_EQ(cell(view, 1, LiveEntriesModel::size), QStringLiteral("\u2014"));
    EXPECT_EQ(cell(view, 1, LiveEntriesModel::status), QStringLiteral("Not measured"));
}

TEST_F(LiveScanViewTest, TheScrollPositionSurvivesARecord) {
    std::vector<LiveEntry> entries;
    // Sizes fall by one from 100,000, so there are no ties and the order of the rows is known.
    for (int i = 0; i < 120; ++i)
        entries.push_back(liveEntry(i + 1, "entry " + std::to_string(i), 100'000 - i, 1));
    LiveScanView view(*model);
    view.resize(800, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    model->setProgress(progressOf({liveRoot("/p", entries)}));
    QCoreApplication::processEvents(); // the table lays out its rows
    view.table()->verticalScrollBar()->setValue(600);
    // Confirms that the value was not clamped. With 120 rows, 600 is reachable only if the table
    // scrolls by pixels and its rows are already laid out.
    ASSERT_EQ(view.table()->verticalScrollBar()->value(), 600);
    entries.push_back(liveEntry(500, "late", 5, 5));
    // Entry 3 grows from 99,997 to 100,004 bytes and passes the first row, while the new entry of
    // 5 bytes goes to the end. The record therefore reorders rows above the scroll position and
    // adds one below it.
    entries[3].measurement.allocatedBytes += 7;
    model->setProgress(progressOf({liveRoot("/p", entries)}));
    // Lets any postponed layout run first, since that could still move the scroll bar after the
    // record.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.entries()->rowCount(), 121);
    EXPECT_EQ(view.table()->verticalScrollBar()->value(), 600);
}

} // namespace
} // namespace brevanto
