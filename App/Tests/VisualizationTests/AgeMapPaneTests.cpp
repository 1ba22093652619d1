// The Age Map pane over the explorer model and the fake index, which holds its answers
// and hands them back in any order the test chooses; and the rules it draws by.

#include "Design/Card.h"
#include "Design/SectionLabel.h"
#include "Design/SkeletonRow.h"
#include "Design/WrappedText.h"
#include "ExplorerTests/ExplorerViewFixture.h"
#include "Visualization/AgeMapPane.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::makeNode;

TEST(AgeMapRules, AMonthIsDrawnAtTheRootOfItsShareOfTheBusiestMonth) {
    struct Case {
        std::int64_t bytes, scale;
        double opacity;
    };
    // The expected curve is sqrt(bytes / scale) * 0.85 + 0.15. For 25 of 100 the root is 0.5,
    // which gives 0.425 + 0.15 = 0.575; no bytes leave the floor of 0.15.
    const Case cases[] = {
        {100, 100, 1.0}, {25, 100, 0.575}, {1, 1'000'000, std::sqrt(1e-6) * 0.85 + 0.15},
        {0, 100, 0.15},  {7, 0, 1.0}, // a scale below 1 counts as 1
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AgeMapModel::heatOpacity(c.bytes, c.scale), c.opacity, 1e-12)
            << c.bytes << " of " << c.scale;
    // One byte in a million comes to about 0.15085, so a month with any bytes still differs from
    // an empty one at 0.15.
    EXPECT_GT(AgeMapModel::heatOpacity(1, 1'000'000), 0.15);
}

TEST(AgeMapRules, AScaleIsTheLargestValueRaisedToOne) {
    // An empty map has no largest value, and a map of zeros has 0; both give 1, which keeps the
    // scale usable as a divisor.
    EXPECT_EQ(AgeMapModel::scaleOf(std::map<AgeHistogram::Band, std::int64_t>{}), 1);
    EXPECT_EQ(AgeMapModel::scaleOf(std::map<AgeHistogram::Band, std::int64_t>{{AgeHistogram::Band::week, 0}}),
              1);
    std::map<AgeHistogram::Month, std::int64_t> months{{{2019, 3}, 900}, {{2026, 1}, 40}};
    EXPECT_EQ(AgeMapModel::scaleOf(months), 900) << "months before the grid still count";
}

TEST(AgeMapRules, TheGridEndsWithTheCurrentYear) {
    struct Case {
        const char* when;
        std::array<int, 6> years;
    };
    // Both moments lie in the middle of a year, so no time zone can move them into a neighbouring
    // one. Six years are expected, the clock's own last: 2026 gives 2021 to 2026.
    const Case cases[] = {
        {"2026-06-15T12:00:00Z", {2021, 2022, 2023, 2024, 2025, 2026}},
        {"2031-07-01T12:00:00Z", {2026, 2027, 2028, 2029, 2030, 2031}},
    };
    for (const Case& c : cases) {
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(c.when), Qt::ISODate);
        auto clock = std::make_shared<test::FakeClock>(Date::fromSecondsSince1970(when.toSecsSinceEpoch()));
        EXPECT_EQ(AgeMapModel::yearsEnding(clock->now()), c.years) << c.when;
    }
}

TEST(AgeMapRules, CellAndRowTexts) {
    test::EnglishTexts english;
    test::FixedTimeZone zone;
    EXPECT_EQ(AgeMapModel::monthLetter(1), "J");
    EXPECT_EQ(AgeMapModel::monthLetter(9), "S");
    EXPECT_EQ(AgeMapModel::cellToolTip(2024, 2, 3'000'000, ByteUnitStyle::decimal), "F 2024: 3.00 MB");
    // The accessible name carries the month's number, because a letter alone is ambiguous: J
    // stands for January, June and July.
    EXPECT_EQ(AgeMapModel::cellAccessibleName(2024, 2, 3'000'000, ByteUnitStyle::decimal),
              "2024 month 2: 3.00 MB");
    FileNode dated = makeNode(1, 2, 1, "a.bin", NodeKind::file, 1);
    // The node has no modification time yet, so there is no text at all rather than an empty one.
    EXPECT_EQ(AgeMapModel::changedText(dated), std::nullopt);
    dated.modificationTime = Date::fromSecondsSince1970(1704456000); // noon UTC, 5 January 2024
    EXPECT_EQ(AgeMapModel::changedText(dated), "Changed Jan 5, 2024");
}

