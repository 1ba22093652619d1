// The Activity page as a person sees it, offscreen, over fake models: the space moved to
// the Trash week by week, free space over time, the state of change tracking and the
// comparison of two scans, with the texts, enablement and pictures of each case.

#include "Activity/ActivityChart.h"
#include "Activity/ChartScale.h"
#include "Activity/ComparisonRows.h"
#include "Activity/ComparisonSection.h"
#include "Activity/FreeSpaceSection.h"
#include "Activity/GivenBackSection.h"
#include "Activity/TitledCard.h"
#include "Activity/TrackingSection.h"
#include "ActivityFixture.h"
#include "ChangeMonitor/ChangeEvents.h"
#include "Design/Banner.h"
#include "Design/DateFormatting.h"
#include "Design/StyledButton.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Overview/ActivitySpinner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTableView>
#include <QTest>
#include <map>

namespace brevanto {
namespace {

using test::documents;
using test::job;
using test::movedItem;
using test::projects;
using test::runQueued;
using test::snapshotOf;

QString datedSince(const QString& change, Date first) {
    return change + QStringLiteral(" since ") + DateFormatting::dateTime(first);
}

/// Every texts and chart of a widget tree that a person can see lies inside the widget.
void expectNothingClipped(const ActivityChart& chart) {
    // The plan holds the boxes the chart would draw its labels in, measured from the widget's top
    // left corner. They can be checked without painting or reading pixels.
    ActivityChart::Geometry plan = chart.plan();
    QRectF bounds(QPointF(0, 0), QSizeF(chart.size()));
    // Goes through both label lists by pointer, so neither is copied for the loop.
    for (const auto* labels : {&plan.byteLabels, &plan.dateLabels})
        for (const ActivityChart::Label& label : *labels) {
            EXPECT_TRUE(bounds.contains(label.box)) << label.text.toStdString();
            // A box inside the widget can still be too narrow for its own text, so its width is
            // also held against the text's advance in the caption font. Half a pixel is allowed
            // for rounding.
            EXPECT_GE(
                label.box.width(),
                QFontMetricsF(Typography::font(TextStyle::caption, true)).horizontalAdvance(label.text) - 0.5)
                << label.text.toStdString();
        }
}

using ActivityPage = test::ActivityTest;

// MARK: Moved to Trash

TEST_F(ActivityPage, MovedToTrashSumsTheLastTwelveWeeks) {
    // The weeks are counted from the fixture's fixed Wednesday, 15 May 2024. This one is 14 May,
    // in the last of the twelve weeks, and weeksAgo is 24 April, in the week that starts on
    // Monday, 22 April.
    const Date thisWeek = now.adding(-86'400);      // Tuesday
    const Date weeksAgo = now.adding(-3 * 604'800); // three weeks back
    // This is 14 February 2024. The twelve weeks shown begin on Monday, 26 February, eleven weeks
    // before the Monday of this week, so the job has to count neither in the total nor in the
    // number of cleanups.
    const Date tooOld = now.adding(-13 * 604'800);
    // The expected state of the card for one set of receipts. The empty text needs no field of its
    // own: it is expected exactly when the chart is not.
    struct Case {
        const char* name;
        std::vector<CleanupReceipt> receipts;
        const char* total;
        const char* count;
        bool chart;
        bool footnote;
    };
    // The sign for "at least" appears once an item in range was not measured. The chart and the
    // footnote also need some measured bytes: with unmeasured items alone the total reads "≥ 0
    // bytes" and both stay hidden. In the last case 2,000,000 + 1,000,000 + 500,000 bytes make
    // 3.50 MB from three jobs, two of them scheduled.
    const Case cases[] = {
        {"no receipts", {}, "0 bytes", "0 cleanups", false, false},
        {"one cleanup", {job(thisWeek, {movedItem(1, 1'500'000'000)})}, "1.50 GB", "1 cleanup", true, false},
        {"only unmeasured items",
         {job(thisWeek, {movedItem(1, std::nullopt)}), job(weeksAgo, {movedItem(2, std::nullopt)})},
         "\u2265 0 bytes",
         "2 cleanups",
         false,
         false},
        {"older than twelve weeks",
         {job(tooOld, {movedItem(1, 9'000'000)})},
         "0 bytes",
         "0 cleanups",
         false,
         false},
        {"some unmeasured",
         {job(thisWeek, {movedItem(1, 2'000'000), movedItem(2, std::nullopt)}),
          job(weeksAgo, {movedItem(3, 1'000'000)}, true), job(weeksAgo, {movedItem(4, 500'000)}, true)},
         "\u2265 3.50 MB",
         "3 cleanups, 2 scheduled",
         true,
         true},
    };
    // One page serves all the cases. The receipts are replaced under it, so the test also shows
    // that the card follows the cleanup model and keeps nothing from the case before.
    ActivityView& view = page();
    GivenBackSection& section = *view.givenBack();
    EXPECT_EQ(section.totalView()->objectName(), QStringLiteral("activity.givenBack"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleanup().setReceipts(c.receipts);
        QApplication::processEvents();
        // Twelve weeks are expected even without receipts. The test stops here otherwise, because
        // the next line reads the last element, which an empty list does not have.
        ASSERT_EQ(section.shownWeeks().size(), 12u);
        // The number is Monday, 13 May 2024, 00:00 UTC, two and a half days before the fixed
        // present. It holds only with the fixture's UTC time zone and its calendar of weeks that
        // start on Monday.
        EXPECT_EQ(section.shownWeeks().back().weekStart, Date::fromSecondsSince1970(1'715'558'400))
            << "the Monday of this week";
        EXPECT_EQ(section.totalView()->text(), QString::fromUtf8(c.total));
        EXPECT_EQ(section.countView()->text(), QString::fromUtf8(c.count));
        EXPECT_EQ(section.chart()->isVisible(), c.chart);
        EXPECT_EQ(section.footnote()->isVisible(), c.footnote);
        EXPECT_EQ(section.emptyText()->isVisible(), !c.chart);
        EXPECT_EQ(section.emptyText()->text(),
                  QStringLiteral(
                      "Nothing yet. Cleanups you confirm on the Cleanup page appear here week by week."));
    }
    // Read after the loop, while the last case is still shown, the one case in which the footnote
    // is visible.
    EXPECT_EQ(section.footnote()->text(),
              QStringLiteral("\u2265 marks weeks where some sizes could not be measured completely."));

    // Each week is a column, this one last.
    std::vector<std::int64_t> columns;
    // The points run from the oldest week to this one. Three weeks back is index 8, where the two
    // scheduled jobs add up to 1,000,000 + 500,000. Index 11 holds 2,000,000, because the
    // unmeasured item beside it adds nothing to the column.
    for (const ActivityChart::Point& point : section.chart()->points())
        columns.push_back(point.bytes);
    EXPECT_EQ(columns, (std::vector<std::int64_t>{0, 0, 0, 0, 0, 0, 0, 0, 1'500'000, 0, 0, 2'000'000}));
    expectNothingClipped(*section.chart());

    // 3,500,000 bytes divided by 1,048,576 are 3.34 MiB. No events are processed in between, so
    // the text has to be new by the time the setter returns.
    application().setUnitStyle(ByteUnitStyle::binary);
    EXPECT_EQ(section.totalView()->text(), QStringLiteral("\u2265 3.34 MiB")) << "redrawn in the new style";
}

// MARK: Free space

SpaceSample sample(double at, std::int64_t available, std::optional<std::int64_t> important = std::nullopt) {
    // Without `important` the trend falls back on `available`. Where both are given, the chart and
    // the change go by `important`, while the message for a single sample names `available`.
    return SpaceSample{"root", Date::fromSecondsSince1970(at), 500'000'000'000, available, important};
}

// Fewer than two samples give a message instead of a chart. From two on, the card shows the last
// figure minus the first, with the date of the first.
TEST_F(ActivityPage, FreeSpaceShowsTheTrendOfTheSamples) {
    // Seven days before the fixed present. The later samples of a case are counted from here, so
    // this is the date its change has to name.
    const double first = now.secondsSince1970 - 7 * 86'400;
    const Date firstDate = Date::fromSecondsSince1970(first);
    struct Case {
        const char* name;
        std::vector<SpaceSample> samples;
        QString change; // empty: no chart
        QString message;
    };
    // In the dropping case 37.9 GB minus 40.0 GB gives −2.10 GB, and the middle sample has no part
    // in it. In the rising case `available` stays at 10 bytes, so +1.00 GB can only come from the
    // other figures, 41 GB minus 40 GB. An unchanged figure is written with a plus sign.
    const Case cases[] = {
        {"none", {}, {}, QStringLiteral("No samples yet.")},
        {"one, its important-use figure aside",
         {sample(first, 40'000'000'000, 45'000'000'000)},
         {},
         QStringLiteral("One sample so far (40.0 GB free). The trend appears after the next one.")},
        {"dropping",
         {sample(first, 40'000'000'000), sample(first + 3'600, 39'000'000'000),
          sample(first + 7'200, 37'900'000'000)},
         datedSince(QStringLiteral("\u22122.10 GB"), firstDate),
         {}},
        {"equal",
         {sample(first, 40'000'000'000), sample(first + 86'400, 40'000'000'000)},
         datedSince(QStringLiteral("+0 bytes"), firstDate),
         {}},
        {"rising, by the important-use figures",
         {sample(first, 10, 40'000'000'000), sample(first + 86'400, 10, 41'000'000'000)},
         datedSince(QStringLiteral("+1.00 GB"), firstDate),
         {}},
    };
    ActivityView& view = page();
    FreeSpaceSection& section = *view.freeSpace();
    EXPECT_EQ(section.card()->subtitleText()->text(),
              QStringLiteral("Sampled at most once an hour while Brevanto runs."));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // While the history knows no sample volume, this goes through recordSample, which the fake
        // store refuses without keeping anything. Once the volume is known, it is a plain reload.
        // Either way the page is already open and has to follow.
        setSamples(c.samples);
        bool charted = !c.change.isEmpty();
        EXPECT_EQ(section.chart()->isVisible(), charted);
        EXPECT_EQ(section.changeText()->isVisible(), charted);
        EXPECT_EQ(section.message()->isVisible(), !charted);
        if (charted) {
            EXPECT_EQ(section.changeText()->text(), c.change);
            // Every sample becomes a point of its own; none is merged or left out.
            EXPECT_EQ(section.chart()->points().size(), c.samples.size());
            expectNothingClipped(*section.chart());
        } else {
            EXPECT_EQ(section.message()->text(), c.message);
            // The message has to keep at least this height, so the card does not collapse to a
            // single line of text while there is no chart.
            EXPECT_GE(section.message()->height(), FreeSpaceSection::messageHeight);
        }
    }
    // The rising case is still shown. Its `available` is 10 bytes, so a last point of 41 GB proves
    // which figure was drawn.
    EXPECT_EQ(section.chart()->points().back().bytes, 41'000'000'000)
        << "the important-use figure is plotted";
}

// MARK: Tracking

TEST_F(ActivityPage, TrackingOffExplainsAndLeadsToTheSettingsActivityTab) {
    // No tracking model was made before this, so page() makes one, and it starts switched off.
    ActivityView& view = page();
    TrackingSection& section = *view.tracking();
    EXPECT_FALSE(section.details()->isVisible());
    EXPECT_TRUE(section.offText()->isVisible());
    EXPECT_EQ(
        section.offText()->text(),
        QStringLiteral("Off. When on, Brevanto notes which folders change and rescans them every few hours, "
                       "never on battery or in power saver mode."));
    EXPECT_TRUE(section.shownRows().empty());
    // The test stops if the button is disabled, since a click on it would then do nothing and the
    // checks below would fail for a misleading reason.
    ASSERT_TRUE(section.turnOnButton()->isEnabled());
    EXPECT_EQ(section.turnOnButton()->text(), QStringLiteral("Turn On in Settings\u2026"));
    QTest::mouseClick(section.turnOnButton(), Qt::LeftButton);
    // The click has two effects, both needed to land in the right place: the page's openSettings
    // callback runs once, and the application model is told which tab to show.
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(application().settingsTab(), SettingsTab::activity);

    // Switched on elsewhere, the card follows.
    model->setEnabled(true);
    // Runs the work that the switch has queued before the card is looked at. The page itself is
    // not rebuilt.
    runQueued();
    EXPECT_TRUE(section.details()->isVisible());
    EXPECT_FALSE(section.offText()->isVisible());
}

// The base for tests with tracking on. page() takes whatever tracking model exists and makes one
// that is off if there is none, so a test that wants tracking on calls tracked() or clean() before
// it opens the page.
class TrackingCard : public test::ActivityTest {
protected:
    /// Tracking on over Projects and Documents, both marked by the first start.
    TrackingModel& tracked() {
        // The folders are stored before running() is called, so that the model starts with them.
        // Their order is kept in the "Watching" row, while rescans go in byte order, which puts
        // Documents before Projects.
        defaults->setValue(TrackingModel::foldersKey,
                           QByteArray::fromStdString(encodeJson(std::vector<RawPath>{projects, documents})));
        openHistory();
        return running();
    }
    /// As tracked, and the first start's full rescans done at `at`.
    TrackingModel& clean(Date at = now.adding(-2 * 3'600)) {
        // Starts from tracked(), where both folders still wait for a full rescan, and waits for
        // those rescans to finish. With the default time, two hours before the fixed present, the
        // card reads "2 hours ago".
        TrackingModel& tracking = tracked();
        EXPECT_TRUE(test::settle(tracking.rescanChanged(at)));
        EXPECT_FALSE(tracking.ledger().isDirty());
        // Forgets the start's own rescans, so that a test which counts the rescanned folders sees
        // those it caused itself.
        rescanned.clear();
        return tracking;
    }
    // Gives the shown rows by label, for tests that look at a few of them. The order is lost, so a
    // test of the order reads shownRows() itself. Reading a missing label with [] yields an empty
    // text and adds it to the map; to test for absence, use count().
    std::map<QString, QString> rows(const TrackingSection& section) {
        std::map<QString, QString> shown;
        for (const auto& [label, value] : section.shownRows())
            shown[label] = value;
        return shown;
    }
};

// The rows are compared by position, because their order is part of what is expected here.
TEST_F(TrackingCard, ACleanLedgerReadsNoneAndCannotBeRescanned) {
    // "files" of the last run: the two folders' scans of ten files each.
    clean();
    ActivityView& view = page();
    TrackingSection& section = *view.tracking();
    std::vector<std::pair<QString, QString>> shown = section.shownRows();
    // The rows are read by index below, so the test stops if there are not exactly five.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], std::pair(QStringLiteral("Watching"), QStringLiteral("Projects, Documents")));
    EXPECT_EQ(shown[1],
              std::pair(QStringLiteral("Changes noted"), QStringLiteral("None since the last rescan")));
    EXPECT_EQ(shown[2], std::pair(QStringLiteral("Last rescan"), QStringLiteral("2 hours ago")));
    EXPECT_EQ(shown[3].first, QStringLiteral("Took"));
    EXPECT_EQ(shown[3].second, QStringLiteral("Under a second, 20 files")) << "a completed run says no more";
    EXPECT_EQ(shown[4].first, QStringLiteral("Peak memory"));
    // With nothing noted and no full rescan pending there is nothing to do, so the button is
    // disabled although the application is idle.
    EXPECT_FALSE(section.rescanButton()->isEnabled());
    EXPECT_EQ(section.rescanButton()->objectName(), QStringLiteral("activity.rescanNow"));
    EXPECT_EQ(section.rescanButton()->text(), QStringLiteral("Rescan Changed Folders Now"));
    EXPECT_FALSE(section.spinner()->isVisible());
    EXPECT_TRUE(section.shownAreas().empty());
}

// These texts and the rule for the button are static functions, so they are tested without a page
// or a model. EnglishTexts has to live for the whole test, since the wording and the grouping of
// digits, as in 1,234, depend on it.
TEST(TrackingTexts, ChangesNotedAndWhenTheButtonRescans) {
    test::EnglishTexts english;
    // A count of zero reads "None" only if no full rescan is pending. With one pending it reads
    // "0", because changes that were not seen may still be waiting.
    EXPECT_EQ(TrackingSection::changesText(0, false), QStringLiteral("None since the last rescan"));
    EXPECT_EQ(TrackingSection::changesText(12, false), QStringLiteral("12 since the last rescan"));
    EXPECT_EQ(TrackingSection::changesText(0, true),
              QStringLiteral("0 since the last rescan \u00B7 full rescan needed"));
    EXPECT_EQ(TrackingSection::changesText(1234, true),
              QStringLiteral("1,234 since the last rescan \u00B7 full rescan needed"));
    EXPECT_EQ(TrackingSection::changesText(251'246, false), QStringLiteral("251,246 since the last rescan"));
    using Activity = AppModel::Activity;
    struct Case {
        bool rescanning;
        bool dirty;
        Activity activity;
        bool enabled;
    };
    // The first case is the one that allows a rescan: none is running, the ledger has changes and
    // the application is idle. Each of the others changes one of these three and must be refused.
    const Case cases[] = {
        {false, true, Activity::idle, true},        {false, false, Activity::idle, false},
        {true, true, Activity::idle, false},        {false, true, Activity::scanning, false},
        {false, true, Activity::cancelling, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrackingSection::canRescan(c.rescanning, c.dirty, c.activity), c.enabled)
            << c.rescanning << c.dirty << static_cast<int>(c.activity);
    // A folder is named by its last component. The root has none, so it stays "/". The byte C3
    // alone is not valid UTF-8 and is written as an escape instead of being lost or replaced.
    EXPECT_EQ(
        TrackingSection::watchingText({RawPath("/"), RawPath("/home/tester/caf\xC3"), RawPath("/srv/data")}),
        QStringLiteral("/, caf\\xC3, data"));
}

// Follows one manual rescan from the first start to its end. The rescans are held and released by
// hand, so each state between can be examined without depending on timing.
TEST_F(TrackingCard, AFullRescanPendingCanBeRescannedUnlessAScanRuns) {
    // A first start knows nothing of what changed before it: both folders wait for a full
    // rescan.
    TrackingModel& tracking = tracked();
    // Both folders are due although no event was delivered, so "full rescan needed" below does not
    // come from a counted change.
    ASSERT_EQ(tracking.ledger().mustRescan().size(), 2u);
    ActivityView& view = page();
    TrackingSection& section = *view.tracking();
    EXPECT_EQ(rows(section)[QStringLiteral("Changes noted")],
              QStringLiteral("0 since the last rescan \u00B7 full rescan needed"))
        << "no file is known to have changed";
    EXPECT_EQ(rows(section)[QStringLiteral("Last rescan")], QStringLiteral("Not yet"));
    EXPECT_TRUE(section.rescanButton()->isEnabled());

    // A scan in the main window holds it back.
    application().setActivity(AppModel::Activity::scanning);
    // The button follows the application's activity at once, without events being processed.
    // Cancelling holds it back as scanning does, since the scan has not ended yet.
    EXPECT_FALSE(section.rescanButton()->isEnabled());
    application().setActivity(AppModel::Activity::cancelling);
    EXPECT_FALSE(section.rescanButton()->isEnabled());
    application().setActivity(AppModel::Activity::idle);
    ASSERT_TRUE(section.rescanButton()->isEnabled());

    // Pressed: the changed folder is rescanned; while it runs the button says so, is
    // disabled and the spinner follows it.
    holdRescans = true;
    // The click only starts the run. The first rescan begins later, so the test waits for it while
    // events are processed; the 30 seconds are a limit, not a delay.
    QTest::mouseClick(section.rescanButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rescanned.empty(); }, 30'000));
    // The second folder is not in the list while the first is held, which shows that they do not
    // run side by side.
    EXPECT_EQ(rescanned, std::vector<RawPath>{documents}) << "one at a time, in byte order";
    EXPECT_EQ(section.rescanButton()->text(), QStringLiteral("Rescanning\u2026"));
    EXPECT_FALSE(section.rescanButton()->isEnabled());
    EXPECT_TRUE(section.spinner()->isVisible());
    // The first folder's scan had a coverage gap: the run is partial.
    releaseRescan(test::scanned(7, ScanState::completed, 1));
    // The second rescan begins once the first is released. The spinner has to stay through the
    // change from one folder to the next, because the run as a whole is still going.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rescanned.size() == 2; }, 30'000));
    EXPECT_TRUE(section.spinner()->isVisible());
    releaseRescan(test::scanned(3));
    // Waits for the model and not for the second release, since the run ends some steps after its
    // last scan.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tracking.isRescanning(); }, 30'000));
    EXPECT_EQ(section.rescanButton()->text(), QStringLiteral("Rescan Changed Folders Now"));
    EXPECT_FALSE(section.spinner()->isVisible());
    EXPECT_EQ(rows(section)[QStringLiteral("Last rescan")], QStringLiteral("now"));
    // The two scans had 7 and 3 files, which makes 10. One coverage gap in the first is enough to
    // mark the whole run as partial, although both scans completed.
    EXPECT_EQ(rows(section)[QStringLiteral("Took")], QStringLiteral("Under a second, 10 files (partial)"));
    EXPECT_EQ(rows(section)[QStringLiteral("Changes noted")], QStringLiteral("None since the last rescan"));
    // A partial run clears the ledger too: nothing is noted any more and the button is disabled
    // again, instead of offering the same folders once more.
    EXPECT_FALSE(section.rescanButton()->isEnabled());
}

// Starts from a clean ledger, so the counts come from the events of this test alone. Files are
// counted, not events, and areas are named from their tracked folder down.
TEST_F(TrackingCard, EventsCountAndTheBusiestFourAreasAreNamedWithinTheirFolders) {
    TrackingModel& tracking = clean();
    // Raised before each event, so the events arrive with strictly rising ids.
    std::uint64_t id = 10'000;
    const char* areas[] = {"a", "b", "c", "d", "e", "f"};
    // Area a gets 7 files, b 6, c 5, d 4, e 3 and f 2, together 27. The counts differ on purpose:
    // the order of the areas then depends on them alone and not on how a tie is settled.
    for (int area = 0; area < 6; ++area)
        for (int event = 0; event <= 6 - area; ++event)
            events->change(RawPath(std::string("/home/tester/Documents/") + areas[area] + "/x/file" +
                                   std::to_string(event)),
                           ++id);
    // A file changed again is one file still.
    events->change(RawPath("/home/tester/Documents/a/x/file0"), ++id);
    // One file in the other tracked folder. It brings the total to 28 and adds a seventh area, too
    // small to be shown.
    events->change(RawPath("/home/tester/Projects/y/z"), ++id);
    runQueued();
    ActivityView& view = page();
    TrackingSection& section = *view.tracking();
    EXPECT_EQ(rows(section)[QStringLiteral("Changes noted")], QStringLiteral("28 since the last rescan"));
    // The file /home/tester/Documents/a/x/file0 counts for "Documents › a › x": the path above the
    // tracked folder is left out and so is the file's name.
    std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("Documents \u203A a \u203A x"), QStringLiteral("7")},
        {QStringLiteral("Documents \u203A b \u203A x"), QStringLiteral("6")},
        {QStringLiteral("Documents \u203A c \u203A x"), QStringLiteral("5")},
        {QStringLiteral("Documents \u203A d \u203A x"), QStringLiteral("4")},
    };
    EXPECT_EQ(section.shownAreas(), expected) << "of six areas the first four, by the deepest folder";
    // The ledger keeps all seven areas, the six in Documents and the one in Projects. Cutting them
    // to four is done by the card.
    ASSERT_EQ(tracking.ledger().busiestAreas().size(), 7u);
    EXPECT_TRUE(section.rescanButton()->isEnabled());
}

// Stores the last run as JSON in the defaults and makes a new model for each case, so the rows
// show what a start of the application would read back.
TEST_F(TrackingCard, TheLastRunAsStored) {
    struct Case {
        const char* name;
        TrackingModel::LastRun run;
        const char* took;
        const char* peak;
    };
    // Fills in a run by hand, so the duration, the files and the memory are exact. Real ones would
    // differ from one execution to the next.
    auto run = [](double seconds, std::int64_t files, std::string state, std::optional<std::int64_t> peak) {
        TrackingModel::LastRun last;
        last.finishedAt = now;
        last.seconds = seconds;
        last.files = files;
        last.state = std::move(state);
        last.peakFootprint = peak;
        return last;
    };
    // Durations below one second are not counted out. Longer ones use minutes and seconds and no
    // hours: 3,725 seconds are 62 minutes and 5 seconds. Every state but "completed" is added in
    // brackets, and an absent peak reads "Unknown".
    const Case cases[] = {
        {"under a second", run(0.4, 12, "completed", 80'000'000), "Under a second, 12 files", "80.0 MB"},
        {"one file", run(0.2, 1, "completed", 2'000), "Under a second, 1 file", "2.00 KB"},
        {"one second", run(1, 1'234'567, "completed", std::nullopt), "1 sec, 1,234,567 files", "Unknown"},
        {"partial", run(75, 3, "partial", 1'000), "1 min, 15 sec, 3 files (partial)", "1.00 KB"},
        {"postponed over an hour", run(3'725, 0, "postponed", 5), "62 min, 5 sec, 0 files (postponed)",
         "5 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view refers to the model, so it has to go first. The values are stored before
        // make(), because a model that already exists would not show that they are read at the
        // start.
        view.reset();
        model.reset();
        defaults->setValue(TrackingModel::lastRunKey, QByteArray::fromStdString(encodeJson(c.run)));
        defaults->setValue(TrackingModel::enabledKey, true);
        make();
        TrackingSection& section = *page().tracking();
        std::map<QString, QString> shown = rows(section);
        EXPECT_EQ(shown[QStringLiteral("Took")], QString::fromUtf8(c.took));
        EXPECT_EQ(shown[QStringLiteral("Peak memory")], QString::fromUtf8(c.peak));
        // "Last rescan" does not come from the stored run, although that has a finishing time: a
        // new model that has started no rescan still says "Not yet".
        EXPECT_EQ(shown[QStringLiteral("Last rescan")], QStringLiteral("Not yet")) << "no rescan started";
    }

    // Without a last run, neither row.
    view.reset();
    // Tracking is still enabled in the defaults from the loop. With tracking off the card would
    // show no rows at all, and the two checks below would hold without proving anything.
    model.reset();
    defaults->remove(TrackingModel::lastRunKey);
    make();
    std::map<QString, QString> shown = rows(*page().tracking());
    // Uses count(), since reading with [] would put the label into the map.
    EXPECT_EQ(shown.count(QStringLiteral("Took")), 0u);
    EXPECT_EQ(shown.count(QStringLiteral("Peak memory")), 0u);
}

// Moves a fake clock by hand while the page stays open, so days pass within the test and the
// moment at which the text changes can be checked to a fraction of a second.
TEST_F(TrackingCard, LastRescanMovesWithTheClockWhileTheCardIsOnScreen) {
    firstCheck = 1'000'000'000; // the tick loop keeps out of the way
    // The rescans are dated at the fake clock's present, so the row starts at "now" and the steps
    // below count from zero.
    TrackingModel& tracking = clean(clock->now());
    // page() is not used here, because it pins the present and passes no clock. This page takes
    // both the time and its wake-ups from the fake clock. It is kept in the fixture's `view`,
    // which is destroyed before the model and the clock it refers to.
    view = std::make_unique<ActivityView>(application(), tracking,
                                          ActivityServices{.openSettings = {},
                                                           .now = [this] { return clock->now(); },
                                                           .clock = clock.get(),
                                                           .calendar = monday});
    view->resize(1000, 1400);
    view->show();
    QApplication::processEvents();
    TrackingSection& section = *view->tracking();
    EXPECT_EQ(rows(section)[QStringLiteral("Last rescan")], QStringLiteral("now"));
    // The page left open: each time the words would change, they do, and not before.
    struct Step {
        double seconds;
        const char* reads;
    };
    // The steps add up. After 0.5 and 0.6 seconds, 1.1 have passed; then 58.9, 60.1, 599.0 and
    // 600.1. The two pairs around 60 and 600 seconds sit just before and just after a change. With
    // 3,000 more seconds it is just over one hour, and two days later it reads "2 days ago".
    const Step steps[] = {{0.5, "now"},          {0.6, "1 second ago"},     {57.8, "58 seconds ago"},
                          {1.2, "1 minute ago"}, {538.9, "9 minutes ago"},  {1.1, "10 minutes ago"},
                          {3'000, "1 hour ago"}, {2 * 86'400, "2 days ago"}};
    for (const Step& step : steps) {
        clock->advance(step.seconds);
        // Nothing but the clock is moved between the reads, so the card has to have updated itself
        // when its wait ran out.
        EXPECT_EQ(rows(section)[QStringLiteral("Last rescan")], QString::fromUtf8(step.reads)) << step.reads;
    }
    // Off screen nothing waits on the clock for it; back on screen it reads the present.
    const size_t waiting = clock->pendingCount();
    view->hide();
    EXPECT_EQ(clock->pendingCount(), waiting - 1);
    // These five days pass while the page is hidden. With the two days and one hour before them
    // they make just over seven, so a text left over from before would still read "2 days ago".
    clock->advance(5 * 86'400);
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(rows(section)[QStringLiteral("Last rescan")], QStringLiteral("last week"));
    // Exactly one wait is back: showing the page again must not leave two of them running.
    EXPECT_EQ(clock->pendingCount(), waiting);
}

// Checks the wait that keeps a relative time up to date: it has to end just after the text
// changes. Too early a wake-up would redraw the same words, too late a one would leave stale words
// on screen.
TEST(TrackingTexts, ARelativeTimeChangesWhenItsCountOrItsUnitDoes) {
    const Date at = Date::fromSecondsSince1970(1'700'000'000);
    struct Case {
        double passed; // seconds after `at`; negative: before it
        double changesIn;
    };
    // The wait runs to the next whole count or to the next larger unit, whichever comes first. At
    // 59.5 seconds the minute is 0.5 away. At 185 seconds ahead, "in 3 minutes" ends 5 seconds
    // later. At 6.5 days the week is half a day off, and at 29.5 days the next step is the month,
    // taken as 2,629,746 seconds, ahead of the fifth week.
    const Case cases[] = {{0, 1},
                          {0.4, 0.6},
                          {-0.5, 1.5},
                          {1, 1},
                          {59.5, 0.5},
                          {60, 60},
                          {3'599, 1},
                          {3'600, 3'600},
                          {-185, 5},
                          {-61, 1},
                          {86'400 * 6.5, 86'400 * 0.5},
                          {86'400 * 29.5, 2'629'746 - 86'400 * 29.5}};
    for (const Case& c : cases) {
        double wait = DateFormatting::secondsUntilRelativeChanges(at, at.adding(c.passed));
        // The small tolerance lets the wait end slightly past the boundary, which times in the
        // future need: at exactly 60 seconds ahead the text is still about a minute.
        EXPECT_NEAR(wait, c.changesIn, 0.01) << c.passed;
        // A wait of zero would wake the card at once with its text unchanged, again and again.
        EXPECT_GT(wait, 0) << c.passed;
        // The moment is tested from both sides: at the end of the wait the words are different,
        // and two milliseconds earlier they are still the old ones.
        Date changed = at.adding(c.passed + wait);
        EXPECT_NE(DateFormatting::relative(at, changed, "en_US"),
                  DateFormatting::relative(at, at.adding(c.passed), "en_US"))
            << c.passed;
        EXPECT_EQ(DateFormatting::relative(at, at.adding(c.passed + wait - 0.002), "en_US"),
                  DateFormatting::relative(at, at.adding(c.passed), "en_US"))
            << c.passed;
    }
}

// The first start leaves both folders due, so there is a rescan to postpone. Without one, a check
// of the power state would have nothing to report.
TEST_F(TrackingCard, TheTrackingModelsStatusShowsUnderTheRows) {
    TrackingModel& tracking = tracked();
    ActivityView& view = page();
    TrackingSection& section = *view.tracking();
    EXPECT_FALSE(section.statusText()->isVisible());
    // The answer is set before the tick, which reads the power state. tickNow runs the check at
    // once, so the test does not wait for the model's own schedule.
    power->readCall.answer = PowerReading{true, false, false};
    ASSERT_TRUE(test::settle(tracking.tickNow(clock->now())));
    EXPECT_TRUE(section.statusText()->isVisible());
    EXPECT_EQ(section.statusText()->text(), QStringLiteral("Rescan postponed: power saver mode is on."));
}

// MARK: The comparison

TEST_F(ActivityPage, TheComparisonOfTwoScansOfOnePlace) {
    // Runs one open page through different sets of snapshots and picks. Only the totals, the texts
    // and the choices in the two pickers are checked here; the table of folders has its own test.
    const std::string home = "/home/tester";
    const double day = 86'400;
    const double t0 = now.secondsSince1970 - 10 * day;
    using Entry = StorageSnapshot::Entry;
    // Two scans of the home folder: one folder grew, one shrank, one appeared from below the
    // threshold, one barely changed.
    StorageSnapshot older = snapshotOf(1, home, "tester", t0, 50'000'000'000,
                                       {Entry{RawPath("/home/tester/Videos"), 1, 20'000'000'000},
                                        Entry{RawPath("/home/tester/Music"), 1, 5'000'000'000},
                                        Entry{RawPath("/home/tester/Tiny"), 1, 300'000'000}});
    StorageSnapshot newer = snapshotOf(2, home, "tester", t0 + day, 51'200'000'000,
                                       {Entry{RawPath("/home/tester/Videos"), 1, 21'500'000'000},
                                        Entry{RawPath("/home/tester/Music"), 1, 4'700'000'000},
                                        Entry{RawPath("/home/tester/Downloads/iso"), 2, 40'000'000},
                                        Entry{RawPath("/home/tester/Tiny"), 1, 300'500'000}});
    // Has the same total as `older` and was taken two days after it, for the case in which nothing
    // changed overall.
    StorageSnapshot equalNewer = snapshotOf(3, home, "tester", t0 + 2 * day, 50'000'000'000);
    // The snapshots of the second place are earlier than those of the first, so in a list of all
    // four they come last and the page does not choose them by itself.
    StorageSnapshot otherPlace = snapshotOf(4, "/srv", "srv", t0 - 2 * day, 7'000'000);
    StorageSnapshot otherPlaceAgain = snapshotOf(5, "/srv", "srv", t0 - day, 9'000'000);
    // The latest of all and the only one of its place. It shows that the page starts from the
    // newest snapshot and does not look further back for a place that has a pair.
    StorageSnapshot lonePlace = snapshotOf(6, "/mnt", "mnt", t0 + 5 * day, 1);

    // One set of snapshots with the picks made on it. Empty strings mean that the part is expected
    // to be hidden, not that it is expected to be blank.
    struct Case {
        const char* name;
        std::vector<StorageSnapshot> snapshots;
        /// Picks after the reload's own choice: newer, then older.
        std::optional<std::int64_t> pickNewer;
        std::optional<std::int64_t> pickOlder;
        QString message; // empty: the pickers show
        QString total;   // empty: no comparison shown
        QString totals;
        std::vector<QString> newerOptions;
        std::vector<QString> olderOptions;
    };
    // Takes the labels from the section itself, so these cases check which snapshots are offered
    // and in what order. How a label is written is tested separately.
    auto label = [](const StorageSnapshot& s) { return ComparisonSection::label(s); };
    // The newer picker offers the snapshots of every place, the older one only those of the picked
    // place, without the picked snapshot itself. Picking 1 as newer and 2 as older still gives
    // +1.20 GB, from 50.0 to 51.2: the two are compared in the order in which they were taken.
    // Picking 5 alone shows no result until its partner is picked; with 4 it is 9 MB minus 7 MB.
    const std::vector<Case> cases{
        {"no snapshot",
         {},
         {},
         {},
         QStringLiteral("No scans recorded yet. Each finished scan is added here."),
         {},
         {},
         {},
         {}},
        {"one", {older}, {}, {}, QStringLiteral("Scan the same place again to compare."), {}, {}, {}, {}},
        {"places stored once each",
         {older, otherPlace},
         {},
         {},
         QStringLiteral("Scan the same place again to compare."),
         {},
         {},
         {},
         {}},
        {"the newest alone in its place",
         {otherPlace, otherPlaceAgain, lonePlace},
         {},
         {},
         QStringLiteral("Scan the same place again to compare."),
         {},
         {},
         {},
         {}},
        {"two of one place",
         {older, newer},
         {},
         {},
         {},
         QStringLiteral("Total +1.20 GB"),
         QStringLiteral("50.0 GB \u2192 51.2 GB"),
         {label(newer), label(older)},
         {label(older)}},
        {"the older picked after the newer",
         {older, newer},
         1,
         2,
         {},
         QStringLiteral("Total +1.20 GB"),
         QStringLiteral("50.0 GB \u2192 51.2 GB"),
         {label(newer), label(older)},
         {label(newer)}},
        {"equal totals",
         {older, equalNewer},
         {},
         {},
         {},
         QStringLiteral("Total \u00B10 bytes"),
         QStringLiteral("50.0 GB \u2192 50.0 GB"),
         {label(equalNewer), label(older)},
         {label(older)}},
        {"another place picked as newer",
         {older, newer, otherPlace, otherPlaceAgain},
         5,
         {},
         {},
         {},
         {},
         {label(newer), label(older), label(otherPlaceAgain), label(otherPlace)},
         {label(otherPlace)}},
        {"that place's older then picked",
         {older, newer, otherPlace, otherPlaceAgain},
         5,
         4,
         {},
         QStringLiteral("Total +2.00 MB"),
         QStringLiteral("7.00 MB \u2192 9.00 MB"),
         {label(newer), label(older), label(otherPlaceAgain), label(otherPlace)},
         {label(otherPlace)}},
    };
    ActivityView& view = page();
    ComparisonSection& section = *view.comparison();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the pick of the case before, so that the reload chooses a pair by its own rule.
        application().history().setCompareNewer(std::nullopt);
        setSnapshots(c.snapshots);
        if (c.pickNewer) {
            // The items carry the snapshot's id as their data, which finds the right one wherever
            // it stands in the list. A missing id gives −1, hence the check before it is used.
            int index = section.newerPicker()->findData(QVariant::fromValue<qint64>(*c.pickNewer));
            ASSERT_GE(index, 0);
            section.newerPicker()->setCurrentIndex(index);
            // Qt sends activated() when a person chooses an item, not when the index is set by
            // code, so the test sends it itself.
            emit section.newerPicker()->activated(index);
            QApplication::processEvents();
        }
        if (c.pickOlder) {
            // Looked up only now, because picking a newer snapshot refills the choices of this
            // picker.
            int index = section.olderPicker()->findData(QVariant::fromValue<qint64>(*c.pickOlder));
            ASSERT_GE(index, 0);
            emit section.olderPicker()->activated(index);
            QApplication::processEvents();
        }
        EXPECT_EQ(section.message()->isVisible(), !c.message.isEmpty());
        EXPECT_EQ(section.controls()->isVisible(), c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(section.message()->text(), c.message);
            continue;
        }
        std::vector<QString> newerOptions, olderOptions;
        for (int i = 0; i < section.newerPicker()->count(); ++i)
            newerOptions.push_back(section.newerPicker()->itemText(i));
        for (int i = 0; i < section.olderPicker()->count(); ++i)
            olderOptions.push_back(section.olderPicker()->itemText(i));
        EXPECT_EQ(newerOptions, c.newerOptions);
        EXPECT_EQ(olderOptions, c.olderOptions);
        EXPECT_EQ(section.result()->isVisible(), !c.total.isEmpty());
        // Without a result its texts are hidden, and there is nothing more to compare.
        if (c.total.isEmpty())
            continue;
        EXPECT_EQ(section.totalChangeText()->text(), c.total);
        EXPECT_EQ(section.totalsText()->text(), c.totals);
    }
}

// Goes from a pair that raises all three caveats to pairs with no row to show, and tests what the
// card says in place of the table each time.
TEST_F(ActivityPage, TheFoldersThatChangedAndTheCaveats) {
    using Entry = StorageSnapshot::Entry;
    const double t0 = now.secondsSince1970 - 3 * 86'400;
    StorageSnapshot older = snapshotOf(1, "/home/tester", "tester", t0, 50'000'000'000,
                                       {Entry{RawPath("/home/tester/Videos"), 1, 20'000'000'000},
                                        Entry{RawPath("/home/tester/Music"), 1, 5'000'000'000},
                                        Entry{RawPath("/home/tester/Gone"), 1, 30'000'000}});
    // One gap here and three in `newer` give the caveat about unreadable folders. The stopped scan
    // gives the first caveat, and the threshold of 10 MB that snapshotOf sets gives the third.
    older.coverageGaps = 1;
    StorageSnapshot newer = snapshotOf(2, "/home/tester", "tester", t0 + 3'600, 51'200'000'000,
                                       {Entry{RawPath("/home/tester/Videos"), 1, 21'500'000'000},
                                        Entry{RawPath("/home/tester/Music"), 1, 4'700'000'000},
                                        Entry{RawPath("/home/tester/Downloads/iso"), 2, 40'000'000}});
    newer.isComplete = false;
    newer.coverageGaps = 3;
    newer.source = StorageSnapshot::Source::tracking;
    setSnapshots({older, newer});
    ActivityView& view = page();
    ComparisonSection& section = *view.comparison();
    ASSERT_TRUE(section.result()->isVisible());
    // Compared as a list, since the order of the caveats matters as well.
    EXPECT_EQ(
        section.caveats(),
        (std::vector<QString>{
            QStringLiteral(
                "One of the scans stopped early, so part of the difference is what it did not reach."),
            QStringLiteral("The scans could not read the same folders (1 vs 3 unreadable), which changes the "
                           "totals without any real growth."),
            QStringLiteral("Folders below the recording threshold are shown as ranges: only the part of the "
                           "change that is certain is counted.")}));
    // The first item is the later snapshot, the one marked above as a tracking scan that stopped
    // early. Both marks follow the date in its label.
    EXPECT_TRUE(
        section.newerPicker()->itemText(0).endsWith(QStringLiteral(" \u00B7 tracking \u00B7 partial")));

    ComparisonRows& rows = *section.rows();
    // Reads the cells through the model's roles, as the table does, so text, colour and tooltip
    // are tested without drawing.
    auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return rows.index(row, column).data(role);
    };
    ASSERT_EQ(rows.rowCount(), 4);
    struct Row {
        const char* folder;
        const char* before;
        const char* after;
        const char* change;
        QColor colour;
    };
    // A folder missing from one scan was below 10 MB there, anywhere from nothing up to that. For
    // Downloads/iso this gives 40 − 10 = 30 to 40 − 0 = 40 MB of growth, and for Gone a loss of 20
    // to 30 MB. Growth is red and shrinking green, and the larger changes stand higher whichever
    // way they go.
    const Row expected[] = {
        {"tester \u203A Videos", "20.0 GB", "21.5 GB", "+1.50 GB", PlatformColor::red.color()},
        {"tester \u203A Music", "5.00 GB", "4.70 GB", "\u2212300 MB", PlatformColor::green.color()},
        {"tester \u203A Downloads \u203A iso", "< 10.0 MB", "40.0 MB", "+30.0 MB to +40.0 MB",
         PlatformColor::red.color()},
        {"tester \u203A Gone", "30.0 MB", "< 10.0 MB", "\u221230.0 MB to \u221220.0 MB",
         PlatformColor::green.color()},
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const Row& e = expected[row];
        EXPECT_EQ(cell(row, ComparisonRows::folder).toString(), QString::fromUtf8(e.folder));
        EXPECT_EQ(cell(row, ComparisonRows::before).toString(), QString::fromUtf8(e.before));
        EXPECT_EQ(cell(row, ComparisonRows::after).toString(), QString::fromUtf8(e.after));
        EXPECT_EQ(cell(row, ComparisonRows::change).toString(), QString::fromUtf8(e.change));
        EXPECT_EQ(cell(row, ComparisonRows::change, Qt::ForegroundRole).value<QColor>(), e.colour);
    }
    // The cell shortens the path to its place within the scan, so the tooltip gives the whole of
    // it.
    EXPECT_EQ(cell(0, ComparisonRows::folder, Qt::ToolTipRole).toString(),
              QStringLiteral("/home/tester/Videos"));
    EXPECT_TRUE(section.table()->isVisible());
    EXPECT_GE(section.table()->height(), ComparisonSection::tableHeight);
    EXPECT_FALSE(section.noRowsLabel()->isVisible());

    // Every change below 1 MB, the total's too: no table.
    StorageSnapshot barely = newer;
    // A new id and a later time make this a snapshot of its own and the newer of the pair. With
    // the entries of `older` and 400,000 bytes more in Videos, the folder and the total both stay
    // below 1 MB.
    barely.id = 3;
    barely.takenAt = newer.takenAt.adding(60);
    barely.entries = older.entries;
    barely.entries[0].allocatedBytes += 400'000;
    barely.allocatedBytes = older.allocatedBytes + 400'000;
    setSnapshots({older, barely});
    ASSERT_TRUE(section.result()->isVisible());
    EXPECT_FALSE(section.table()->isVisible());
    EXPECT_TRUE(section.noRowsLabel()->isVisible());
    EXPECT_EQ(section.noRowsLabel()->text(), QStringLiteral("No folder changed by more than 1 MB."));

    // The total grew 8.70 MB, in a folder that stayed below the threshold (1 MB to 7 MB):
    // the card does not say that no folder changed.
    StorageSnapshot grown = barely;
    // The entries are exactly those of `older`, so no recorded folder accounts for the 8,700,000
    // bytes. That is over 1 MB, and the label then has to explain where such a change can hide.
    grown.id = 4;
    grown.takenAt = barely.takenAt.adding(60);
    grown.entries = older.entries;
    grown.allocatedBytes = older.allocatedBytes + 8'700'000;
    setSnapshots({older, grown});
    ASSERT_TRUE(section.result()->isVisible());
    EXPECT_EQ(section.totalChangeText()->text(), QStringLiteral("Total +8.70 MB"));
    EXPECT_FALSE(section.table()->isVisible());
    EXPECT_TRUE(section.noRowsLabel()->isVisible());
    EXPECT_EQ(section.noRowsLabel()->text(),
              QStringLiteral("No recorded folder changed by more than 1 MB. Folders smaller than 10.0 MB are "
                             "not recorded, so the folders that make up the change of the total are not "
                             "listed."));

    // Shrinking counts alike; scans that recorded everything leave nothing to explain.
    grown.id = 5;
    // A loss of 2,000,000 bytes is also more than 1 MB, so the same explanation is expected. Its
    // start is enough here, as the full wording was compared above.
    grown.allocatedBytes = older.allocatedBytes - 2'000'000;
    grown.takenAt = grown.takenAt.adding(60);
    setSnapshots({older, grown});
    EXPECT_TRUE(section.noRowsLabel()->text().startsWith(QStringLiteral("No recorded folder")));
    StorageSnapshot olderAll = older;
    // A threshold of zero means that no folder was too small to be recorded. The explanation would
    // then be untrue, so the label has to be hidden although the total still differs by 2 MB.
    olderAll.threshold = 0;
    grown.id = 6;
    grown.threshold = 0;
    grown.takenAt = grown.takenAt.adding(60);
    setSnapshots({olderAll, grown});
    ASSERT_TRUE(section.result()->isVisible());
    EXPECT_FALSE(section.noRowsLabel()->isVisible());
}

// Tests the texts of the table's cells directly, with the edge cases that the page test does not
// reach.
TEST(ComparisonTexts, TheFolderColumnWithinItsScanAndTheChangeRanges) {
    StorageSnapshot scope = snapshotOf(1, "/home/tester", "Home", 0, 0);
    // The scanned folder itself is shown by the scan's title alone, without the path it stands
    // for.
    EXPECT_EQ(ComparisonSection::relative(RawPath("/home/tester"), scope), QStringLiteral("Home"));
    EXPECT_EQ(ComparisonSection::relative(RawPath("/home/tester/a/b\x01"), scope),
              QStringLiteral("Home \u203A a \u203A b\\x01"));
    // "/home/testers" begins with the letters of "/home/tester" but is another folder, so the path
    // is left whole. Comparing plain text would have taken it for a part of the scan.
    EXPECT_EQ(ComparisonSection::relative(RawPath("/home/testers/a"), scope),
              QStringLiteral("/home/testers/a"))
        << "component by component";
    // The key joins two roots with the separator 1F. There is no single root to shorten the path
    // against, so it is shown in full.
    StorageSnapshot twoRoots = snapshotOf(2, std::string("/a\x1f/b"), "a and b", 0, 0);
    EXPECT_EQ(ComparisonSection::relative(RawPath("/a/x"), twoRoots), QStringLiteral("/a/x"));

    using Value = SnapshotComparison::Value;
    struct Case {
        Value before;
        Value after;
        const char* change;
    };
    // A value that was not recorded lies between zero and its threshold, and the change becomes a
    // range. From below 10 MB to 4 MB it runs from 4 − 10 = −6 to 4 − 0 = +4. With both sides
    // open, below 10 and below 20, it runs from 0 − 10 = −10 to 20 − 0 = +20.
    const Case cases[] = {
        {Value::recorded(5'000'000), Value::recorded(7'000'000), "+2.00 MB"},
        {Value::recorded(7'000'000), Value::recorded(5'000'000), "\u22122.00 MB"},
        {Value::recorded(5'000'000), Value::recorded(5'000'000), "\u00B10 bytes"},
        {Value::notRecorded(10'000'000), Value::recorded(4'000'000), "\u22126.00 MB to +4.00 MB"},
        {Value::notRecorded(10'000'000), Value::notRecorded(20'000'000), "\u221210.0 MB to +20.0 MB"},
        {Value::recorded(30'000'000), Value::notRecorded(10'000'000), "\u221230.0 MB to \u221220.0 MB"},
    };
    for (const Case& c : cases) {
        SnapshotComparison::Row row{RawPath("/x"), 1, c.before, c.after};
        EXPECT_EQ(ComparisonSection::change(row, ByteUnitStyle::decimal), QString::fromUtf8(c.change));
    }
    // 10,485,760 is ten times 1,048,576, so the threshold reads as a round number in binary units.
    EXPECT_EQ(ComparisonSection::valueText(Value::notRecorded(10'485'760), ByteUnitStyle::binary),
              QStringLiteral("< 10.0 MiB"));
}

// MARK: The page

TEST_F(ActivityPage, SnapshotsThatShareAMinuteReadToTheSecondAndThePickersAreNeverCut) {
    // 14 May 2024, 12:00 UTC, which starts a minute exactly: the snapshot 12 seconds later falls
    // in the same one and their labels would be alike without the seconds.
    const double t0 = now.secondsSince1970 - 86'400;
    struct Case {
        const char* name;
        std::string title;
        bool tracking;
        /// Side by side in a window 1100 wide and wider; else one above the other.
        bool sideBySide;
    };
    const Case cases[] = {
        {"background rescans of a folder with a long name", "Projects of the whole team", true, false},
        {"scans of a short name", "tester", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two snapshots 12 seconds apart and one of the same place a day before them.
        const std::string scope = "/home/tester/Projects";
        StorageSnapshot first = snapshotOf(1, scope, c.title, t0, 9'000'000'000);
        StorageSnapshot second = snapshotOf(2, scope, c.title, t0 + 12, 9'100'000'000);
        StorageSnapshot day = snapshotOf(3, scope, c.title, t0 - 86'400, 8'000'000'000);
        // Pointers, so that the marks are set on the snapshots themselves and not on copies in the
        // list. The third one stays a plain scan in both cases.
        for (StorageSnapshot* tracked : {&first, &second})
            if (c.tracking) {
                tracked->source = StorageSnapshot::Source::tracking;
                tracked->isComplete = false;
            }
        const QString suffix = c.tracking ? QStringLiteral(" \u00B7 tracking \u00B7 partial") : QString();
        const QString title = QString::fromStdString(c.title);
        // A label made alone has no others to be confused with, so it stops at the minute. The
        // space before PM is the narrow no-break one that the English time format uses.
        EXPECT_EQ(ComparisonSection::label(first),
                  title + QStringLiteral(" \u00B7 May 14, 2024, 12:00\u202FPM") + suffix);
        // Made for the whole list at once, because only then can it be seen which snapshots share
        // a minute. The result is looked up by id.
        std::map<std::int64_t, QString> labels = ComparisonSection::labels({first, second, day});
        EXPECT_EQ(labels[1], title + QStringLiteral(" \u00B7 May 14, 2024, 12:00:00\u202FPM") + suffix);
        EXPECT_EQ(labels[2], title + QStringLiteral(" \u00B7 May 14, 2024, 12:00:12\u202FPM") + suffix);
        EXPECT_EQ(labels[3], ComparisonSection::label(day)) << "alone in its minute";

        setSnapshots({first, second, day});
        ActivityView& view = page();
        ComparisonSection& comparison = *view.comparison();
        QComboBox& newer = *comparison.newerPicker();
        QComboBox& older = *comparison.olderPicker();
        ASSERT_EQ(newer.count(), 3);
        EXPECT_EQ(newer.itemText(0), labels[2]);
        EXPECT_EQ(newer.itemText(1), labels[1]);
        // The older picker does not contain the second snapshot, so within that list nothing
        // shares the minute. The seconds appear all the same, which shows that the labels are made
        // over all the snapshots and not for each picker.
        EXPECT_EQ(older.itemText(0), labels[1]) << "the same text in both pickers";
        EXPECT_NE(newer.currentText(), older.currentText());

        // The page beside the sidebar of a window 900 and 1100 wide, and wide open.
        for (int width : {650, 850, 1300}) {
            SCOPED_TRACE(width);
            view.resize(width, 1400);
            QWidget& card = *comparison.card();
            QList<WrappedText*> texts = view.findChildren<WrappedText*>();
            // The height of a wrapped text depends on its width, so a new size may take several
            // layout passes to settle. The page counts as laid out once the totals are below both
            // pickers and each visible text has the height it asks for.
            auto laidOut = [&] {
                return newer.isVisible() && older.isVisible() &&
                       comparison.totalChangeText()->mapTo(&card, QPoint(0, 0)).y() >
                           std::max(newer.mapTo(&card, QPoint(0, newer.height())).y(),
                                    older.mapTo(&card, QPoint(0, older.height())).y()) &&
                       std::ranges::all_of(texts, [](WrappedText* text) {
                           return !text->isVisible() || text->height() >= text->heightForWidth(text->width());
                       });
            };
            ASSERT_TRUE(QTest::qWaitFor(laidOut, 30'000)) << "the totals below the pickers, every text whole";
            // Measured in the card's coordinates, since the pickers need not share a direct
            // parent. A picker narrower than its size hint would cut off the end of its label,
            // where the seconds are.
            for (QComboBox* picker : {&newer, &older}) {
                QRect at(picker->mapTo(&card, QPoint(0, 0)), picker->size());
                EXPECT_LE(at.right(), card.width() - 16) << "within the card's padding";
                EXPECT_GE(picker->width(), picker->sizeHint().width()) << "as wide as its text asks";
            }
            const bool sideBySide =
                newer.mapTo(&card, QPoint(0, 0)).y() == older.mapTo(&card, QPoint(0, 0)).y();
            // At 650 either arrangement is accepted. From 850 on it is fixed by the length of the
            // labels: the long ones stay stacked even at 1300, because the row does not grow with
            // the window.
            if (width > 650) {
                EXPECT_EQ(sideBySide, c.sideBySide) << "the row is at most 720 wide";
            }
            if (!sideBySide) {
                EXPECT_EQ(newer.mapTo(&card, QPoint(0, 0)).x(), older.mapTo(&card, QPoint(0, 0)).x())
                    << "one above the other, in line";
            }
            // The name holds the case and the width, which gives six different names for the six
            // pictures.
            test::Pictures::grab(view, QStringLiteral("activity-pickers-%1-%2").arg(c.tracking).arg(width));
        }
    }
}

// Covers what the page shows outside its cards: the button it hands to the window's toolbar and
// the banner for a problem with the history.
TEST_F(ActivityPage, TheToolbarButtonOpensCleanupHistoryAndAProblemShowsAboveTheCards) {
    ActivityView& view = page();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Activity"));
    StyledButton* history = view.historyButton();
    EXPECT_EQ(history->text(), QStringLiteral("Cleanup History & Restore"));
    EXPECT_EQ(history->toolTip(), QStringLiteral("Review receipts and restore items from the Trash"));
    EXPECT_EQ(history->symbol(), "clock.arrow.circlepath");
    QWidget toolbar;
    toolbar.setLayout(new QHBoxLayout());
    view.placeToolbarItems(&toolbar);
    // The button has to have moved into the toolbar, not merely been copied or shown beside the
    // page.
    EXPECT_EQ(history->parentWidget(), &toolbar);
    int changes = 0;
    // Counts the changes, since the page shown after the second click would be the same whether or
    // not it had been assigned again.
    QObject::connect(&application(), &AppModel::pageChanged, [&] { ++changes; });
    QTest::mouseClick(history, Qt::LeftButton);
    EXPECT_EQ(application().page(), Page::history);
    QTest::mouseClick(history, Qt::LeftButton);
    EXPECT_EQ(changes, 1) << "the page shown already is not assigned again";

    // Before there is a problem the banner does not exist at all, so the accessor returns null and
    // not a hidden widget.
    EXPECT_EQ(view.problemBanner(), nullptr);
    application().history().setProblem(
        QStringLiteral("History could not be opened: SQLite error 26: not a database"));
    ASSERT_NE(view.problemBanner(), nullptr);
    EXPECT_EQ(view.problemBanner()->kind(), Banner::Kind::warning);
    // There is nothing to press in this banner: it informs and offers no action.
    EXPECT_EQ(view.problemBanner()->actionButton(), nullptr);
    EXPECT_TRUE(view.givenBack()->isVisible()) << "the cards stay below it";
    EXPECT_TRUE(view.comparison()->isVisible());
}

// Switching between decimal and binary units redraws every byte figure of the four cards,
// the charts' marks among them.
TEST_F(ActivityPage, EveryByteFigureFollowsTheUnitStyle) {
    cleanup().setReceipts({job(now.adding(-86'400), {movedItem(1, 1'500'000'000)})});
    const double first = now.secondsSince1970 - 86'400;
    setSamples({sample(first, 40'000'000'000), sample(first + 3'600, 41'000'000'000)});
    using Entry = StorageSnapshot::Entry;
    setSnapshots({snapshotOf(1, "/home/tester", "tester", first, 50'000'000'000,
                             {Entry{RawPath("/home/tester/Videos"), 1, 20'000'000'000}}),
                  snapshotOf(2, "/home/tester", "tester", first + 3'600, 51'200'000'000,
                             {Entry{RawPath("/home/tester/Videos"), 1, 21'500'000'000}})});
    // The run is stored and tracking is switched on before make(), so the new model starts with a
    // peak memory to show. A page over a model that is off would have no such row.
    TrackingModel::LastRun run;
    run.finishedAt = now;
    run.seconds = 3;
    run.files = 10;
    run.state = TrackingModel::LastRun::completed;
    run.peakFootprint = 80'000'000;
    defaults->setValue(TrackingModel::lastRunKey, QByteArray::fromStdString(encodeJson(run)));
    defaults->setValue(TrackingModel::enabledKey, true);
    make();
    ActivityView& view = page();

    // The page starts in decimal units. Binary comes first so that both passes are real changes,
    // there and back again.
    for (ByteUnitStyle style : {ByteUnitStyle::binary, ByteUnitStyle::decimal}) {
        SCOPED_TRACE(style == ByteUnitStyle::binary ? "binary" : "decimal");
        application().setUnitStyle(style);
        // The expected texts come from the formatter that the application uses. The test is about
        // which figures follow the style, not about how a number is written.
        auto bytes = [style](std::int64_t count) {
            return QString::fromStdString(ByteFormatting::string(count, style));
        };
        EXPECT_EQ(view.givenBack()->totalView()->text(), bytes(1'500'000'000));
        EXPECT_EQ(view.freeSpace()->changeText()->text(),
                  datedSince(QStringLiteral("+") + bytes(1'000'000'000), Date::fromSecondsSince1970(first)));
        std::vector<std::pair<QString, QString>> rows = view.tracking()->shownRows();
        ASSERT_FALSE(rows.empty());
        // Peak memory is the last of the rows, and the one that holds a number of bytes.
        EXPECT_EQ(rows.back(), std::pair(QStringLiteral("Peak memory"), bytes(80'000'000)));
        ComparisonSection& comparison = *view.comparison();
        EXPECT_EQ(comparison.totalChangeText()->text(), QStringLiteral("Total +") + bytes(1'200'000'000));
        EXPECT_EQ(comparison.totalsText()->text(),
                  bytes(50'000'000'000) + QStringLiteral(" \u2192 ") + bytes(51'200'000'000));
        ASSERT_GE(comparison.rows()->rowCount(), 1);
        EXPECT_EQ(comparison.rows()->index(0, ComparisonRows::change).data().toString(),
                  QStringLiteral("+") + bytes(1'500'000'000));
        for (ActivityChart* chart : {view.givenBack()->chart(), view.freeSpace()->chart()}) {
            ActivityChart::Geometry plan = chart->plan();
            // Labels and marks are compared by index below, so there have to be as many of one as
            // of the other.
            ASSERT_EQ(plan.byteLabels.size(), plan.byteMarks.size());
            for (size_t i = 0; i < plan.byteMarks.size(); ++i)
                EXPECT_EQ(plan.byteLabels[i].text, bytes(plan.byteMarks[i]));
            // The marks are worked out again from the largest value of each chart, 1.5 GB moved
            // and 41 GB free. Writing new labels on the old decimal marks would give uneven
            // numbers in binary units, and this comparison would fail.
            EXPECT_EQ(plan.byteMarks,
                      ChartScale::byteMarks(
                          chart == view.givenBack()->chart() ? 1'500'000'000 : 41'000'000'000, style))
                << "round marks in the style shown";
        }
    }
}

// MARK: Pictures

/// The share of the pixels of `area` in `image` within a few steps of `colour`.
double shareNear(const QImage& image, const QRect& area, const QColor& colour) {
    // Both edges of a QRect lie inside it, so the loops include the last row and the last column.
    // An empty area has no pixels and gives 0 instead of a division by zero.
    int near = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++all)
            if (test::near(test::pixel(image, x, y), colour, 6))
                ++near;
    return all ? static_cast<double>(near) / all : 0;
}

// Fills all four cards with data that looks like real use, then compares single spots of the
// picture with the theme's colours. One page goes through both appearances, so it also has to
// follow the switch.
TEST_F(TrackingCard, AFullPageReadsInLightAndDark) {
    std::vector<CleanupReceipt> receipts;
    // The index is the number of weeks back, and a zero leaves that week without a job. The
    // largest, 4.2 GB six weeks back, sets the height of the chart and is the column measured
    // below.
    const std::int64_t sizes[] = {800'000'000,   0, 2'400'000'000, 300'000'000,
                                  1'100'000'000, 0, 4'200'000'000};
    for (int week = 0; week < 7; ++week)
        if (sizes[week] > 0)
            receipts.push_back(
                job(now.adding(-week * 604'800.0 - 3'600), {movedItem(week + 1, sizes[week])}, week == 2));
    // An unmeasured item in this week, so that the sign for "at least" and its footnote are in the
    // picture too.
    receipts.push_back(job(now.adding(-3'600), {movedItem(99, std::nullopt)}));
    cleanup().setReceipts(receipts);
    std::vector<SpaceSample> samples;
    // Two weeks of samples six hours apart, 57 in all. Free space falls by 25 MB an hour, and
    // every 48 hours one sample lies 1.5 GB higher, which gives the line some peaks. It goes from
    // 61.5 GB at the start to 53.1 GB at the end.
    for (std::int64_t hour = 0; hour <= 14 * 24; hour += 6)
        samples.push_back(sample(now.secondsSince1970 - static_cast<double>(14 * 24 - hour) * 3'600,
                                 60'000'000'000 - hour * 25'000'000 + (hour % 48 == 0 ? 1'500'000'000 : 0)));
    setSamples(samples);
    using Entry = StorageSnapshot::Entry;
    const double t0 = now.secondsSince1970 - 2 * 86'400;
    setSnapshots({snapshotOf(1, "/home/tester", "tester", t0, 50'000'000'000,
                             {Entry{RawPath("/home/tester/Videos"), 1, 20'000'000'000},
                              Entry{RawPath("/home/tester/Music"), 1, 5'000'000'000}}),
                  snapshotOf(2, "/home/tester", "tester", t0 + 86'400, 51'200'000'000,
                             {Entry{RawPath("/home/tester/Videos"), 1, 21'500'000'000},
                              Entry{RawPath("/home/tester/Music"), 1, 4'700'000'000},
                              Entry{RawPath("/home/tester/Downloads/very/long/path/of/folders/iso"), 7,
                                    40'000'000}})});
    TrackingModel& tracking = clean();
    std::uint64_t id = 50'000;
    // The five events of an area name the same file, so each area counts one changed file and not
    // five.
    for (const char* area : {"Documents/reports/2024", "Documents/reports/2023", "Documents/mail"})
        for (int i = 0; i < 5; ++i)
            events->change(RawPath(std::string("/home/tester/") + area + "/f"), ++id);
    runQueued();
    // With changes noted, the card is pictured with its areas listed and its rescan button
    // enabled.
    ASSERT_TRUE(tracking.ledger().isDirty());

    ActivityView& view = page();
    view.resize(1100, 1250);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark)
            scope.desktop.dark();
        else
            scope.desktop.light();
        QApplication::processEvents();
        QImage picture = test::Pictures::grab(view, dark ? QStringLiteral("activity-dark")
                                                         : QStringLiteral("activity-light"));

        ActivityChart& columns = *view.givenBack()->chart();
        ActivityChart& line = *view.freeSpace()->chart();
        ASSERT_TRUE(columns.isVisible());
        ASSERT_TRUE(line.isVisible());
        expectNothingClipped(columns);
        expectNothingClipped(line);
        // The tallest column (six weeks back) near its top in the accent colour, and the
        // area under the line in its 0.15 wash on the card.
        ActivityChart::Geometry plan = columns.plan();
        // The plot is divided into twelve equal slots. Six weeks back is index 5, so the middle of
        // its column lies 5.5 slots from the left. The point 40 pixels below the top is inside a
        // column that nearly fills the height.
        double slot = plan.plot.width() / 12;
        QPoint top =
            columns.mapTo(&view, QPointF(plan.plot.left() + slot * 5.5, plan.plot.top() + 40).toPoint());
        EXPECT_TRUE(test::near(test::pixel(picture, top.x(), top.y()), Theme::accent.resolve(dark), 40))
            << test::pixel(picture, top.x(), top.y()).name().toStdString();
        ActivityChart::Geometry linePlan = line.plan();
        // The lower half of the plot, drawn in by 4 pixels at the sides and the bottom. It is
        // mapped to the page, because the picture is of the whole page.
        QRect under = QRect(line.mapTo(&view, linePlan.plot.topLeft().toPoint()),
                            line.mapTo(&view, linePlan.plot.bottomRight().toPoint()))
                          .adjusted(4, static_cast<int>(linePlan.plot.height() / 2), -4, -4);
        // The colour a pixel has when the accent is laid over the card at the chart's opacity,
        // worked out for the appearance now shown.
        QColor wash =
            test::blend(Theme::accent.resolve(dark), ActivityChart::areaOpacity, Theme::card.resolve(dark));
        // More than 60 percent is enough, which leaves room for whatever else is drawn across the
        // area.
        EXPECT_GT(shareNear(picture, under, wash), 0.6) << wash.name().toStdString();
    }
    scope.desktop.light();
}

// Brings the longest texts of two cards together at a narrow width, where they wrap to the most
// lines, and checks that none is cut off.
TEST_F(TrackingCard, AMissingFolderAndAChangeNoFolderExplainsReadInANarrowWindowInBothAppearances) {
    using Entry = StorageSnapshot::Entry;
    const double t0 = now.secondsSince1970 - 2 * 86'400;
    StorageSnapshot older = snapshotOf(1, "/home/tester", "tester", t0, 50'000'000'000,
                                       {Entry{RawPath("/home/tester/Videos"), 1, 20'000'000'000}});
    // A copy with the same folders and only the total raised, by 8,700,000 bytes. No recorded
    // folder explains that, so the comparison shows its longest label.
    StorageSnapshot newer = older;
    newer.id = 2;
    newer.takenAt = older.takenAt.adding(86'400);
    newer.allocatedBytes += 8'700'000;
    setSnapshots({older, newer});
    TrackingModel& tracking = clean();
    // The folder is listed as missing before the event is delivered, so that it is already gone
    // when the change of its root is handled.
    events->missing = {documents};
    events->deliver({ChangeEvents::make(documents, 90'000, ChangeEventFlags::rootChanged)});
    // As the watcher reports 200,000 files made in a/b and one in c.
    const RawPath burst("/home/tester/Projects/a/b");
    // One event stands for all 200,000 files, so the test need not deliver them singly. With the
    // one file in the second event the card has to count 200,001.
    events->deliver({ChangeEvents::make(burst, 90'001, 0, test::filesIn(burst, 200'000)),
                     ChangeEvents::make(RawPath("/home/tester/Projects/c"), 90'002, 0)});
    runQueued();

    ActivityView& view = page();
    // The page of a 900-point window beside the sidebar.
    view.resize(650, 1250);
    TrackingSection& section = *view.tracking();
    EXPECT_EQ(section.statusText()->text(),
              QStringLiteral("The tracked folder Documents is missing. Tracking resumes when it is back."));
    ASSERT_GE(section.shownAreas().size(), 2u);
    // The files of the first event count for the folder that it names, and that folder is the
    // busiest area.
    EXPECT_EQ(section.shownAreas()[0],
              std::pair(QStringLiteral("Projects \u203A a \u203A b"), QStringLiteral("200,000")));
    EXPECT_EQ(rows(section)[QStringLiteral("Changes noted")],
              QStringLiteral("200,001 since the last rescan \u00B7 full rescan needed"));
    ComparisonSection& comparison = *view.comparison();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark)
            scope.desktop.dark();
        else
            scope.desktop.light();
        QApplication::processEvents();
        // Takes every wrapped text in the tracking details and adds the label from the comparison,
        // so a text added to the details later is checked without changing the test.
        QList<WrappedText*> texts = section.details()->findChildren<WrappedText*>();
        texts.push_back(comparison.noRowsLabel());
        // Each card is as high as its texts ask at its width once the page is laid out
        // again at the narrower width.
        auto fits = [&] {
            // Hidden texts are passed over, since a layout gives them no size to judge.
            return std::ranges::all_of(texts, [](WrappedText* text) {
                return !text->isVisible() || text->height() >= text->heightForWidth(text->width());
            });
        };
        EXPECT_TRUE(QTest::qWaitFor(fits, 30'000));
        test::Pictures::grab(view, dark ? QStringLiteral("activity-missing-dark")
                                        : QStringLiteral("activity-missing-light"));
        // Checks the texts singly after the wait, so that a failure names the one that does not
        // fit.
        for (WrappedText* text : texts) {
            if (!text->isVisible())
                continue;
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
            // The right edge is mapped to the page: a text may have its full height and still run
            // out of the window at the side.
            EXPECT_LE(text->mapTo(&view, QPoint(text->width(), 0)).x(), view.width()) << "nothing cut";
        }
    }
    scope.desktop.light();
    // Showing and drawing the page must not use up the changes it reports.
    EXPECT_TRUE(tracking.ledger().isDirty());
}

// With no receipts, samples or snapshots and tracking off, each card falls back on its explaining
// text, and these have to fit as well as any figures.
TEST_F(ActivityPage, AnEmptyPageReads) {
    ActivityView& view = page();
    // The page was first laid out 1000 wide. Narrower, its texts may need more lines, so the
    // heights from before can be too small until the layout has run again.
    view.resize(900, 900);
    // Each card is as high as its texts ask at its width, once the narrower cards have
    // been laid out again: nothing is cut off.
    const std::vector<WrappedText*> texts{view.tracking()->offText(), view.freeSpace()->message(),
                                          view.givenBack()->emptyText()};
    // Unlike in the narrow window test, hidden texts are not passed over: these three are the ones
    // an empty page shows.
    auto fits = [&] {
        return std::ranges::all_of(
            texts, [](WrappedText* text) { return text->height() >= text->heightForWidth(text->width()); });
    };
    EXPECT_TRUE(QTest::qWaitFor(fits, 30'000));
    // Repeats the check text by text, because a failed wait alone does not say which of the three
    // was cut.
    for (WrappedText* text : texts)
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
    test::Pictures::grab(view, QStringLiteral("activity-empty"));
}

} // namespace
} // namespace brevanto
