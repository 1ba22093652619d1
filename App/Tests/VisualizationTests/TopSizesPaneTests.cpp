// The Top Sizes pane over the explorer model and the fake index, which holds its answers
// and hands them back in any order the test chooses.

#include "ExplorerTests/ExplorerViewFixture.h"
#include "Visualization/TopSizesPane.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using Scope = TopSizesModel::Scope;
using test::makeNode;

// The share is taken first, then raised to the minimum of 3, and last cut to the track. The order
// matters: 50 of 100 in a track of 2 gives 1, is raised to 3 and ends at 2, so the minimum can't
// push a bar out of its track. 300 of 100 in 200 would be 600 and is cut to 200.
TEST(TopSizesRules, TheBarIsItsShareOfTheFirstRowAtLeastThreeWideAndNeverWiderThanItsTrack) {
    struct Case {
        std::int64_t size, top;
        double track, width;
    };
    const Case cases[] = {
        {50, 100, 200, 100},  {100, 100, 200, 200}, {0, 1, 200, 3}, {1, 1'000'000'000, 200, 3},
        {300, 100, 200, 200}, // a later row larger than the first (the explorer sorted otherwise)
        {50, 0, 200, 200},    // a scale below 1 counts as 1
        {50, 100, 2, 2},      // a track narrower than the minimum
        {50, 100, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TopSizesModel::barWidth(c.size, c.top, c.track), c.width)
            << c.size << " of " << c.top << " in " << c.track;
}

// The scale is the size of the first row and not the largest one: {empty, big} gives 1, the 0 of
// `empty` raised to 1, although `big` holds 500. An empty list gives 1 as well, so a bar's share
// has no zero to divide by.
TEST(TopSizesRules, TheScaleIsTheFirstRowRaisedToOne) {
    EXPECT_EQ(TopSizesModel::top({}, SizeMetric::allocated), 1);
    const FileNode empty = makeNode(1, 2, 1, "empty", NodeKind::file, 0);
    // The last argument is the logical size, so this file is 500 allocated and 800 logical.
    const FileNode big = makeNode(1, 3, 1, "big", NodeKind::file, 500, {}, 800);
    EXPECT_EQ(TopSizesModel::top({empty, big}, SizeMetric::allocated), 1);
    EXPECT_EQ(TopSizesModel::top({big, empty}, SizeMetric::allocated), 500);
    EXPECT_EQ(TopSizesModel::top({big, empty}, SizeMetric::logical), 800);
}

TEST(TopSizesRules, ScopeTitles) {
    EXPECT_EQ(TopSizesModel::title(Scope::here), "In this folder");
    EXPECT_EQ(TopSizesModel::title(Scope::files), "Biggest files anywhere");
    EXPECT_EQ(TopSizesModel::title(Scope::folders), "Biggest folders anywhere");
}

/// /data (1) with the folders Media (2, incomplete) and Docs (3), and files whose
/// allocated and logical orders differ: big.iso (10) 900 / 100 logical, sparse.img (11)
/// 100 / 5,000 logical, and in Media clip.mov (12) 500 / 500.
class TopSizesPaneTest : public test::FakeIndexViews {
protected:
    // The index is filled before any scan is opened, so a test may still change `index->nodes` as
    // long as it does so before show(). The second argument of makeNode is the node's id and the
    // third its parent's, which is absent for the root.
    TopSizesPaneTest() {
        index->nodes = {
            makeNode(1, 1, std::nullopt, "/data", NodeKind::directory, 2000),
            makeNode(1, 2, 1, "Media", NodeKind::directory, 600, NodeFlags::incomplete),
            makeNode(1, 3, 1, "Docs", NodeKind::directory, 40),
            makeNode(1, 10, 1, "big.iso", NodeKind::file, 900, {}, 100),
            makeNode(1, 11, 1, "sparse.img", NodeKind::file, 100, {}, 5000),
            makeNode(1, 12, 2, "clip.mov", NodeKind::file, 500),
        };
    }

    // Has to come first in a test, since `pane` is null until it has run. The scan is open and the
    // mode chosen before the pane is built over them. The pane gets a size and is shown because
    // rowRect(), barRect() and childAt() are read from its real layout.
    void show() {
        openScan();
        explorer->setMode(ExplorerModel::Mode::topSizes);
        test::settle();
        pane = std::make_unique<TopSizesPane>(*app, *explorer);
        pane->resize(700, 500);
        pane->show();
        test::settle();
    }
    // Clicks the real button, so the change takes the same way as a user's. While `index->holding`
    // is set, the read this starts is still unanswered when the method returns.
    void choose(Scope scope) {
        pane->segment(scope)->click();
        test::settle();
    }
    std::vector<int64_t> shown() const { return test::ids(pane->shownRows()); }
    /// Answers the held read of `operation` made `nth` (0 the oldest still held).
    void release(const std::string& operation, size_t nth = 0) {
        // The `&&` lets `nth` count down only on reads of the wanted operation. With files and
        // folders held in that order, release("largestDirectories") passes over index 0 without
        // touching `nth` and answers index 1.
        for (size_t i = 0; i < index->heldCount(); ++i)
            if (index->heldOperation(i) == operation && nth-- == 0) {
                index->release(i);
                test::settle();
                return;
            }
        ADD_FAILURE() << "no held " << operation;
    }
    // Takes a point of the pane and delivers the event to the child widget under it, in that
    // child's own coordinates. The handlers run before this returns and nothing is settled, so a
    // test can look at the state between the gesture and the work it queues.
    void send(QEvent::Type type, QPoint point) {
        QWidget* target = pane->childAt(point);
        ASSERT_NE(target, nullptr);
        QPoint local = target->mapFrom(pane.get(), point);
        // On a release the left button is the one that changed but is no longer held, so the set
        // of held buttons is empty.
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // Sends the four events Qt delivers for a double click, the second press arriving as
    // MouseButtonDblClick. The row's centre is taken once, so all four land on the same point.
    void doubleClick(size_t row) {
        const QPoint point = pane->rowRect(row).center();
        send(QEvent::MouseButtonPress, point);
        send(QEvent::MouseButtonRelease, point);
        send(QEvent::MouseButtonDblClick, point);
        send(QEvent::MouseButtonRelease, point);
    }

    // Answers left held would keep the index and the explorer's waits alive in each other.
    void TearDown() override {
        // Holding ends before the release, so that a read started by one of these answers isn't
        // held in its turn. The pane is still alive here, as the fixture's members are destroyed
        // only after TearDown().
        index->holding = false;
        index->releaseAll();
        test::settle();
    }

    // Null until show(). As a member of the derived fixture it is destroyed before the base
    // class's members, and so before the app and explorer it refers to.
    std::unique_ptr<TopSizesPane> pane;
};

TEST_F(TopSizesPaneTest, InThisFolderShowsTheExplorersRowsAndLoadsNothing) {
    show();
    EXPECT_EQ(pane->model().scope(), Scope::here);
    EXPECT_TRUE(pane->segment(Scope::here)->isChecked());
    EXPECT_EQ(shown(), rowIDs());
    // The two counts are added, so 0 means that neither whole-scan read was made.
    EXPECT_EQ(index->countOf("largestFiles") + index->countOf("largestDirectories"), 0);
    EXPECT_FALSE(pane->showsSpinner());
}

TEST_F(TopSizesPaneTest, InThisFolderRanksBySizeWhateverOrderTheExplorerListsIn) {
    show();
    // An order chosen in another mode stays with the explorer; the ranking and its scale
    // still start from the largest item.
    explorer->sort(ChildOrder::Key::name(), true);
    test::settle();
    ASSERT_EQ(test::ids(explorer->rows()), (std::vector<int64_t>{10, 3, 2, 11})) << "by name";
    // By allocated size: big.iso 900, Media 600, sparse.img 100, Docs 40.
    EXPECT_EQ(shown(), (std::vector<int64_t>{10, 2, 11, 3}));
    // Rows 1 and 3 are Media and Docs. Against the 900 of big.iso their bars take about 67% and 4%
    // of the track.
    EXPECT_LT(pane->barRect(3).width(), pane->barRect(1).width() / 2) << "Docs 40 against Media 600";

    app->setMetric(SizeMetric::logical);
    test::settle();
    EXPECT_EQ(shown().front(), 11) << "sparse.img, 5,000 logical bytes";
}

TEST_F(TopSizesPaneTest, TheSegmentsKeepTheirTitlesWholeAndAskForNoWidthInANarrowPane) {
    show();
    std::vector<QAbstractButton*> segments;
    int widest = 0;
    for (Scope scope : TopSizesModel::scopes) {
        segments.push_back(pane->segment(scope));
        widest = std::max(widest, pane->segment(scope)->sizeHint().width());
    }
    // The pane beside the inspector in a window of 900 × 600, and wide.
    for (int width : {380, 700}) {
        SCOPED_TRACE(width);
        pane->resize(width, 500);
        test::settle();
        // A segment is compared with the ones before it, so each pair is checked once.
        for (size_t i = 0; i < segments.size(); ++i) {
            QRect placed(segments[i]->mapTo(pane.get(), QPoint(0, 0)), segments[i]->size());
            EXPECT_GE(placed.width(), segments[i]->sizeHint().width()) << "not squeezed: " << i;
            EXPECT_LE(placed.right(), width) << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(placed.intersects(
                    QRect(segments[j]->mapTo(pane.get(), QPoint(0, 0)), segments[j]->size())))
                    << i << " over " << j;
        }
    }
    // Holds for the last width of the loop, 700, at which the pane still stands. At 380 the
    // segments may take more than one line.
    EXPECT_EQ(pane->segment(Scope::folders)->y(), pane->segment(Scope::here)->y()) << "one line when wide";
    // The pane never asks the window for more than its widest segment and margins, so
    // the sidebar beside it keeps its width in this mode as in every other.
    EXPECT_LE(pane->minimumSizeHint().width(), widest + 2 * 12 + 48 + 12);
}

TEST_F(TopSizesPaneTest, FiftyOneLoadedRowsShowTheFirstFifty) {
    // Keeps the root alone. Sizes then fall from 1,000 to 950 as the ids rise from 100 to 150, so
    // the row left out is the smallest, id 150.
    index->nodes.resize(1);
    for (int64_t i = 0; i < 51; ++i)
        index->nodes.push_back(makeNode(1, 100 + i, 1, "f" + std::to_string(i), NodeKind::file, 1000 - i));
    show();
    ASSERT_EQ(explorer->rows().size(), 51u);
    std::vector<int64_t> first = rowIDs();
    first.resize(50);
    EXPECT_EQ(shown(), first);
}

TEST_F(TopSizesPaneTest, AStaleAnswerIsDroppedAndLeavesTheSpinnerOfTheNewerLoad) {
    show();
    // Set only after show(), whose own reads must be answered. The two held below are then just
    // the files and folders reads.
    index->holding = true;
    choose(Scope::files);
    EXPECT_TRUE(pane->model().loading());
    EXPECT_TRUE(pane->showsSpinner());
    choose(Scope::folders);
    ASSERT_EQ(index->heldCount(), 2u);

    // The older read is answered while the model waits for folders. Its rows must not be stored,
    // and it must not end the loading state, which now belongs to the other read.
    release("largestFiles");
    EXPECT_TRUE(pane->model().anywhere().empty()) << "the files answer came for an older key";
    EXPECT_TRUE(pane->model().loading());
    release("largestDirectories");
    EXPECT_FALSE(pane->model().loading());
    EXPECT_FALSE(pane->showsSpinner());
    EXPECT_EQ(shown(), (std::vector<int64_t>{2, 3}));
}

TEST_F(TopSizesPaneTest, TheNewerAnswerStandsWhenTheOlderOneArrivesLast) {
    show();
    index->holding = true;
    choose(Scope::files);
    choose(Scope::folders);
    release("largestDirectories");
    EXPECT_EQ(shown(), (std::vector<int64_t>{2, 3}));
    // The opposite order to the test above: loading is already over when the older answer comes,
    // so only its outdated key keeps it from replacing the folders.
    release("largestFiles");
    EXPECT_EQ(shown(), (std::vector<int64_t>{2, 3}));
    EXPECT_FALSE(pane->model().loading());
}

TEST_F(TopSizesPaneTest, AMetricChangeReloadsTheBiggestFilesByTheNewMetric) {
    show();
    choose(Scope::files);
    EXPECT_EQ(shown(), (std::vector<int64_t>{10, 12, 11}));
    EXPECT_EQ(index->countOf("largestFiles"), 1);
    EXPECT_EQ(index->callsOf("largestFiles")[0].limit, 50);

    // The metric is part of the key, so changing it makes a new key and a second read. By
    // allocated size the order is 900, 500, 100; by logical size it is 5,000, 500, 100 with
    // sparse.img first.
    app->setMetric(SizeMetric::logical);
    test::settle();
    EXPECT_EQ(index->countOf("largestFiles"), 2);
    EXPECT_EQ(shown(), (std::vector<int64_t>{11, 12, 10}));
    EXPECT_EQ(pane->model().key(), (TopSizesModel::TaskKey{Scope::files, 1, SizeMetric::logical}));
}

TEST_F(TopSizesPaneTest, TheFolderDoesNotReloadAndHereFollowsItAtOnce) {
    show();
    choose(Scope::files);
    const auto files = shown();
    // Opens Media. The key for the biggest files has no folder in it, so the count of reads stays
    // at 1, while the scope for this folder shows Media's only child, clip.mov, as soon as it is
    // chosen.
    test::await(explorer->navigate(2, true, std::nullopt, ExplorerModel::pageSize));
    test::settle();
    EXPECT_EQ(index->countOf("largestFiles"), 1);
    EXPECT_EQ(shown(), files);
    choose(Scope::here);
    EXPECT_EQ(shown(), (std::vector<int64_t>{12}));
    EXPECT_EQ(pane->model().anywhere().size(), 3u) << "the whole-scan list is kept";
}

TEST_F(TopSizesPaneTest, LeavingALoadForThisFolderStopsTheSpinner) {
    show();
    index->holding = true;
    choose(Scope::files);
    // The read is still held at this point, so the spinner has to follow the scope and not the
    // outstanding answer. When that answer does come it is dropped, and the whole-scan list stays
    // empty.
    choose(Scope::here);
    EXPECT_FALSE(pane->showsSpinner());
    release("largestFiles");
    EXPECT_TRUE(pane->model().anywhere().empty());
}

TEST_F(TopSizesPaneTest, RowsShowTheirSizeAndAnIncompleteOneIsALowerBound) {
    show();
    choose(Scope::folders);
    ASSERT_EQ(shown(), (std::vector<int64_t>{2, 3}));
    // Media carries the incomplete flag, so its 600 bytes are shown as a lower bound; Docs has no
    // flag and shows its size plain.
    EXPECT_EQ(pane->model().sizeText(pane->shownRows()[0]), QStringLiteral("\u2265 600 bytes"));
    EXPECT_EQ(pane->model().sizeText(pane->shownRows()[1]), QStringLiteral("40 bytes"));
    // Once the scan shown is one that was stopped, a folder it never reached says so.
    ScanSession stopped;
    // The session takes the explorer's scan id, so that it speaks of the scan on display.
    stopped.id = explorer->scanID().value_or(0);
    stopped.state = ScanState::cancelled;
    app->setSession(stopped);
    EXPECT_EQ(pane->model().sizeText(pane->shownRows()[0]), QStringLiteral("Not measured"));
    EXPECT_EQ(pane->model().sizeText(pane->shownRows()[1]), QStringLiteral("40 bytes"));
    // The first row fills its track; the second has its share of it.
    const QRectF first = pane->barRect(0), second = pane->barRect(1);
    // A track over 100 wide also keeps the minimum of 3 out of the next check: 100 × 40 / 600 is
    // already 6.7.
    EXPECT_GT(first.width(), 100);
    EXPECT_NEAR(second.width(), first.width() * 40 / 600, 0.01);
}

TEST_F(TopSizesPaneTest, AClickSelectsTheRowAndADoubleClickOpensIt) {
    show();
    choose(Scope::files);
    doubleClick(0);
    // Read without settling: the selection changes within the gesture, while the opening waits for
    // the event loop.
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{10}));
    EXPECT_TRUE(desktop->opened.empty()) << "queued, not run in the gesture";
    test::settle();
    test::settleUntil([&] { return !desktop->opened.empty(); });
    EXPECT_EQ(desktop->opened, std::vector<QUrl>{QUrl(QStringLiteral("file:///data/big.iso"))});

    choose(Scope::folders);
    doubleClick(0);
    // The trail is tested for being empty first, since back() needs an element.
    test::settleUntil([&] { return !explorer->trail().empty() && explorer->trail().back().id == 2; });
    EXPECT_EQ(explorer->trail().back().id, 2);
}

TEST_F(TopSizesPaneTest, TheMenuOfARowIsForThatRowAloneAndKeepsTheSelection) {
    show();
    choose(Scope::files);
    explorer->setSelection({10});
    // Row 1 is clip.mov (12) while big.iso (10) is selected, so the copied path tells which of the
    // two the menu was made for.
    const QPoint point = pane->rowRect(1).center();
    QWidget* list = pane->childAt(point);
    ASSERT_NE(list, nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, list->mapFrom(pane.get(), point),
                            pane->mapToGlobal(point));
    QApplication::sendEvent(list, &event);
    ASSERT_NE(pane->lastMenu(), nullptr);
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{10}));
    QAction* copy = nullptr;
    for (QAction* action : pane->lastMenu()->actions())
        if (action->text() == QStringLiteral("Copy Path"))
            copy = action;
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    test::settleUntil([&] { return !desktop->clipboard.empty(); });
    // The path runs through Media, although the explorer is at /data and the list shows a bare
    // file of the whole scan.
    EXPECT_EQ(desktop->clipboard, std::vector<QString>{QStringLiteral("/data/Media/clip.mov")});
    pane->lastMenu()->close();
}

} // namespace
} // namespace brevanto
