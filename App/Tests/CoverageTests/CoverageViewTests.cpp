// The Coverage inspector's widget tree for the scans its rules tell apart.

#include "Coverage/CoverageView.h"
#include "Coverage/SelectablePath.h"
#include "CoverageFixture.h"
#include "Design/ElidedLine.h"
#include "Design/EmptyState.h"
#include "Design/SectionLabel.h"
#include "Design/StatRow.h"
#include "Design/WrappedText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <cerrno>

namespace brevanto {
namespace {

using Section = CoverageView::Section;
using test::issue;
using CoverageViewTest = test::CoverageTest;

// Builds the inspector over the fixture's model, gives the model a scan and its coverage, and
// reads the result back from the widget tree. `section` returns null for a part that is not shown,
// so the list made here states which parts a given scan produces, in the fixed order of the loop.
// The other two helpers pick texts and figures out of one section, which must be shown. The last
// test needs no model: it checks how a path label breaks, shortens and copies a path.
std::vector<Section> shownSections(const CoverageView& view) {
    std::vector<Section> shown;
    for (Section s :
         {Section::scanned, Section::coverage, Section::notMeasured, Section::access, Section::skipped})
        if (view.section(s))
            shown.push_back(s);
    return shown;
}

// Returns the texts in the order of the child widgets, and callers index into that order. Paths in
// the list of unmeasured places are `SelectablePath` widgets and do not appear here, while the
// paths of scanned roots do.
QStringList texts(const QWidget* section) {
    QStringList all;
    for (auto* text : section->findChildren<WrappedText*>())
        all << text->text();
    return all;
}

// Finds the first row with exactly this label, or null. Most callers use the result at once, so
// the row has to be there.
StatRow* statRow(const QWidget* section, const QString& label) {
    for (auto* row : section->findChildren<StatRow*>())
        if (row->label() == label)
            return row;
    return nullptr;
}

TEST_F(CoverageViewTest, NoScanOrNoCoverageIsThePlaceholder) {
    CoverageView view(*model);
    // The two checks below read through this pointer, so the test stops here if it is null.
    ASSERT_NE(view.placeholder(), nullptr);
    EXPECT_EQ(view.placeholder()->titleText()->text(), "No scan");
    EXPECT_EQ(view.placeholder()->messageText()->text(), "Coverage appears after a scan.");

    // A session alone is not enough: the placeholder stays until coverage is set as well.
    model->setSession(test::storedScan(3));
    EXPECT_NE(view.placeholder(), nullptr);
    // Coverage with nothing in it still counts as coverage. The view was built before this call,
    // so it must follow the model's changes by itself.
    model->setCoverage(ScanCoverage{});
    EXPECT_EQ(view.placeholder(), nullptr);
    EXPECT_NE(view.section(Section::scanned), nullptr);
    // Losing the session brings the placeholder back and has to remove the sections built for it.
    model->setSession(std::nullopt);
    EXPECT_NE(view.placeholder(), nullptr);
    EXPECT_TRUE(shownSections(view).empty());
}

TEST_F(CoverageViewTest, ACleanScanReadsEverythingAndShowsTheFooterOnly) {
    // No counts and no samples are set, which is what a scan without any issue looks like.
    ScanCoverage coverage;
    coverage.roots = {ScanRoot{RawPath("/srv/data")}};
    show(coverage);
    CoverageView view(*model);
    EXPECT_EQ(shownSections(view), (std::vector<Section>{Section::scanned, Section::coverage}));

    QWidget* scanned = view.section(Section::scanned);
    EXPECT_TRUE(texts(scanned).contains("/srv/data"));
    EXPECT_TRUE(
        texts(scanned).contains("Selected location; other mounted volumes inside it are not crossed."));
    EXPECT_EQ(statRow(scanned, "State")->value(), "Completed");
    EXPECT_EQ(statRow(scanned, "Reader")->value(), "Bulk metadata (getdents64 + statx)");
    // The label shows its title in capitals, and this reads the text as shown.
    EXPECT_EQ(scanned->findChild<SectionLabel*>()->shownTitle(), "SCANNED");

    QWidget* counts = view.section(Section::coverage);
    // State and reader also use `StatRow`, but in the scanned section, so a row found here could
    // only be an issue count.
    EXPECT_TRUE(counts->findChildren<StatRow*>().isEmpty());
    // The whole list is compared, so the sentence for a clean scan comes first, the footer second,
    // and nothing else may appear.
    EXPECT_EQ(texts(counts),
              (QStringList{"Every folder under the scanned locations was read.",
                           "Totals never include unreadable locations. Skipped volumes and paths "
                           "counted elsewhere are intentional and avoid double counting."}));
}

TEST_F(CoverageViewTest, CountsInDeclarationOrderWithTheirExplanations) {
    ScanCoverage coverage;
    coverage.roots = {ScanRoot{RawPath("/")}};
    // The counts are written in another order than the rows expected below, which follow the order
    // of the kinds: denied, excluded, timed out.
    coverage.countsByKind = {{CoverageIssueKind::timedOut, 2},
                             {CoverageIssueKind::permissionDenied, 12345},
                             {CoverageIssueKind::excluded, 1}};
    show(coverage, ScanState::cancelled, DirectoryReaderKind::posix);
    CoverageView view(*model);
    EXPECT_EQ(statRow(view.section(Section::scanned), "State")->value(), "Stopped early \u2014 partial");
    EXPECT_EQ(statRow(view.section(Section::scanned), "Reader")->value(), "POSIX (readdir + fstatat)");

    auto rows = view.section(Section::coverage)->findChildren<StatRow*>();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->label(), "Permission denied");
    // The count is grouped by the locale, like the numbers in the text tests.
    EXPECT_EQ(rows[0]->value(), "12,345");
    // The explanation is reachable only as the row's tooltip in this check; the label stays short.
    EXPECT_EQ(rows[0]->toolTip(), "The folder's permissions denied access.");
    EXPECT_EQ(rows[1]->label(), "Excluded");
    EXPECT_EQ(rows[2]->label(), "Did not open in time");
    EXPECT_EQ(rows[2]->value(), "2");
    // A denied count without a denied sample: neither samples nor access.
    EXPECT_EQ(view.section(Section::notMeasured), nullptr);
    EXPECT_EQ(view.section(Section::access), nullptr);
}

TEST_F(CoverageViewTest, SamplesAreCutAndTheAccessSectionFollowsTheCount) {
    ScanCoverage coverage;
    coverage.roots = {ScanRoot{RawPath("/srv")}};
    // Counts and samples are set separately, and the view does not derive one from the other. Here
    // they agree: 300 denied and 150 skipped.
    coverage.countsByKind = {{CoverageIssueKind::permissionDenied, 300},
                             {CoverageIssueKind::mountPointSkipped, 150}};
    // Only the first sample carries an error number, so the details below cover both forms: with
    // EACCES and without any.
    for (int i = 0; i < 300; ++i)
        coverage.sampleIssues.push_back(issue(CoverageIssueKind::permissionDenied,
                                              "/srv/locked" + std::to_string(i),
                                              i == 0 ? std::optional<int32_t>(EACCES) : std::nullopt));
    for (int i = 0; i < 150; ++i)
        coverage.sampleIssues.push_back(
            issue(CoverageIssueKind::mountPointSkipped, "/srv/mnt" + std::to_string(i)));
    show(coverage);
    CoverageView view(*model);
    EXPECT_EQ(shownSections(view),
              (std::vector<Section>{Section::scanned, Section::coverage, Section::notMeasured,
                                    Section::access, Section::skipped}));

    auto paths = view.section(Section::notMeasured)->findChildren<SelectablePath*>();
    // 300 samples are cut to 200. The check stops the test on another size because the lines below
    // index into the list.
    ASSERT_EQ(paths.size(), 200);
    EXPECT_EQ(paths[0]->path(), "/srv/locked0");
    EXPECT_TRUE(paths[0]->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QStringList details = texts(view.section(Section::notMeasured));
    EXPECT_EQ(details[0], "Permission denied") << "EACCES says what the title says: once";
    EXPECT_EQ(details[1], "Permission denied");

    // Skipped places use a plain elided line instead of a selectable path, and have their own
    // limit: 150 are cut to 100.
    auto skipped = view.section(Section::skipped)->findChildren<ElidedLine*>();
    ASSERT_EQ(skipped.size(), 100);
    EXPECT_EQ(skipped[0]->text(), "/srv/mnt0");
    EXPECT_TRUE(texts(view.section(Section::skipped)).contains("Other volume (not crossed)"));

    QStringList access = texts(view.section(Section::access));
    ASSERT_EQ(access.size(), 1);
    EXPECT_TRUE(access[0].contains("owner"));
    // The section only explains in words; it offers no button to press.
    EXPECT_EQ(view.section(Section::access)->findChildren<QAbstractButton*>().size(), 0);
}

TEST_F(CoverageViewTest, NotMeasuredWithoutADeniedCountHasNoAccessSection) {
    // No root is set, and the scanned section must still appear. The access section needs a denied
    // count as well as unmeasured samples: the count alone did not bring it in an earlier test,
    // and the samples alone do not bring it here.
    ScanCoverage coverage;
    coverage.countsByKind = {{CoverageIssueKind::ioError, 2}};
    // Two samples with the same path are two rows.
    coverage.sampleIssues = {issue(CoverageIssueKind::ioError, "/srv/bad", EIO),
                             issue(CoverageIssueKind::ioError, "/srv/bad", EIO)};
    show(coverage);
    CoverageView view(*model);
    EXPECT_EQ(shownSections(view),
              (std::vector<Section>{Section::scanned, Section::coverage, Section::notMeasured}));
    // Samples are not merged by path, so the repeated path gives two rows.
    EXPECT_EQ(view.section(Section::notMeasured)->findChildren<SelectablePath*>().size(), 2);
}

TEST_F(CoverageViewTest, ARemainderRootCountsItsCoveredFolders) {
    ScanCoverage coverage;
    coverage.roots = {ScanRoot{RawPath("/"), ScanRoot::Purpose::startupVolumeRoot},
                      ScanRoot{RawPath("/System/Volumes/Data"),
                               ScanRoot::Purpose::dataVolumeRemainder,
                               {RawPath("/Users"), RawPath("/Applications"), RawPath("/Library")}}};
    show(coverage, ScanState::interrupted);
    CoverageView view(*model);
    // Each root adds two texts, its path and then its description. The second root therefore
    // starts at index 2, with its description at 3.
    QStringList scanned = texts(view.section(Section::scanned));
    EXPECT_EQ(scanned[0], "/");
    EXPECT_EQ(scanned[2], "/System/Volumes/Data");
    EXPECT_TRUE(scanned[3].contains("(3 folders are counted"));
    EXPECT_EQ(statRow(view.section(Section::scanned), "State")->value(), "Interrupted \u2014 partial");
}

TEST(SelectablePath, LongPathsBreakAnywhereAndGiveUpTheirMiddle) {
    QFont font = QApplication::font();
    // The path is 220 characters long with no separator in its 200 x's, so breaking only at
    // slashes could not fit it into 120 pixels.
    QString path = QStringLiteral("/home/ana/") + QString(200, QChar('x')) + QStringLiteral("/build/out");
    QStringList lines = SelectablePath::lines(path, font, 120, 2);
    ASSERT_EQ(lines.size(), 2);
    // The lines are joined without a separator, so the checks see the shown characters alone. Both
    // ends survive and the ellipsis stands for part of the middle.
    QString joined = lines.join(QString());
    EXPECT_TRUE(joined.startsWith("/home/ana/"));
    EXPECT_TRUE(joined.endsWith("/build/out"));
    EXPECT_TRUE(joined.contains(QChar(0x2026)));
    // A short one is shown whole, on one line.
    EXPECT_EQ(SelectablePath::lines("/srv/a", font, 300, 2), QStringList{"/srv/a"});

    // Copying what is shown elided copies the whole path.
    SelectablePath label(path, font, TextColor::primary(), 2);
    label.resize(120, 40);
    // The selection covers the shortened text, which is not the path itself. Copying it must give
    // back the original, without the ellipsis.
    label.setSelection(0, static_cast<int>(label.text().size()));
    EXPECT_EQ(label.copiedText(), path);
    SelectablePath whole(QStringLiteral("/srv/a/b"), font, TextColor::primary(), 2);
    whole.resize(300, 40);
    // When nothing is elided, a partial selection is copied as it is: three characters from index
    // 5 of "/srv/a/b" are "a/b".
    whole.setSelection(5, 3);
    EXPECT_EQ(whole.copiedText(), "a/b");
}

} // namespace
} // namespace brevanto
