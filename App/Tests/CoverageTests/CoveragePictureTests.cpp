// The Coverage inspector and the investigation panel as a person sees them, saved for
// looking at (BREVANTO_KEEP_PICTURES=1), in both appearances.

#include "Coverage/CoverageView.h"
#include "Coverage/InvestigationActions.h"
#include "Coverage/InvestigationSummary.h"
#include "CoverageFixture.h"
#include "Design/Theme.h"
#include "DesignTests/Pictures.h"

#include <QTest>
#include <QVBoxLayout>
#include <cerrno>

namespace brevanto {
namespace {

using test::issue;
using CoveragePictures = test::CoverageTest;

ScanCoverage homeScan() {
    ScanCoverage coverage;
    coverage.roots = {ScanRoot{RawPath("/home")}};
    // The counts add up to the six sample issues below, kind by kind; keep them in step when
    // adding a sample, so that the picture does not contradict itself.
    coverage.countsByKind = {{CoverageIssueKind::permissionDenied, 3},
                             {CoverageIssueKind::mountPointSkipped, 1},
                             {CoverageIssueKind::excluded, 1},
                             {CoverageIssueKind::ioError, 1}};
    // Two paths are there to strain the layout: one holds a control character, the other is too
    // long for the column. The space after \x01 ends the escape; without it the "A" of "Album"
    // would be read as another hex digit.
    coverage.sampleIssues = {
        issue(CoverageIssueKind::permissionDenied, "/home/ana/.local/share/containers/storage/overlay",
              EACCES),
        issue(CoverageIssueKind::mountPointSkipped, "/home/ana/mnt/backup"),
        issue(CoverageIssueKind::permissionDenied, "/home/bob", EACCES),
        issue(CoverageIssueKind::ioError, "/home/ana/Music/Broken \x01 Album", EIO),
        issue(CoverageIssueKind::excluded, "/home/ana/.cache"),
        issue(CoverageIssueKind::permissionDenied, "/home/ana/Projects/brevanto/build/Packages/StorageCore/"
                                                   "Tests/ScannerTests/fixtures/locked/deeper/"
                                                   "and/deeper/still/than/any/column/is/wide"),
    };
    return coverage;
}

TEST_F(CoveragePictures, InspectorInBothAppearances) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The appearance is set before the view is built, and each round builds its own view.
        dark ? desktop.dark() : desktop.light();
        // The gap count of 5 goes into the session as given; show() does not derive it from the
        // coverage.
        show(homeScan(), ScanState::completed, DirectoryReaderKind::bulk, 5);
        CoverageView view(*model);
        view.resize(340, 1100);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        QImage image = test::Pictures::grab(view, dark ? "coverage-dark" : "coverage-light");
        EXPECT_TRUE(test::near(test::pixel(image, 4, 4), Theme::canvas.color(), 3));
        QWidget* card = view.section(CoverageView::Section::scanned)->findChild<QWidget*>();
        ASSERT_NE(card, nullptr);
    }
    // Without a session the inspector has no scan to describe. This picture is taken once, in the
    // dark appearance that the loop set last.
    model->setSession(std::nullopt);
    CoverageView empty(*model);
    empty.resize(340, 400);
    empty.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
    test::Pictures::grab(empty, "coverage-none");
}

TEST_F(CoveragePictures, PanelWhileRetryingAndAfter) {
    // The retries below are scans, so the model first needs a target and an open index.
    allowScans();
    std::vector<CoverageIssue> gaps{
        issue(CoverageIssueKind::permissionDenied, "/home/bob", EACCES),
        issue(CoverageIssueKind::vanished, "/home/ana/Downloads/partial.iso"),
        issue(CoverageIssueKind::timedOut, "/home/ana/nfs/archive"),
        issue(CoverageIssueKind::ioError, "/home/ana/Music/Broken Album", EIO),
        issue(CoverageIssueKind::changedDuringScan, "/home/ana/.config/Code/Cache"),
        issue(CoverageIssueKind::permissionDenied, "/home/carol", EACCES),
        issue(CoverageIssueKind::permissionDenied, "/home/dave", EACCES),
    };
    // The gaps are passed as a copy, so the list stays usable for choosing which ones to retry.
    showGaps(gaps, 7);

    OverviewUsage usage =
        test::usageWith(test::notFoundSegment(9'000'000'000, Int64Range{8'200'000'000, 9'600'000'000}),
                        412'000'000'000, true);

    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? desktop.dark() : desktop.light();
        // The block is built anew in each round, so results of the light round do not show in the
        // dark one, and the palette takes the card colour of the current appearance. It owns the
        // layout and widgets added to it and deletes them at the end of the round.
        QWidget block;
        auto* column = new QVBoxLayout(&block);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        column->addWidget(new InvestigationSummary(*model, usage));
        auto* actions = new InvestigationActions(*model, retries.job());
        column->addWidget(actions);
        column->addStretch(1);
        block.setAutoFillBackground(true);
        QPalette palette = block.palette();
        palette.setColor(QPalette::Window, Theme::card.color());
        block.setPalette(palette);
        block.resize(560, 620);
        block.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&block));

        // The job stays unanswered until retries.answer is called, which holds the panel in its
        // retrying state for the first picture.
        actions->startRetry(gaps[3]);
        QCoreApplication::processEvents();
        test::Pictures::grab(block, dark ? "investigation-retrying-dark" : "investigation-retrying-light");
        // Each answer goes to the latest start, so the first retry is answered before the second
        // begins. One returns figures, 12 directories and 734'000'000 bytes, and the other no
        // summary, so the second picture shows both results together.
        retries.answer(test::summaryOf(12, 734'000'000));
        actions->startRetry(gaps[0]);
        retries.answer(std::nullopt);
        QCoreApplication::processEvents();
        test::Pictures::grab(block, dark ? "investigation-after-dark" : "investigation-after-light");
    }
}

} // namespace
} // namespace brevanto
