// The investigation panel over a model whose gaps the test sets, with a retry job the
// test answers by hand.

#include "Coverage/InvestigationActions.h"
#include "Coverage/InvestigationSummary.h"
#include "Coverage/SelectablePath.h"
#include "CoverageFixture.h"
#include "Design/PlainButton.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"

#include <cerrno>

namespace brevanto {
namespace {

using test::issue;
using test::summaryOf;

// Drives the panel through its buttons and methods while the test plays the part of the scanner.
// The panel gets `retries.job()`, which records each start in `retries.started` with its issue,
// exclusions and cancellation; nothing finishes until the test calls `retries.answer`. That makes
// late, dropped and overtaken answers repeatable. A retry needs gaps in the model and a scan that
// is possible, so most tests call `allowScans` and `showGaps` before building the panel.
class InvestigationTest : public test::CoverageTest {
protected:
    // Returned by pointer so that a test can destroy the panel while its retry is still running.
    std::unique_ptr<InvestigationActions> panel() {
        return std::make_unique<InvestigationActions>(*model, retries.job());
    }

    // Builds equal issues on every call, numbered from 0, so `gaps(3)[1]` can be made again later
    // and compared with what the panel passed on.
    static std::vector<CoverageIssue> gaps(int count) {
        std::vector<CoverageIssue> all;
        for (int i = 0; i < count; ++i)
            all.push_back(
                issue(CoverageIssueKind::permissionDenied, "/srv/data/locked" + std::to_string(i), EACCES));
        return all;
    }

    // `at` throws for a row that does not exist, which fails the test instead of reading past the
    // end.
    static QString status(const InvestigationActions& view, size_t row) {
        return view.rows().at(row).status->text();
    }

