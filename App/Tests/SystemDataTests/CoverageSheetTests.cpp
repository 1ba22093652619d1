// The scan coverage sheet: the reasons of the unreadable folders counted and ordered, the
// comparison with the previous scan, the actions Linux can offer and at most 500 path
// rows, from reports made for each case; and the sheet over the page model.

#include "Design/EmptyState.h"
#include "Design/WrappedText.h"
#include "SheetFixture.h"
#include "SystemData/SystemDataCoverageSheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

namespace brevanto {
namespace {

using CoverageSheetTest = test::SheetTest;

// Builds one gap for a report. The two defaults stand for a folder with no measured size and no
// recorded evidence, and a path row then ends after its action, as the /var/lib/b row below does.
StorageCoverageGap gap(std::string path, CoverageReason reason, CoverageAction action,
                       std::optional<std::int64_t> folderBytes = std::nullopt,
                       std::vector<std::string> evidence = {}) {
    StorageCoverageGap g;
    g.path = RawPath(path);
    g.reason = reason;
    g.suggestedAction = action;
    g.measuredDirectoryBytes = folderBytes;
    g.evidence = std::move(evidence);
    return g;
}

/// A report with a startup ledger, so that the ledger note stays out unless asked for.
SystemDataReport report(std::vector<StorageCoverageGap> gaps, std::int64_t dropped = 0) {
    SystemDataReport r;
    r.coverageGaps = std::move(gaps);
    r.droppedCoverageGaps = dropped;
    PhysicalLedger ledger;
    ledger.isStartupData = true;
    r.ledgers = {ledger};
    return r;
}

// Works on the static content() alone, so these cases need no sheet, window or page model. The
// unit style is fixed to decimal, which is why 4'096 bytes read as 4.10 KB and not 4.00 KiB.
QStringList rowsOf(const SystemDataReport& r) {
    return test::shownRows(SystemDataCoverageSheet::content(r, ByteUnitStyle::decimal));
}

// These two reason titles are written out, so a change of their wording fails here, while the
// titles read through title() follow such a change.
const QString permissions = QStringLiteral("Owned by another account");
const QString readError = QStringLiteral("Read error");

TEST(CoverageSheetContent, ReasonsActionsAndPaths) {
    const QString fullDiskAccess =
        QString::fromStdString(std::string(title(CoverageAction::grantFullDiskAccess)));
    const QString noAction = QString::fromStdString(std::string(title(CoverageAction::noneAvailable)));
    // Five gaps go in but four are retained: the dataless folder is neither counted nor listed.
    // The 7 dropped gaps show only in the heading. Three gaps share one reason with two different
    // actions, so their row must name each action once.
    SystemDataReport r = report(
        {
            gap("/var/lib/a", CoverageReason::privacyRestricted, CoverageAction::grantFullDiskAccess, 4'096,
                {"EACCES", "owner root, mode 0700"}),
            gap("/var/lib/b", CoverageReason::unixPermissions, CoverageAction::scanAgain),
            gap("/var/lib/c", CoverageReason::privacyRestricted, CoverageAction::noneAvailable),
            gap("/home/x/cloud", CoverageReason::dataless, CoverageAction::noneNeeded),
            gap("/var/lib/d", CoverageReason::privacyRestricted, CoverageAction::grantFullDiskAccess),
        },
        7);
    const QString privacy = QString::fromStdString(std::string(title(CoverageReason::privacyRestricted)));
    QStringList actions{fullDiskAccess, noAction};
    // The reason row is expected to give its actions in sorted order, not in the order of the
    // gaps. Sorting here keeps the expectation right whatever the titles say.
    actions.sort(); // code-point order
    const QString dot = QStringLiteral(" \u00B7 ");
    // Comparing the whole list also proves what is absent, such as an actions heading. Only
    // /var/lib/a has a measured size and evidence, so only its row gets the "folder object" part
    // and a third column, where the two evidence texts are joined by the dot.
    EXPECT_EQ(
        rowsOf(r),
        (QStringList{
            QStringLiteral("# Unreadable folders by reason (4 retained, 7 more not recorded)"),
            privacy + " [3] | " + actions.join(dot),
            permissions + " [1] | " + QString::fromStdString(std::string(title(CoverageAction::scanAgain))),
            // No action to offer here: no heading for none.
            QStringLiteral("# Paths (largest measured directory allocation first)"),
            "/var/lib/a | " + privacy + dot + fullDiskAccess +
                QStringLiteral(" \u00B7 folder object \u2265 ") + "4.10 KB | EACCES" + dot +
                "owner root, mode 0700",
            "/var/lib/b | " + permissions + dot + QStringLiteral("Scan again"),
            "/var/lib/c | " + privacy + dot + noAction,
            "/var/lib/d | " + privacy + dot + fullDiskAccess,
        }));
}

// Folders the scan did not record one by one: no path heading, and no claim that
// every folder could be read.
TEST(CoverageSheetContent, OnlyFoldersNotRecordedOneByOne) {
    // One row is the complete expected list, so an added path heading or closing sentence would
    // fail the comparison.
    EXPECT_EQ(
        rowsOf(report({}, 3)),
        (QStringList{QStringLiteral("# Unreadable folders by reason (0 retained, 3 more not recorded)")}));
}

// The report holds three gaps, yet the heading must say 0 retained: an excluded mount, a folder
// the user excluded and a dataless folder are not unreadable. The reviewExclusions action must not
// bring a row of its own either.
TEST(CoverageSheetContent, OnlyLeftOutPlacesCountNothing) {
    SystemDataReport r =
        report({gap("/mnt/usb", CoverageReason::mountExcluded, CoverageAction::noneNeeded),
                gap("/home/x/skip", CoverageReason::userExcluded, CoverageAction::reviewExclusions),
                gap("/home/x/cloud", CoverageReason::dataless, CoverageAction::noneNeeded)});
    // Removes the startup ledger that report() adds. Its absence is what brings the actions
    // heading and the advice to scan the startup disk.
    r.ledgers.clear();
    EXPECT_EQ(rowsOf(r),
              (QStringList{
                  QStringLiteral("# Unreadable folders by reason (0 retained, 0 more not recorded)"),
                  QStringLiteral("# Actions"),
                  QStringLiteral("Scan the startup disk to compare the scan with the volume's reported "
                                 "consumption."),
                  // No unreadable folder: no heading of paths over nothing.
                  QStringLiteral("Every folder the scan reached could be read."),
              }));
}

// 620 unreadable folders: all counted, the first 500 listed in the report's order.
TEST(CoverageSheetContent, AtMostFiveHundredPaths) {
    std::vector<StorageCoverageGap> gaps;
    // No gap has a size, so nothing ranks one above another and the input order must survive:
    // /srv/0 to /srv/499 are listed, while /srv/500 to /srv/619 appear only in the count.
    for (int i = 0; i < 620; ++i)
        gaps.push_back(gap("/srv/" + std::to_string(i), CoverageReason::ioError, CoverageAction::scanAgain));
    QStringList rows = rowsOf(report(gaps));
    EXPECT_EQ(rows.front(),
              QStringLiteral("# Unreadable folders by reason (620 retained, 0 more not recorded)"));
    EXPECT_EQ(rows.at(1), readError + QStringLiteral(" [620] | Scan again"));
    const qsizetype paths =
        rows.indexOf(QStringLiteral("# Paths (largest measured directory allocation first)"));
    // indexOf gives -1 for a missing heading, and the checks below would then measure from the
    // wrong row, so the test stops here.
    ASSERT_GE(paths, 0);
    // The paths must be the last rows, with nothing after them. With the heading at index 2, for
    // example, 503 rows in all give 503 - 2 - 1 = 500.
    EXPECT_EQ(rows.size() - paths - 1, 500);
    EXPECT_TRUE(rows.at(paths + 1).startsWith(QStringLiteral("/srv/0 |")));
    EXPECT_TRUE(rows.back().startsWith(QStringLiteral("/srv/499 |")));
}

// The comparison: its counts, "12 → 9", its notes, and the sample groups, closed until
// opened.
TEST(CoverageSheetContent, TheComparisonWithThePreviousScan) {
    SystemDataReport r = report({});
    CoverageComparison comparison;
    comparison.olderScanID = 4;
    comparison.newerScanID = 6;
    // The counts agree with each other: 12 older gaps less 5 resolved leave 7 persisting, and 2
    // new ones make 9.
    comparison.olderGapCount = 12;
    comparison.newerGapCount = 9;
    comparison.resolvedCount = 5;
    comparison.newCount = 2;
    comparison.persistingCount = 7;
    comparison.notes = {"Scan 4 ran without access to /root."};
    r.coverageComparison = comparison;
    const QStringList expected{
        QStringLiteral("# Unreadable folders by reason (0 retained, 0 more not recorded)"),
        QStringLiteral("# Since the previous scan (scan 4 \u2192 6)"),
        QStringLiteral("Became readable [5]"),
        QStringLiteral("Became unreadable [2]"),
        QStringLiteral("Still unreadable [7]"),
        QStringLiteral("Total gaps [12 \u2192 9]"),
        QStringLiteral("Scan 4 ran without access to /root."),
        QStringLiteral("Every folder the scan reached could be read."),
    };
    EXPECT_EQ(rowsOf(r), expected) << "no sample groups without samples";

    comparison.resolvedSamples = {RawPath("/srv/a"), RawPath("/srv/b")};
    comparison.newSamples = {RawPath("/srv/c")};
    r.coverageComparison = comparison;
    // Opening a group needs a model that remembers which groups are open, so the rows go into one
    // here instead of through rowsOf.
    SheetRowsModel rows;
    rows.setRows(SystemDataCoverageSheet::content(r, ByteUnitStyle::decimal));
    QStringList shown = test::shownRows(rows);
    // Two headings, four counts and the note fill rows 0 to 6, so the groups start at 7. Their
    // "shown" numbers count the samples, 2 and 1, not the totals of 5 and 2 above.
    EXPECT_EQ(shown.mid(7, 2), (QStringList{QStringLiteral("> Became readable (2 shown)"),
                                            QStringLiteral("> Became unreadable (1 shown)")}));
    // Opening inserts the two paths below the group's own row, which moves the second group from
    // row 8 to row 10.
    rows.toggle(rows.index(7));
    EXPECT_EQ(test::shownRows(rows).mid(7, 4),
              (QStringList{QStringLiteral("> Became readable (2 shown)"), QStringLiteral("  /srv/a"),
                           QStringLiteral("  /srv/b"), QStringLiteral("> Became unreadable (1 shown)")}));
    // The group's row is still 7 while it is open, so the same index closes it, and the list must
    // return to exactly what it was.
    rows.toggle(rows.index(7));
    EXPECT_EQ(test::shownRows(rows), shown);
}

// The sheet follows the page model's report: without one it says so; "Done" and Return
// close it.
TEST_F(CoverageSheetTest, WithoutAReport) {
    SystemDataCoverageSheet sheet(*model, *systemData);
    sheet.show();
    EXPECT_TRUE(sheet.placeholder()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.placeholder()->titleText()->text(), QStringLiteral("No report yet"));
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_GE(sheet.width(), SystemDataCoverageSheet::leastSize.width());
    test::picture(sheet, QStringLiteral("coverage-no-report"));
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
}

// Over the page model: the sheet draws the shown report, again when a newer one is
// published, and its byte counts in the unit style of the moment.
TEST_F(CoverageSheetTest, FollowsTheShownReport) {
    // The sheet is built and shown before a report exists, so the rows checked below can only come
    // from its reaction to the publishing.
    SystemDataCoverageSheet sheet(*model, *systemData);
    sheet.show();
    publish(report({gap("/root", CoverageReason::unixPermissions, CoverageAction::noneAvailable, 4'096,
                        {"Permission denied", "owner root, mode 0700"}),
                    gap("/var/cache/private", CoverageReason::accessRefused, CoverageAction::scanAgain)},
                   3));
    EXPECT_TRUE(sheet.list()->isVisibleTo(&sheet));
    QStringList rows = test::shownRows(*sheet.list()->rows());
    EXPECT_EQ(rows.front(),
              QStringLiteral("# Unreadable folders by reason (2 retained, 3 more not recorded)"));
    EXPECT_TRUE(rows.contains(
        QStringLiteral("/root | ") + permissions + QStringLiteral(" \u00B7 ") +
        QString::fromStdString(std::string(title(CoverageAction::noneAvailable))) +
        QStringLiteral(
            " \u00B7 folder object \u2265 4.10 KB | Permission denied \u00B7 owner root, mode 0700")))
        << rows.join(QLatin1Char('\n')).toStdString();
    test::picture(sheet, QStringLiteral("coverage"));
    // A path row is selected and copied whole.
    const qsizetype pathRow = rows.indexOf(rows.filter(QStringLiteral("/root |")).value(0));
    // The position in the list of texts serves as the model row. This works because no group is
    // open here to add nested rows.
    sheet.list()->setCurrentIndex(sheet.list()->rows()->index(static_cast<int>(pathRow)));
    QTest::keySequence(sheet.list(), QKeySequence::Copy);
    // Only the path is copied, without the reason, action, size and evidence shown in the same
    // row.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/root"));
    // Nothing is published in between, so the change of unit style alone must redraw the rows:
    // 4'096 / 1'024 gives 4.00 KiB.
    model->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_TRUE(test::shownRows(*sheet.list()->rows())
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("\u2265 4.00 KiB")));

    // The newer report replaces the older rows instead of adding to them: 2 retained and 3 not
    // recorded become 1 and 0.
    publish(report({gap("/srv", CoverageReason::ioError, CoverageAction::scanAgain)}), 2);
    EXPECT_EQ(test::shownRows(*sheet.list()->rows()).front(),
              QStringLiteral("# Unreadable folders by reason (1 retained, 0 more not recorded)"));
}

} // namespace
} // namespace brevanto