/// /data (1) with the folders Old (2) and New (3): Old holds archive.tar (10, 300 MB,
/// changed in 2020) and undated.bin (11, 200 MB, no date); New holds fresh.txt (12, 5 MB).
class AgeMapPaneTest : public test::FakeIndexViews {
protected:
    // The order of the nodes matters: tests reach the archive as nodes[3] and fresh.txt as
    // nodes[5]. The folder sizes are the sums of their files, 300 + 200 = 500 MB for Old and 505
    // MB for /data. The archive is the only file given a date.
    AgeMapPaneTest() {
        FileNode archive = makeNode(1, 10, 2, "archive.tar", NodeKind::file, 300'000'000);
        archive.modificationTime = Date::fromSecondsSince1970(1'590'000'000);
        FileNode undated = makeNode(1, 11, 2, "undated.bin", NodeKind::file, 200'000'000);
        index->nodes = {
            makeNode(1, 1, std::nullopt, "/data", NodeKind::directory, 505'000'000),
            makeNode(1, 2, 1, "Old", NodeKind::directory, 500'000'000),
            makeNode(1, 3, 1, "New", NodeKind::directory, 5'000'000),
            archive,
            undated,
            makeNode(1, 12, 3, "fresh.txt", NodeKind::file, 5'000'000),
        };
    }

    // Pass false when the test has opened the scan itself, for instance to start holding answers
    // between the opening and the pane's first reads.
    void show(bool open = true) {
        if (open)
            openScan();
        explorer->setMode(ExplorerModel::Mode::ageMap);
        test::settle();
        pane = std::make_unique<AgeMapPane>(*app, *explorer, clock);
        pane->resize(640, 900);
        pane->show();
    }
    /// Navigates to `folder`, answering the explorer's own reads while the age reads stay held.
    void go(int64_t folder) {
        // The navigation finishes only when its own reads are answered, so they are released while
        // waiting. Each pass releases one read and then starts over, because a release shifts the
        // indexes of those behind it.
        auto done = explorer->navigate(folder, true, std::nullopt, ExplorerModel::pageSize);
        test::settleUntil([&] {
            for (size_t i = 0; i < index->heldCount(); ++i)
                if (!isAgeRead(index->heldOperation(i))) {
                    index->release(i);
                    break;
                }
            return done.isFinished();
        });
        test::settle();
    }
    static bool isAgeRead(const std::string& operation) {
        return operation == "ageHistogram" || operation == "largeUntouchedFiles";
    }
    /// Answers every held read of `operation`, oldest first.
    void release(const std::string& operation) {
        // The index moves on only past reads of another operation: a released read leaves the list
        // and the next one takes its place, so advancing after a release would skip it.
        for (size_t i = 0; i < index->heldCount();)
            if (index->heldOperation(i) == operation)
                index->release(i);
            else
                ++i;
        test::settle();
    }
    // True only while no placeholder is hidden; a single hidden one makes it false. isHidden()
    // looks at the widget's own flag, so the answer does not depend on whether its parents are on
    // screen.
    bool skeletonsShown() const {
        return std::all_of(pane->skeletons().begin(), pane->skeletons().end(),
                           [](SkeletonRow* row) { return !row->isHidden(); });
    }

    // Answers left held would keep the index and the explorer's waits alive in each other.
    void TearDown() override {
        // Holding ends first, so that a read started in response to a released answer is not held
        // in its turn. The pane still exists here, since members are destroyed after TearDown.
        index->holding = false;
        index->releaseAll();
        test::settle();
    }

    // Refers to the inherited app and explorer. As a member of the derived class it is destroyed
    // before the base's members.
    std::unique_ptr<AgeMapPane> pane;
};

TEST_F(AgeMapPaneTest, TheFirstShowLoadsBehindPlaceholdersAndThenShowsTheCards) {
    openScan();
    // Set after the scan is open and before the pane exists, so the pane's first pair of reads is
    // held but the opening is not.
    index->holding = true;
    show(false);
    EXPECT_TRUE(pane->model().loading());
    EXPECT_TRUE(skeletonsShown());
    EXPECT_TRUE(pane->bandsCard()->isHidden());
    EXPECT_TRUE(pane->noneFoundText()->isHidden()) << "nothing is known yet";
    release("ageHistogram");
    release("largeUntouchedFiles");
    EXPECT_FALSE(pane->model().loading());
    EXPECT_FALSE(skeletonsShown());
    EXPECT_FALSE(pane->bandsCard()->isHidden());
    EXPECT_FALSE(pane->monthCard()->isHidden());
    EXPECT_EQ(pane->bandsLabel()->trailing(), "Files in /data");
    EXPECT_EQ(index->callsOf("largeUntouchedFiles")[0].limit, ExplorerModel::untouchedLimit);
    // Of the three files only the archive has a date; undated.bin, though 200 MB, is not listed
    // and does not count in the total of 300 MB below.
    EXPECT_EQ(test::ids(pane->untouchedRows()), std::vector<int64_t>{10});
    EXPECT_EQ(pane->untouchedLabel()->trailing(), "300 MB");
    ASSERT_TRUE(pane->untouchedDetail(0));
    // Only the month is compared: the time stamp falls on the evening of 20 May 2020 UTC, which is
    // already the 21st in some time zones.
    EXPECT_TRUE(pane->untouchedDetail(0)->startsWith("Changed May"));
    EXPECT_TRUE(pane->noneFoundText()->isHidden());
}

TEST_F(AgeMapPaneTest, NavigatingKeepsTheUntouchedListWithoutNoneFoundUntilTheNewPair) {
    show();
    test::settle();
    ASSERT_EQ(test::ids(pane->untouchedRows()), std::vector<int64_t>{10});
    index->holding = true;
    go(3);
    EXPECT_TRUE(pane->model().loading());
    EXPECT_TRUE(skeletonsShown());
    EXPECT_TRUE(pane->bandsCard()->isHidden());
    EXPECT_TRUE(pane->monthCard()->isHidden());
    // The cards of the old folder give way to placeholders, but the list stays filled through the
    // load, so the text for an empty list must stay hidden too.
    EXPECT_EQ(test::ids(pane->untouchedRows()), std::vector<int64_t>{10});
    EXPECT_TRUE(pane->noneFoundText()->isHidden());
    release("ageHistogram");
    EXPECT_TRUE(pane->model().loading()) << "half a pair is not shown";
    release("largeUntouchedFiles");
    EXPECT_FALSE(pane->model().loading());
    EXPECT_EQ(pane->model().histogram()->totalBytes, 5'000'000);
    EXPECT_EQ(pane->bandsLabel()->trailing(), "Files in New");
    EXPECT_EQ(test::ids(pane->untouchedRows()), std::vector<int64_t>{10}) << "it covers the whole scan";
}

TEST_F(AgeMapPaneTest, AStaleAnswerIsDroppedWhicheverComesFirst) {
    show();
    test::settle();
    index->holding = true;
    go(2);
    go(3);
    // One histogram read comes from the first show and one from each navigation, so call 1 below
    // belongs to folder 2 and call 2 to folder 3.
    ASSERT_EQ(index->countOf("ageHistogram"), 3);
    EXPECT_TRUE(index->callsOf("ageHistogram")[1].cancellation->isCancelled())
        << "the replaced query gives up";
    EXPECT_FALSE(index->callsOf("ageHistogram")[2].cancellation->isCancelled());
    // The newer pair first, then the older one.
    index->release(1);
    test::settle();
    release("largeUntouchedFiles");
    EXPECT_FALSE(pane->model().loading());
    EXPECT_EQ(pane->model().histogram()->totalBytes, 5'000'000);
    // Now the older load gets its answers, after the newer one is complete. Had they been taken,
    // the total would be the 500 MB of Old instead of the 5 MB of New.
    release("ageHistogram");
    release("largeUntouchedFiles");
    EXPECT_EQ(pane->model().histogram()->totalBytes, 5'000'000);
    EXPECT_EQ(pane->model().key(), (AgeMapModel::TaskKey{3, 1}));
}

TEST_F(AgeMapPaneTest, AnOlderAnswerArrivingFirstLeavesLoadingOn) {
    show();
    test::settle();
    index->holding = true;
    go(2);
    go(3);
    release("ageHistogram");
    // Both histograms answered; the untouched read of the older load is dropped with it.
    index->release(0);
    test::settle();
    // Only the newest load may end the loading state. Its histogram has arrived, but its untouched
    // read is still held, so the placeholders stay.
    EXPECT_TRUE(pane->model().loading());
    EXPECT_TRUE(skeletonsShown());
    release("largeUntouchedFiles");
    EXPECT_FALSE(pane->model().loading());
    EXPECT_EQ(pane->model().histogram()->totalBytes, 5'000'000);
}

TEST_F(AgeMapPaneTest, NoUntouchedFileSaysNoneFoundOnceLoadedAndHasNoTotal) {
    // Dates the archive at the clock's present moment. No other file has a date, so nothing is
    // left to list.
    index->nodes[3].modificationTime = clock->now();
    show();
    test::settle();
    EXPECT_TRUE(pane->untouchedRows().empty());
    EXPECT_FALSE(pane->noneFoundText()->isHidden());
    EXPECT_EQ(pane->untouchedLabel()->trailing(), std::nullopt);
}

TEST_F(AgeMapPaneTest, AFolderWithoutBytesShowsOnlyTheUntouchedCard) {
    // Empties fresh.txt, the only file in New. The folder's own node keeps its 5 MB, so the cards
    // must follow the bytes of the files and not the folder's stored size.
    index->nodes[5].measurement = {0, 0, 0, 0};
    show();
    go(3);
    EXPECT_FALSE(pane->model().loading());
    EXPECT_TRUE(pane->bandsCard()->isHidden());
    EXPECT_TRUE(pane->monthCard()->isHidden());
    EXPECT_FALSE(pane->untouchedCard()->isHidden());
    EXPECT_FALSE(skeletonsShown());
}

TEST_F(AgeMapPaneTest, AClickSelectsAnUntouchedFileAndItsMenuIsForItAlone) {
    show();
    test::settle();
    // Selects a folder other than the file under the pointer, so the test can tell a menu made for
    // the clicked row from one made for the selection.
    explorer->setSelection({3});
    const QPoint point = pane->untouchedRowRect(0).center();
    // The row's rectangle is in the pane's coordinates, whereas an event sent straight to the
    // child needs the child's own; hence the mapping of the point here and for the press below.
    QWidget* list = pane->childAt(point);
    ASSERT_NE(list, nullptr);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, list->mapFrom(pane.get(), point),
                           pane->mapToGlobal(point));
    QApplication::sendEvent(list, &menu);
    ASSERT_NE(pane->lastMenu(), nullptr);
    // Opening the menu leaves the selection alone, yet the path copied below is the archive's,
    // built from the names of its parents, and not /data/New.
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{3}));
    for (QAction* action : pane->lastMenu()->actions())
        if (action->text() == QStringLiteral("Copy Path"))
            action->trigger();
    // The path may reach the clipboard after trigger() returns, so the test waits for it before
    // comparing.
    test::settleUntil([&] { return !desktop->clipboard.empty(); });
    EXPECT_EQ(desktop->clipboard, std::vector<QString>{QStringLiteral("/data/Old/archive.tar")});
    pane->lastMenu()->close();

    const QPoint local = list->mapFrom(pane.get(), point);
    // A press without a release is enough to select, and it replaces the earlier selection: folder
    // 3 is gone and only file 10 remains.
    QMouseEvent press(QEvent::MouseButtonPress, local, list->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{10}));
}

} // namespace
} // namespace brevanto