    /// Every "Retry Folder" shown is enabled as `enabled`, and the rescan too.
    static void expectFree(const InvestigationActions& view, bool enabled) {
        // Rows without the button are passed over: a folder that is gone has none, and neither has
        // the row being retried.
        for (const auto& row : view.rows()) {
            if (row.retry) {
                EXPECT_EQ(row.retry->isEnabled(), enabled) << row.path->path().toStdString();
            }
        }
        EXPECT_EQ(view.rescanButton()->isEnabled(), enabled);
    }
};

TEST_F(InvestigationTest, WithoutGapsOnlyTheActionsShow) {
    auto view = panel();
    // A child widget counts as visible only once its window is shown, so the checks below need
    // this.
    view->show();
    EXPECT_TRUE(view->rows().empty());
    EXPECT_FALSE(view->header()->isVisible());
    EXPECT_TRUE(view->rescanButton()->isVisible());
    EXPECT_TRUE(view->reviewButton()->isVisible());
    // Without a target and an index nothing can be scanned.
    EXPECT_FALSE(view->rescanButton()->isEnabled());
}

TEST_F(InvestigationTest, FiveGapsAtFirstAndTwentyMorePerPress) {
    allowScans();
    showGaps(gaps(7));
    auto view = panel();
    view->show();
    EXPECT_EQ(view->header()->text(), "Unreadable paths \u00B7 showing 5 of 7");
    EXPECT_EQ(view->rows().size(), 5u);
    EXPECT_TRUE(view->showMoreButton()->isVisible());
    EXPECT_EQ(status(*view, 0), "Access denied \u00B7 size unknown");
    expectFree(*view, true);

    // The limit grows from 5 to 25, but only 7 gaps exist, so all are shown and the button has
    // nothing left to offer.
    view->showMoreButton()->click();
    EXPECT_EQ(view->limit(), 25);
    EXPECT_EQ(view->header()->text(), "Unreadable paths \u00B7 showing 7 of 7");
    EXPECT_EQ(view->rows().size(), 7u);
    EXPECT_FALSE(view->showMoreButton()->isVisible());
}

TEST_F(InvestigationTest, TheScansGapCountIsTheTotal) {
    // Three gaps are loaded while the scan counted 12000; the header takes the scan's number.
    showGaps(gaps(3), 12000);
    auto view = panel();
    EXPECT_EQ(view->header()->text(), "Unreadable paths \u00B7 showing 3 of 12000");
}

TEST_F(InvestigationTest, AFolderThatIsGoneHasNoControl) {
    allowScans();
    // The two kinds differ in whether a retry makes sense: a vanished folder cannot be measured,
    // while one that timed out may open next time.
    showGaps({issue(CoverageIssueKind::vanished, "/srv/data/gone"),
              issue(CoverageIssueKind::timedOut, "/srv/nfs")});
    auto view = panel();
    EXPECT_EQ(view->rows()[0].retry, nullptr);
    EXPECT_EQ(view->rows()[0].cancel, nullptr);
    EXPECT_EQ(status(*view, 0), "No longer present");
    EXPECT_NE(view->rows()[1].retry, nullptr);
    EXPECT_EQ(status(*view, 1), "Timed out \u00B7 size unknown");
}

TEST_F(InvestigationTest, ARetryRunsAloneAndItsOutcomeStaysByPath) {
    allowScans();
    fixture.probes->setAccess(FullDiskAccessStatus::denied);
    showGaps(gaps(3));
    auto view = panel();
    view->show();
    view->rows()[1].retry->click();
    QCoreApplication::processEvents();

    // The test stops unless exactly one retry began, since the next line reads the first entry.
    ASSERT_EQ(retries.started.size(), 1u);
    EXPECT_EQ(retries.started[0].issue, gaps(3)[1]);
    ASSERT_TRUE(view->retry());
    EXPECT_NE(view->rows()[1].cancel, nullptr);
    EXPECT_NE(view->rows()[1].spinner, nullptr);
    // The row's own button gives way to the cancel button and the spinner for as long as the retry
    // runs.
    EXPECT_EQ(view->rows()[1].retry, nullptr);
    // One retry blocks the buttons of the other rows and the rescan as well.
    expectFree(*view, false);

    retries.answer(summaryOf(4, 2'500'000));
    EXPECT_FALSE(view->retry());
    EXPECT_EQ(status(*view, 1), "Retry measured 2.50 MB");
    EXPECT_EQ(status(*view, 0), "Access denied \u00B7 size unknown");
    expectFree(*view, true);

    // A second retry of the same path replaces the outcome.
    view->rows()[1].retry->click();
    // The last argument reports one dropped issue, so the same 2.5 MB now reads as partial.
    retries.answer(summaryOf(4, 2'500'000, {}, 1));
    EXPECT_EQ(status(*view, 1), "Partial retry \u00B7 2.50 MB measured");
    view->rows()[1].retry->click();
    retries.answer(std::nullopt);
    EXPECT_EQ(status(*view, 1), "Still unavailable \u00B7 size unknown");
    // Outcomes are kept by path: three retries of one folder leave a single entry, the latest.
    EXPECT_EQ(view->results().size(), 1u);
}

TEST_F(InvestigationTest, CancelAndALateAnswerWriteNothing) {
    allowScans();
    showGaps(gaps(2));
    auto view = panel();
    view->rows()[0].retry->click();
    QCoreApplication::processEvents();
    // Holds the cancellation itself, so it can still be checked after the panel has let go of the
    // retry.
    std::shared_ptr<ScanCancellation> first = retries.started[0].cancellation;
    view->rows()[0].cancel->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->isCancelled());
    EXPECT_FALSE(view->retry());
    expectFree(*view, true);
    // The answer comes after the cancel. It must not be stored, and the row keeps the status it
    // had before the retry.
    retries.answer(summaryOf(4, 1000), 0);
    EXPECT_TRUE(view->results().empty());
    EXPECT_EQ(status(*view, 0), "Access denied \u00B7 size unknown");

    // A retry overtaken by another: the first is cancelled, its answer dropped, and the
    // second's lands on its own row.
    view->startRetry(gaps(2)[0]);
    // Called directly because the buttons are disabled while a retry runs. Starts are numbered on
    // from the cancelled one, so these two are 1 and 2.
    view->startRetry(gaps(2)[1]);
    EXPECT_TRUE(retries.started[1].cancellation->isCancelled());
    retries.answer(summaryOf(1, 1000), 1);
    EXPECT_TRUE(view->results().empty());
    retries.answer(summaryOf(1, 2000), 2);
    // Only the second answer counts: 2000 bytes, stored under the second folder's path.
    EXPECT_EQ(view->results().at(RawPath("/srv/data/locked1")), "Retry measured 2.00 KB");
}

TEST_F(InvestigationTest, AnotherScanStartsAfresh) {
    allowScans();
    showGaps(gaps(7));
    auto view = panel();
    view->showMore();
    view->startRetry(gaps(7)[0]);
    retries.answer(summaryOf(1, 1000));
    // Leaves one finished outcome, one running retry and a raised limit, so that each can be seen
    // to survive or to be reset below.
    view->startRetry(gaps(7)[1]);
    EXPECT_EQ(view->results().size(), 1u);

    // The same scan read again keeps the state.
    model->setSession(model->session());
    EXPECT_TRUE(view->retry());
    EXPECT_EQ(view->limit(), 25);

    ScanSession next = test::storedScan(10, ScanState::completed, {ScanRoot{RawPath("/srv/data")}});
    // Another scan has other gaps, so everything tied to the old one goes: the retry is cancelled,
    // the outcomes are emptied and the limit returns to 5.
    model->setSession(next);
    EXPECT_TRUE(retries.started[1].cancellation->isCancelled());
    EXPECT_FALSE(view->retry());
    EXPECT_TRUE(view->results().empty());
    EXPECT_EQ(view->limit(), 5);
    // The cancelled retry of the old scan still answers, and its figure must not show up under the
    // new one.
    retries.answer(summaryOf(1, 1000));
    EXPECT_TRUE(view->results().empty());
}

TEST_F(InvestigationTest, ThePanelsEndCancelsItsRetry) {
    allowScans();
    showGaps(gaps(1));
    auto view = panel();
    view->startRetry(gaps(1)[0]);
    std::shared_ptr<ScanCancellation> running = retries.started[0].cancellation;
    view.reset();
    EXPECT_TRUE(running->isCancelled());
    // The answer arrives when the panel no longer exists. Nothing is checked after it: the
    // callback just must not touch the destroyed panel.
    retries.answer(summaryOf(1, 1000));
}

TEST_F(InvestigationTest, RetriesHonourTheExclusions) {
    allowScans();
    ExclusionList exclusions;
    Exclusion cache;
    cache.path = RawPath("/srv/data/cache");
    // The exclusion is marked as applying to scans, and its path must then reach the retry, so
    // that a retry leaves out what a scan would.
    cache.excludeFromScanning = true;
    ASSERT_TRUE(exclusions.add(cache).isAdded());
    model->setExclusions(exclusions);
    showGaps(gaps(1));
    auto view = panel();
    view->startRetry(gaps(1)[0]);
    EXPECT_EQ(retries.started[0].exclusions, std::vector<RawPath>{RawPath("/srv/data/cache")});
    retries.answer(std::nullopt);
}

TEST_F(InvestigationTest, NoScanPossibleDisablesRetryAndRescan) {
    showGaps(gaps(2));
    auto view = panel();
    expectFree(*view, false);
    // The same panel is checked before and after each change, so its buttons must follow the model
    // without being rebuilt.
    allowScans();
    expectFree(*view, true);
    model->setActivity(AppModel::Activity::scanning);
    expectFree(*view, false);
}

TEST_F(InvestigationTest, TheWaysOn) {
    allowScans();
    auto view = panel();
    // A search text left over from before would narrow the list of largest files, so browsing has
    // to clear it.
    model->explorer().setSearchText("report");
    view->browseButton()->click();
    EXPECT_EQ(model->explorer().searchText(), "");
    EXPECT_EQ(model->explorer().mode(), ExplorerModelInterface::Mode::largestFiles);
    EXPECT_EQ(model->page(), Page::explorer);

    view->reviewButton()->click();
    EXPECT_EQ(model->page(), Page::cleanup);

    // The rescan checks access again and requests a scan of the target, whose folder
    // does not exist here.
    fixture.probes->setAccess(FullDiskAccessStatus::denied);
    view->rescanButton()->click();
    // The error is the proof that a scan was requested. It and the access status arrive later, so
    // both are waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->errorMessage().has_value(); }, 10'000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return model->fullDiskAccess() == FullDiskAccessStatus::denied; }, 10'000));
}

// MARK: Summary

TEST_F(InvestigationTest, SummaryFollowsTheUnitStyle) {
    InvestigationSummary summary(
        *model,
        test::usageWith(test::notFoundSegment(1'000'000'000, Int64Range{1'000'000'000, 1'000'400'000}),
                        50'000'000'000, false));
    // There is no previous scan's range here, so the summary has three rows.
    ASSERT_EQ(summary.rows().size(), 3u);
    EXPECT_EQ(summary.rows()[0].value, "50.0 GB");
    EXPECT_EQ(summary.rows()[1].label, "Measured files so far");
    // Bounds that format alike: one figure.
    EXPECT_EQ(summary.rows()[2].value, "1.00 GB");
    model->setUnitStyle(ByteUnitStyle::binary);
    // The rows are read again from the same summary, which must follow the model's unit style:
    // 50,000,000,000 bytes divided by 1024³ is about 46.57, shown as 46.6 GiB.
    EXPECT_EQ(summary.rows()[0].value, "46.6 GiB");
    EXPECT_TRUE(summary.caveatText()->text().startsWith("These clues can overlap."));
}

} // namespace
} // namespace brevanto
