// The Overview page and its blocks on a model over fakes: which blocks stand in each
// state, what the header, the cards and the usage section show, and what their buttons
// ask of the model.

#include "Design/CapacityBar.h"
#include "Design/DiskRing.h"
#include "Design/Duration.h"
#include "Design/PageTitle.h"
#include "Design/Pill.h"
#include "Design/RowButton.h"
#include "Design/SizeBar.h"
#include "Design/StackedBar.h"
#include "Design/SymbolImage.h"
#include "Design/WrappedText.h"
#include "Overview/CapacitySection.h"
#include "Overview/CleanupSummarySection.h"
#include "Overview/OverviewHero.h"
#include "Overview/OverviewTexts.h"
#include "Overview/OverviewView.h"
#include "Overview/StatusCards.h"
#include "Overview/TargetPicker.h"
#include "Overview/UsageSection.h"
#include "OverviewFixture.h"
#include "SystemDataInspector/SystemDataSummaryBuilder.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace brevanto {
namespace {

using test::buttonTitled;
using test::shownTexts;
using test::shows;
using Case = test::Case;

// Puts the page, or one of its sections alone, on a model fed by fakes, changes the model and
// reads the widgets back. Data runs from a model setter, or from a fake's fields followed by
// publish(), to the widgets; clicks run the other way and are seen as a new page, a flag or a
// recorded navigation. The page is mostly left unshown, so visibility is asked with isVisibleTo(),
// which tells what would be visible if the page were. Optional blocks such as the hero, the
// capacity and the usage section are null when absent, while the other cards exist throughout and
// are hidden.
class OverviewPage : public test::OverviewTest {
protected:
    /// A page with the coverage flag kept here.
    std::unique_ptr<OverviewView> makePage(OverviewCardSources cards = {}) {
        // Both halves of the flag capture this fixture, and the page refers to its model, so a
        // page must not outlive the test that made it.
        auto page = std::make_unique<OverviewView>(
            *model,
            CoverageFlag{[this] { return coverageShown; }, [this](bool shown) { coverageShown = shown; }},
            cards);
        page->resize(900, 1400);
        return page;
    }

    // Read and written by the page through the two functions above, so a test can see what a click
    // did without opening the coverage panel.
    bool coverageShown = false;
};

TEST_F(OverviewPage, BeforeTheFirstScanOnlyTheHeaderAndTheLastCards) {
    // Declared before the page, so it is destroyed after it; the page holds a pointer to this
    // source.
    test::FakeCleanupSource cleanup;
    auto page = makePage({&cleanup, nullptr, {}});
    EXPECT_EQ(page->picker()->titleText()->text(), QStringLiteral("Choose a disk"));
    EXPECT_TRUE(page->scanButton()->isVisibleTo(page.get()));
    EXPECT_EQ(page->scanButton()->text(), QStringLiteral("Scan"));
    // With nothing selected there is nothing to scan: the button is visible but cannot be pressed.
    EXPECT_FALSE(page->scanButton()->isEnabled());
    EXPECT_FALSE(page->exploreButton()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->lastScanLine()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->scanningCard()->isVisibleTo(page.get()));
    // These three are tested for null because they are absent; the cards around them are there but
    // hidden.
    EXPECT_EQ(page->hero(), nullptr);
    EXPECT_EQ(page->capacity(), nullptr);
    EXPECT_EQ(page->usage(), nullptr);
    EXPECT_FALSE(page->coverageSummary()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->notScannedCard()->isVisibleTo(page.get()));
    // Asserted for the contrast with the last line, where a page made without a source must return
    // null here.
    ASSERT_NE(page->cleanupCard(), nullptr);
    EXPECT_TRUE(page->permissionCard()->isVisibleTo(page.get()));
    EXPECT_EQ(page->column()->maximumWidth(), 920);
    EXPECT_EQ(page->subtitle(), QString());

    // Without a source for the rules there is no cleanup card.
    EXPECT_EQ(makePage()->cleanupCard(), nullptr);
}

TEST_F(OverviewPage, BlocksFollowSelectionSessionAndActivity) {
    Volume startup = test::startupDisk();
    Volume other = test::otherDisk();
    // The volumes are listed before a selection is made, because the hero is chosen by comparing
    // the selected volume with the startup disk.
    model->setVolumes({startup, other});
    auto page = makePage();

    model->setSelection(ScanTarget::volume(startup));
    EXPECT_NE(page->hero(), nullptr);
    EXPECT_EQ(page->capacity(), nullptr);
    EXPECT_FALSE(page->notScannedCard()->isVisibleTo(page.get()));
    // The subtitle is the volume's title, not its path.
    EXPECT_EQ(page->subtitle(), QStringLiteral("Root"));

    model->setSelection(ScanTarget::volume(other));
    EXPECT_EQ(page->hero(), nullptr);
    EXPECT_NE(page->capacity(), nullptr);
    EXPECT_TRUE(page->notScannedCard()->isVisibleTo(page.get()));
    EXPECT_TRUE(shows(*page->notScannedCard(), QStringLiteral("Not scanned yet")));

    model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    // A folder has no capacity of its own, so the section that stood for the volume must go when
    // the folder is selected.
    EXPECT_EQ(page->capacity(), nullptr);
    EXPECT_TRUE(page->notScannedCard()->isVisibleTo(page.get()));
    EXPECT_EQ(page->subtitle(), QStringLiteral("Projects"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Overview"));
    // The subtitle is also published on the widget itself, where PageTitle can read it without
    // knowing the page's type.
    EXPECT_EQ(PageTitle::subtitle(*page), QStringLiteral("Projects"));

    // From here on the page has a session and figures for it; the blocks that depend on them are
    // checked together.
    showSession(test::finishedScan(7), test::folderUsage());
    EXPECT_TRUE(page->scanButton()->isEnabled());
    EXPECT_EQ(page->scanButton()->text(), QStringLiteral("Scan Again"));
    EXPECT_TRUE(page->exploreButton()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->lastScanLine()->isVisibleTo(page.get()));
    EXPECT_TRUE(
        page->lastScanLine()->text().endsWith(QStringLiteral("complete \u00B7 12,345 files measured")));
    ASSERT_NE(page->usage(), nullptr);
    EXPECT_TRUE(page->coverageSummary()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->notScannedCard()->isVisibleTo(page.get()));

    // A scan starts: the buttons go, the scanning card comes, the shown scan stays.
    UsageSection* before = page->usage();
    // Only the activity changes here. The pointer compared below shows that the usage section is
    // kept as it is and not rebuilt for a change of activity.
    model->setActivity(AppModel::Activity::scanning);
    EXPECT_FALSE(page->scanButton()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->exploreButton()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->scanningCard()->isVisibleTo(page.get()));
    // The target cannot be changed while a scan of it runs.
    EXPECT_FALSE(page->picker()->isEnabled());
    EXPECT_EQ(page->usage(), before);

    // The finished scan's session starts the usage section afresh.
    model->setActivity(AppModel::Activity::idle);
    // Sets a highlight, a state held by the section itself, so that the check at the end can tell
    // a new section from the old one.
    before->selectAt(0);
    ASSERT_TRUE(before->highlighted());
    // A session with another id replaces the shown scan, which is what makes the page build a new
    // section.
    showSession(test::finishedScan(8), test::folderUsage());
    ASSERT_NE(page->usage(), nullptr);
    EXPECT_NE(page->usage(), before);
    EXPECT_FALSE(page->usage()->highlighted());
}

// Follows the ways out of the page: the toolbar button and "Details" act on the coverage flag, and
// Explore changes the model's page.
TEST_F(OverviewPage, ExploreAndCoverage) {
    auto page = makePage();
    // The page does not own a toolbar; it puts its buttons on the widget it is handed.
    QWidget toolbar;
    page->addToolbarItems(&toolbar);
    QToolButton* coverage = page->coverageButton();
    ASSERT_NE(coverage, nullptr);
    EXPECT_EQ(coverage->toolTip(), QStringLiteral("What the latest scan could and could not measure"));
    // Without a session there is no coverage to show, so the button waits for one.
    EXPECT_FALSE(coverage->isEnabled());

    model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    showSession(test::finishedScan(3), test::folderUsage());
    EXPECT_TRUE(coverage->isEnabled());
    // The toolbar button toggles: the first click turns false into true, the second turns it back.
    coverage->click();
    EXPECT_TRUE(coverageShown);
    coverage->click();
    EXPECT_FALSE(coverageShown);
    // "Details" only ever raises the flag.
    buttonTitled(*page->coverageSummary(), QStringLiteral("Details"))->click();
    // The flag was false after the second toolbar click, so this true comes from "Details"; the
    // next click leaves it true instead of toggling it.
    EXPECT_TRUE(coverageShown);
    buttonTitled(*page->coverageSummary(), QStringLiteral("Details"))->click();
    EXPECT_TRUE(coverageShown);

    page->exploreButton()->click();
    EXPECT_EQ(model->page(), Page::explorer);
}

TEST_F(OverviewPage, PageTaskRebuildsTheOverviewOnlyOnItsPage) {
    // Session and usage are in place before the page is made, so what is counted below comes from
    // the page being entered, not from new data.
    model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    showSession(test::finishedScan(3), test::folderUsage());
    auto page = makePage();
    int rebuilt = 0;
    // The signal reports both the start and the end of loading. Counting just the changes to true
    // makes one rebuild count once.
    QObject::connect(&model->overview(), &OverviewModel::isLoadingChanged, [&] {
        if (model->overview().isLoading())
            ++rebuilt;
    });
    // The model is on another page before the widget is shown, so showing the widget must not
    // start a rebuild; coming to the overview must start exactly one.
    model->setPage(Page::explorer);
    page->show();
    EXPECT_EQ(rebuilt, 0);
    model->setPage(Page::overview);
    EXPECT_EQ(rebuilt, 1);
    // Waits for the rebuild to end, so that it is not still running while the test's objects are
    // taken down.
    ASSERT_TRUE(test::settle(model->overview().task()));
}

TEST_F(OverviewPage, TargetPickerMenu) {
    Volume startup = test::startupDisk();
    model->setVolumes({startup, test::otherDisk()});
    TargetPicker picker(*model);
    // The first menu is built by hand. The later changes of targets and selection must reach the
    // picker from the model, without another call.
    picker.rebuildMenu();
    QStringList items;
    // A section heading in a QMenu is also a separator, but one with text. Only a separator
    // without text becomes the dash, so "Volumes" and "Folders" remain in the list.
    for (QAction* action : picker.targetMenu()->actions())
        items << (action->isSeparator() && action->text().isEmpty() ? QStringLiteral("—") : action->text());
    // Without folder targets there is no "Folders" heading either, rather than a heading over
    // nothing.
    EXPECT_EQ(items, (QStringList{"Volumes", "Root", "data", "—", "Choose Folder\u2026"}));

    // Folders are listed by their full paths, under a heading of their own and before the line
    // that leads to the folder dialog.
    model->setFolderTargets({RawPath("/home/tester/Projects"), RawPath("/srv/media")});
    items.clear();
    for (QAction* action : picker.targetMenu()->actions())
        items << (action->isSeparator() && action->text().isEmpty() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(items, (QStringList{"Volumes", "Root", "data", "Folders", "/home/tester/Projects", "/srv/media",
                                  "—", "Choose Folder\u2026"}));

    // Title, subtitle, symbol and accessible name must change together with the selection.
    model->setSelection(ScanTarget::volume(startup));
    EXPECT_EQ(picker.titleText()->text(), QStringLiteral("Root"));
    EXPECT_EQ(picker.subtitleText()->text(), QStringLiteral("/"));
    EXPECT_EQ(picker.symbolImage()->symbol(), "internaldrive");
    EXPECT_EQ(picker.accessibleName(), QStringLiteral("Disk or folder: Root"));
    // Cancelling still counts as a running scan, so the picker stays disabled until the model is
    // idle.
    model->setActivity(AppModel::Activity::cancelling);
    EXPECT_FALSE(picker.isEnabled());
}

TEST_F(OverviewPage, ScanningCard) {
    // A name with a byte that is not valid UTF-8 must be escaped in the card's title as it is
    // elsewhere on the page.
    model->setSelection(ScanTarget::folder(RawPath(std::string("/home/tester/caf\xFF"))));
    model->setActivity(AppModel::Activity::scanning);
    ScanningCard card(*model);
    EXPECT_TRUE(shows(card, QStringLiteral("Scanning caf\\xFF\u2026")));
    ScanProgress progress;
    progress.totals.files = 1'234'567;
    progress.totals.allocatedBytes = 5'300'000'000;
    // 83,500 milliseconds are the 83.5 seconds given to the formatter below. Using the same
    // formatter keeps its wording out of this test.
    progress.elapsed = std::chrono::milliseconds(83'500);
    model->setProgress(progress);
    EXPECT_TRUE(shows(card, QStringLiteral("1,234,567 files \u00B7 5.30 GB so far \u00B7 ") +
                                Duration::shortDescription(83.5)));
    EXPECT_TRUE(card.stopButton()->isEnabled());
    // A second stop request would have no purpose, so that button goes off, while the live view
    // remains open to the user until the scan has ended.
    model->setActivity(AppModel::Activity::cancelling);
    EXPECT_TRUE(shows(card, QStringLiteral("Stopping\u2026")));
    EXPECT_FALSE(card.stopButton()->isEnabled());
    EXPECT_TRUE(card.liveButton()->isEnabled());
    card.liveButton()->click();
    EXPECT_EQ(model->page(), Page::explorer);
}

TEST_F(OverviewPage, CoverageSummaryTiles) {
    // The callback behind "Details" is empty, because this test reads the tiles and clicks
    // nothing.
    CoverageSummary summary(*model, [] {});
    // The card is built without a session and shows no text at all, rather than tiles of zeros.
    EXPECT_TRUE(shownTexts(summary).isEmpty());
    // One gap in a completed scan: the smallest case in which the status line warns, and the
    // singular form of its text.
    ScanSession session = test::finishedScan(4, ScanState::completed, 1);
    model->setSession(session);
    QStringList texts = shownTexts(summary);
    EXPECT_TRUE(texts.contains(QStringLiteral("Files, 12,345")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Folders, 678")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Not read, 1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Duration, ") + Duration::shortDescription(83.5)));
    EXPECT_TRUE(texts.contains(QStringLiteral("1 location could not be read; sizes are lower bounds.")));
    EXPECT_EQ(summary.findChildren<Metric*>().size(), 4);
    // Without an end time there is no duration, so its tile is left out and four tiles become
    // three. The new id makes this a different session from the first.
    session.finishedAt.reset();
    session.id = 5;
    model->setSession(session);
    EXPECT_EQ(summary.findChildren<Metric*>().size(), 3);
    auto symbols = summary.findChildren<SymbolImage*>();
    // Exactly one symbol, so the front of the list is the status symbol. The single gap still
    // makes the coverage unclean, hence the triangle.
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_EQ(symbols.front()->symbol(), "exclamationmark.triangle.fill");
}

// One card goes through the three access states in turn, so each text must replace the last one
// and not be added to it.
TEST_F(OverviewPage, PermissionCardByAccess) {
    PermissionCard card(*model);
    struct Row {
        FullDiskAccessStatus access;
        const char* first;
        bool checkAgain;
    };
    // Linux has no such permission: the card names what limits a scan, and there is
    // nothing to check again.
    const Row rows[] = {
        {FullDiskAccessStatus::granted,
         "Full Disk Access is available. Protected folders are included in scans.", false},
        {FullDiskAccessStatus::denied, "Folders this account cannot read", false},
        {FullDiskAccessStatus::unknown, "Folders this account cannot read", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first);
        model->setFullDiskAccess(row.access);
        QStringList texts = shownTexts(card);
        ASSERT_FALSE(texts.isEmpty());
        // The card's first text names the access state, so comparing it alone tells the rows
        // apart.
        EXPECT_EQ(texts.first(), QString::fromUtf8(row.first));
        EXPECT_EQ(texts.contains(QStringLiteral("Check Again")), row.checkAgain);
        // No settings pane grants access here.
        EXPECT_FALSE(texts.contains(QStringLiteral("Open Privacy & Security")));
    }
    // The last row left the access unknown. Comparing the whole list also proves that no button
    // text follows the two paragraphs.
    EXPECT_EQ(shownTexts(card),
              (QStringList{"Folders this account cannot read",
                           "Folders this account cannot read are left out and listed after "
                           "each scan. Scans still work; totals that miss them are marked as "
                           "lower bounds."}));
    // The same fact at its source: there is no settings page to link to on this platform.
    EXPECT_FALSE(PermissionLinks::available());
}

// Starts from a volume with ordinary figures and changes it step by step; each changed copy is
// handed over with setVolume().
TEST_F(OverviewPage, CapacityFigures) {
    Volume v = test::otherDisk();
    CapacitySection section(*model, v);
    QStringList texts = shownTexts(section);
    // Used, free and total make three; the estimate for important use adds the fourth tile when
    // the volume carries one.
    EXPECT_EQ(section.findChildren<Metric*>().size(), 3);
    EXPECT_TRUE(texts.contains(QStringLiteral("Used, 1.50 TB")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Reported by the file system (statfs).")));
    v.capacity.availableForImportantUsage = 600'000'000'000;
    section.setVolume(v);
    EXPECT_EQ(section.findChildren<Metric*>().size(), 4);
    EXPECT_TRUE(
        shows(section, QStringLiteral("Available for important use, 600 GB, macOS estimate, may include "
                                      "purgeable space")));
    // Free above the total shows nothing used and an empty bar.
    v.capacity.freeBytes = v.capacity.totalBytes + 5;
    // Total less free would be -5 here. The use is held at zero, and so is the bar's fraction,
    // instead of going negative.
    section.setVolume(v);
    EXPECT_TRUE(shows(section, QStringLiteral("Used, 0 bytes")));
    EXPECT_EQ(section.findChild<CapacityBar*>()->fraction(), 0.0);
    // The unit style lives on the model, so the section has to follow it without a new
    // setVolume(): 2.00 TB reads 1.82 TiB.
    model->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_TRUE(shows(section, QStringLiteral("Total, 1.82 TiB")));
}

// A mount whose file system did not answer: every figure reads "Unknown" (none reads 0),
// no bar stands for figures that never came, and the caption says no reading came
// rather than naming one.
TEST_F(OverviewPage, CapacityFiguresOfAMountThatDidNotAnswerAreUnknown) {
    Volume v = test::otherDisk();
    // The default capacity supplies no usable reading, and isKnown says so; the section has to go
    // by that flag and not by the numbers.
    v.capacity = VolumeCapacity{};
    v.capacity.isKnown = false;
    CapacitySection section(*model, v);
    QStringList texts = shownTexts(section);
    for (const char* figure : {"Used, Unknown", "Free, Unknown", "Total, Unknown"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(figure))) << figure;
    // Searching every text for "0 bytes" also finds a zero inside a longer sentence, which
    // comparing whole texts would miss.
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("0 bytes"))) << text.toStdString();
    EXPECT_EQ(section.findChildren<Metric*>().size(), 3);
    // The bar is absent, not empty: an empty bar would claim that nothing is used.
    EXPECT_EQ(section.findChild<CapacityBar*>(), nullptr);
    EXPECT_FALSE(texts.contains(QStringLiteral("Reported by the file system (statfs).")));
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "This file system did not answer in time, so its capacity and free space are unknown.")));

    // Once it answers, its figures and the caption of the reading are back.
    section.setVolume(test::otherDisk());
    // The same section recovers when it gets a volume that answered; the unknown state does not
    // stick.
    EXPECT_TRUE(shownTexts(section).contains(QStringLiteral("Reported by the file system (statfs).")));
    EXPECT_NE(section.findChild<CapacityBar*>(), nullptr);
}

TEST_F(OverviewPage, HeroStorageCardAndFirstScan) {
    // The arguments are the total and the free bytes: 8,500 of 10,000 are used, exactly the 85% at
    // which the pill appears.
    Volume v = test::startupDisk(10'000, 1'500);
    // The null source is why there is no System Data card below, even though the hero stands for
    // the startup disk.
    OverviewHero hero(*model, v, nullptr);
    EXPECT_TRUE(shows(hero, QStringLiteral("1.50 KB free")));
    EXPECT_TRUE(shows(hero, QStringLiteral("8.50 KB used of 10.0 KB")));
    ASSERT_NE(hero.findChild<Pill*>(), nullptr);
    EXPECT_EQ(hero.findChild<Pill*>()->text(), QStringLiteral("Low space"));
    EXPECT_NE(hero.findChild<QWidget*>(QStringLiteral("firstScanCard")), nullptr);
    EXPECT_EQ(hero.findChild<QWidget*>(QStringLiteral("systemDataCard")), nullptr);
    EXPECT_TRUE(
        shows(hero, QStringLiteral("Check one folder first. Scans stay on this computer and read only "
                                   "names, sizes and dates.")));
    // No scan shown: no caption under the bar.
    EXPECT_FALSE(shows(hero, QStringLiteral("Category breakdown unavailable")));
    // A first scan cannot be chosen while another runs, so the card's button is disabled.
    model->setActivity(AppModel::Activity::scanning);
    EXPECT_FALSE(buttonTitled(hero, QStringLiteral("Choose folder\u2026"))->isEnabled());

    // A file system that reports more free space than it holds uses nothing.
    v.capacity.freeBytes = 12'000;
    // 12,000 free of 10,000 would make the use negative; text, ring and bar all show zero, and the
    // pill goes.
    hero.setVolume(v);
    EXPECT_TRUE(shows(hero, QStringLiteral("0 bytes used of 10.0 KB")));
    EXPECT_EQ(hero.findChild<DiskRing*>()->fraction(), 0.0);
    EXPECT_EQ(hero.findChild<SizeBar*>()->fraction(), 0.0);
    EXPECT_EQ(hero.findChild<Pill*>(), nullptr);

    v.capacity.totalBytes = 0;
    v.capacity.freeBytes = 0;
    hero.setVolume(v);
    // With a total of zero the share is undefined. The bar gets no fraction at all, which differs
    // from the 0.0 of an empty disk above.
    EXPECT_EQ(hero.findChild<SizeBar*>()->fraction(), std::nullopt);
    EXPECT_EQ(hero.findChild<Pill*>(), nullptr);
}

TEST_F(OverviewPage, UsedReservedAndFreeOfAFileSystemThatReservesBlocks) {
    // An ext4 volume as this build machine's: 30 used, 10 free to ordinary programs, 60
    // kept for the system. Used is df's Used, and the three make up the total.
    Volume v = test::startupDisk(100'000'000'000, 10'000'000'000);
    // The in-use figure is what reveals the reserve: 100 - 30 - 10 = 60 GB belong to neither the
    // files nor the user.
    v.capacity.inUseBytes = 30'000'000'000;

    OverviewHero hero(*model, v, nullptr);
    EXPECT_TRUE(shows(hero, QStringLiteral("10.0 GB free")));
    EXPECT_TRUE(
        shows(hero, QString::fromUtf8("30.0 GB used of 100 GB \u00B7 60.0 GB reserved for the system")));
    const auto* ring = hero.findChild<DiskRing*>();
    // The fractions are floating-point quotients, so they are compared within a tolerance.
    EXPECT_NEAR(*ring->fraction(), 0.30, 1e-9);
    EXPECT_NEAR(ring->reservedFraction(), 0.60, 1e-9);
    EXPECT_NEAR(hero.findChild<SizeBar*>()->reservedFraction(), 0.60, 1e-9);
    // How full it is for the user counts the reserve: 90 % cannot be written.
    ASSERT_NE(hero.findChild<Pill*>(), nullptr);
    // The pill works from 100 - 10 = 90 GB not available, or 90%, which lies between its limits of
    // 85% and 95%. The 30% in use would give no pill.
    EXPECT_EQ(hero.findChild<Pill*>()->text(), QStringLiteral("Low space"));

    CapacitySection section(*model, v);
    EXPECT_TRUE(shows(section, QStringLiteral("Used, 30.0 GB")));
    EXPECT_TRUE(shows(section, QStringLiteral("Reserved for the system, 60.0 GB")));
    EXPECT_TRUE(shows(section, QStringLiteral("Free, 10.0 GB")));
    // The capacity section must split the same volume in the same way as the hero, so that the two
    // cannot contradict each other.
    EXPECT_NEAR(section.findChild<CapacityBar*>()->reservedFraction(), 0.60, 1e-9);

    // Read without its in-use figure, a volume keeps the total less free as Used.
    v.capacity.inUseBytes.reset();
    // Without the in-use figure the reserve cannot be told from use: 100 - 10 = 90 GB count as
    // used and the reserve's line goes.
    section.setVolume(v);
    EXPECT_FALSE(shows(section, QStringLiteral("Reserved for the system, 60.0 GB")));
    EXPECT_TRUE(shows(section, QStringLiteral("Used, 90.0 GB")));
}

TEST_F(OverviewPage, HeroQuickWins) {
    OverviewHero hero(*model, test::startupDisk(), nullptr);
    // The session arrives after the hero was built. It brings the quick wins block, which says so
    // when there is nothing to list.
    model->setSession(test::finishedScan(2));
    EXPECT_TRUE(shows(hero, QStringLiteral("QUICK WINS")));
    EXPECT_TRUE(shows(hero, QStringLiteral("Nothing large in the usual places.")));
    EXPECT_TRUE(shows(hero, QStringLiteral("Review cleanup")));
    // A scan is shown but no source groups its files, so the card has to say that the categories
    // are missing.
    EXPECT_TRUE(shows(hero, QStringLiteral("Category breakdown unavailable")));

    using Kind = QuickWin::Kind;
    // Six entries for five rows: the smallest, large files, has no row, but the total still counts
    // it, 6 + 5 + 4 + 3 + 2 + 1 = 21 KB.
    model->setQuickWins({{Kind::downloads, 6'000, 3, 1, false},
                         {Kind::trash, 5'000, 1, 2, false},
                         {Kind::cachesAndLogs, 4'000, 10, 3, true},
                         {Kind::simulators, 3'000, 2, 4, false},
                         {Kind::derivedData, 2'000, 2, 5, false},
                         {Kind::largeFiles, 1'000, 1, std::nullopt, false}});
    auto rows = hero.findChildren<RowButton*>(QStringLiteral("quickWinRow"));
    EXPECT_EQ(rows.size(), 5);
    EXPECT_TRUE(shows(hero, QStringLiteral("QUICK WINS | 21.0 KB")));
    // The row for caches and logs carries the lower-bound flag, so its own size gets the sign.
    EXPECT_TRUE(shows(hero, QStringLiteral("\u2265 4.00 KB")));
    EXPECT_FALSE(shows(hero, QStringLiteral("Large files")));
    EXPECT_EQ(rows.front()->toolTip(), QStringLiteral("Open in Explore"));
    // A large file that lies in Downloads too counts once in the total, as in the sidebar.
    model->setQuickWins({{Kind::largeFiles, 2'410'000'000, 2, std::nullopt, false, 1'100'000'000},
                         {Kind::downloads, 1'190'000'000, 2, 1, false}});
    // 2.41 GB and 1.19 GB make 3.60 GB, less the 1.10 GB that lies in both, which leaves 2.50 GB.
    EXPECT_TRUE(shows(hero, QStringLiteral("QUICK WINS | 2.50 GB")));
    buttonTitled(hero, QStringLiteral("Review cleanup"))->click();
    EXPECT_EQ(model->page(), Page::cleanup);
}

// The categories come with a scan: from the moment a new report is asked for (the
// volumes are listed before the pass begins) the card says they are being grouped,
// never that they are unavailable.
TEST_F(OverviewPage, HeroSaysTheCategoriesAreComingFromTheMomentTheyAreAskedFor) {
    test::FakeSystemDataSource source;
    // With a report already there the hero asks for none itself, so the one refresh below is the
    // test's own.
    source.report = true;
    OverviewHero hero(*model, test::startupDisk(), &source);
    model->setSession(test::finishedScan(2));
    EXPECT_TRUE(shows(hero, QStringLiteral("Category breakdown unavailable")));

    test::RecordingSystemDataModel& systemData = *fixture.pages->systemData;
    // Holding the pass keeps the model in its refreshing state long enough to read the card both
    // before and during the pass.
    systemData.holdPasses = true;
    // Passes are counted from this point, so earlier ones do not matter.
    const int passes = systemData.passes;
    QFuture<void> refreshing = model->refreshSystemData();
    // Read straight after the call, before the wait for the pass: the text has to change with the
    // request, not with the start of the pass.
    EXPECT_TRUE(model->isRefreshingSystemData());
    EXPECT_TRUE(shows(hero, QStringLiteral("Grouping files by category\u2026")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemData.passes == passes + 1; }));
    EXPECT_TRUE(shows(hero, QStringLiteral("Grouping files by category\u2026")));
    // Lets the held pass end; without this the future would not finish.
    systemData.releasePass();
    ASSERT_TRUE(test::settle(refreshing));
    EXPECT_FALSE(model->isRefreshingSystemData());
    // The source still has no summary to show, so the card returns to the unavailable text instead
    // of staying on "Grouping".
    EXPECT_TRUE(shows(hero, QStringLiteral("Category breakdown unavailable")));
}

TEST_F(OverviewPage, HeroSystemData) {
    test::FakeSystemDataSource source;
    using Kind = SystemDataSummary::AppleSegment::Kind;
    // Taken before the hero is built, because building it is the moment at which it might ask for
    // a report.
    int passes = fixture.pages->systemData->passes;
    source.report = true;
    OverviewHero hero(*model, test::startupDisk(), &source);
    // A report exists: nothing is asked for.
    EXPECT_EQ(fixture.pages->systemData->passes, passes);
    EXPECT_NE(hero.findChild<QWidget*>(QStringLiteral("systemDataCard")), nullptr);
    EXPECT_TRUE(
        shows(hero, QStringLiteral("See which caches, backups and other files contribute to System Data.")));

    model->setSession(test::finishedScan(2));
    // The fake's fields are plain values. The card learns of a change from publish(), so setting a
    // field without it would have no visible effect.
    source.loading = true;
    source.publish();
    EXPECT_TRUE(shows(hero, QStringLiteral("Grouping files by category\u2026")));

    SystemDataSummary summary;
    summary.hasScan = true;
    summary.isScanComplete = true;
    // No disk size is given yet, so the bar's total is the sum of the segments: 40 + 30 + 120 =
    // 190 GB.
    summary.appleSegments = {{Kind::applications, "Applications", 40'000'000'000},
                             {Kind::systemData, "System Data", 30'000'000'000},
                             {Kind::free, "Free", 120'000'000'000}};
    // 30 GB of System Data with 18 GB explained leaves 12 GB not tied to a file. The two buckets
    // cover 9 + 1 = 10 GB of the 18, which leaves 8 GB for the line of other categories.
    summary.derivedSystemDataBytes = 30'000'000'000;
    summary.explainedSystemDataBytes = 18'000'000'000;
    summary.buckets = {{.category = SystemDataCategory::caches,
                        .title = "Caches",
                        .lowerBytes = 9'000'000'000,
                        .isLowerBound = true,
                        .countsAsSystemData = true},
                       {.category = SystemDataCategory::logs,
                        .title = "Logs",
                        .lowerBytes = 1'000'000'000,
                        .isLowerBound = false,
                        .countsAsSystemData = true}};
    // The source takes the summary by assignment, so each later change to the local one has to be
    // assigned and published again.
    source.shown = summary;
    source.loading = false;
    source.publish();
    auto* bar = hero.findChild<StackedBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->total(), 190'000'000'000);
    ASSERT_EQ(bar->visibleSegments().size(), 3u);
    // The segments keep the order of the summary, and System Data, the subject of the card, is the
    // emphasised one.
    EXPECT_EQ(bar->visibleSegments()[1].id, QStringLiteral("systemData"));
    EXPECT_TRUE(bar->visibleSegments()[1].emphasized);
    EXPECT_TRUE(shows(hero, QStringLiteral("Grouped by category, from your latest scan.")));
    EXPECT_TRUE(shows(hero, QStringLiteral("30.0 GB")));
    EXPECT_TRUE(shows(hero, QStringLiteral("Caches | \u2265 9.00 GB")));
    EXPECT_TRUE(shows(hero, QStringLiteral("Logs | 1.00 GB")));
    EXPECT_TRUE(shows(hero, QStringLiteral("Not tied to a file | 12.0 GB")));
    // The explained buckets the card has no line for, in one line: 9 + 1 + 8 + 12 = 30.
    EXPECT_TRUE(shows(hero, QStringLiteral("Other categories | 8.00 GB")));

    // Once the disk size is known it replaces the sum as the bar's total, so the part no segment
    // covers stays visible as a gap.
    summary.diskSizeBytes = 500'000'000'000;
    // All 30 GB are now explained, so the line for the unexplained rest goes instead of reading
    // zero. The other categories grow to 30 - 10 = 20 GB.
    summary.explainedSystemDataBytes = 30'000'000'000;
    source.shown = summary;
    source.publish();
    EXPECT_EQ(hero.findChild<StackedBar*>()->total(), 500'000'000'000);
    EXPECT_FALSE(shows(hero, QStringLiteral("Not tied to a file | 0 bytes")));
    EXPECT_TRUE(shows(hero, QStringLiteral("Other categories | 20.0 GB")));

    // Three buckets that explain it all: no line of the rest.
    summary.buckets.push_back({.category = SystemDataCategory::temporary,
                               .title = "Temporary files",
                               .lowerBytes = 20'000'000'000,
                               .countsAsSystemData = true});
    source.shown = summary;
    source.publish();
    EXPECT_TRUE(shows(hero, QStringLiteral("Temporary files | 20.0 GB")));
    // The search goes by the start of the text, so the line is caught whatever amount it would
    // show.
    for (const QString& text : shownTexts(hero))
        EXPECT_FALSE(text.startsWith(QStringLiteral("Other categories"))) << text.toStdString();

    // The note on a partial scan is absent because the summary says the scan is complete.
    EXPECT_EQ(hero.findChild<QWidget*>(QStringLiteral("overview.systemDataPartial")), nullptr);

    // The heading is found by its object name, since it is the way from this card to the System
    // Data page.
    hero.findChild<QAbstractButton*>(QStringLiteral("overview.systemData"))->click();
    EXPECT_EQ(model->page(), Page::systemData);
}

// A scan stopped before its end (a full disk, Stop): the card's System Data figure and
// its rest are lower bounds, it says how much the scan never reached, and that part is
// a segment of its own in the bar, never System Data.
TEST_F(OverviewPage, HeroSystemDataOfAScanThatDidNotFinishSaysSo) {
    test::FakeSystemDataSource source;
    using Kind = SystemDataSummary::AppleSegment::Kind;
    source.report = true;
    // Built before session and summary arrive, so the partial state has to come in through
    // publish() like any other.
    OverviewHero hero(*model, test::startupDisk(), &source);
    model->setSession(test::finishedScan(2));
    SystemDataSummary summary;
    summary.hasScan = true;
    summary.isScanComplete = false;
    summary.diskSizeBytes = 100'000'000'000;
    // The four segments fill the disk: 4 + 0.5 + 35.3 + 60.2 = 100 GB. The unscanned part is
    // listed by itself, so it cannot be mistaken for System Data.
    summary.appleSegments = {{Kind::documents, "Documents", 4'000'000'000},
                             {Kind::systemData, "System Data", 500'000'000},
                             {Kind::unscanned, "Not scanned", 35'300'000'000},
                             {Kind::free, "Free", 60'200'000'000}};
    summary.derivedSystemDataBytes = 500'000'000;
    summary.unscannedBytes = 35'300'000'000;
    // 500 MB less the 300 MB explained leaves 200 MB. Because the scan is partial, that rest is a
    // lower bound too and takes the sign.
    summary.explainedSystemDataBytes = 300'000'000;
    summary.buckets = {{.category = SystemDataCategory::caches,
                        .title = "Caches",
                        .lowerBytes = 300'000'000,
                        .countsAsSystemData = true}};
    source.shown = summary;
    source.publish();
    EXPECT_TRUE(shows(hero, QStringLiteral("\u2265 500 MB")));
    EXPECT_TRUE(shows(hero, QStringLiteral("Not tied to a file | \u2265 200 MB")));
    EXPECT_TRUE(shows(
        hero,
        QStringLiteral("The scan did not finish: 35.3 GB it never reached is left out of System Data.")));
    // 35.8 GB is what would appear if the unscanned 35.3 GB were added to the 0.5 GB of System
    // Data; no text may show that sum.
    for (const QString& text : shownTexts(hero))
        EXPECT_FALSE(text.contains(QStringLiteral("35.8 GB"))) << text.toStdString();
    auto* bar = hero.findChild<StackedBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->visibleSegments().size(), 4u);
    EXPECT_EQ(bar->visibleSegments()[2].id, QStringLiteral("unscanned"));
    EXPECT_EQ(bar->visibleSegments()[2].title, QStringLiteral("Not scanned"));
    // The emphasis belongs to System Data, so the neighbouring segment must not share it.
    EXPECT_FALSE(bar->visibleSegments()[2].emphasized);

    // Without a figure of what it never reached, it still says the figure may be larger.
    summary.unscannedBytes.reset();
    // The amount is optional. Without it the card changes to the sentence that gives no figure,
    // rather than print a zero.
    source.shown = summary;
    source.publish();
    EXPECT_TRUE(shows(hero, QStringLiteral("The scan did not finish: System Data may be larger.")));
}

// A scanned 3 GB file removed since the scan: the scan holds more than the disk uses.
// The card's used figure, its legend and the System Data card still add up, the reserve
// is the file system's own, and the card says the scan is older than the disk.
TEST_F(OverviewPage, AScanOlderThanTheDiskStillAddsUpAndSaysSo) {
    using C = SystemDataCategory;
    constexpr std::int64_t GB = 1'000'000'000;
    // 100 GB: 30 GB of free blocks, 20 GB of them the user's to write.
    VolumeUsageMeasurement root;
    root.mountPath = RawPath("/");
    // The device number ties this measurement to the scanned usage built below for device 7.
    root.device = 7;
    root.sizeBytes = 100 * GB;
    // Free blocks and bytes available to the user differ by 30 - 20 = 10 GB, which is the reserve
    // the card has to show.
    root.freeBytes = 30 * GB;
    root.availableBytes = 20 * GB;
    root.usedBytes = 70 * GB;
    SystemDataReport report;
    report.scanID = 4;
    report.isScanComplete = true;
    report.volumeUsage = {root};
    // The scan still counts the removed file among the documents: 43 GB of them.
    VolumeUsage scanned(7);
    // These add up to 43 + 10 + 3 + 2 + 1 + 12 = 71 GB, one more than the 70 GB in use: the
    // overcount the note has to name.
    scanned.categoryBytes = {{SpaceCategory::documents, 43 * GB}, {SpaceCategory::applications, 10 * GB},
                             {SpaceCategory::macOS, 3 * GB},      {SpaceCategory::userCaches, 2 * GB},
                             {SpaceCategory::logs, 1 * GB},       {SpaceCategory::osManaged, 12 * GB}};
    // Makes a group item with the fields set here; the id is derived from the category, so two
    // categories do not collide.
    const auto group = [](C category, std::int64_t bytes) {
        SystemDataItem item;
        item.id = "group:" + std::string(rawValue(category));
        item.category = category;
        item.allocatedBytes = bytes;
        item.appleCategory = AppleCategoryHint::systemData;
        return item;
    };
    // The 15 GB of system-managed files match macOS (3) and osManaged (12) above, while the card's
    // line for system files is expected to show 12 GB.
    report.groups = {group(C::systemManaged, 15 * GB), group(C::caches, 2 * GB), group(C::logs, 1 * GB),
                     group(C::unidentified, 0)};

    test::FakeSystemDataSource source;
    source.report = true;
    // The summary comes from the real builder and not from hand-written figures, so the arithmetic
    // is checked from the report through to the card.
    source.shown = SystemDataSummaryBuilder::build(report, std::vector{scanned},
                                                   SystemDataSummaryBuilder::Platform::linux_);
    // The volume must describe the same disk as the measurement: 100 GB in size, 20 GB available
    // and 70 GB in use.
    Volume v = test::startupDisk(100 * GB, 20 * GB);
    v.capacity.inUseBytes = 70 * GB;
    OverviewHero hero(*model, v, &source);
    model->setSession(test::finishedScan(2));
    source.publish();

    EXPECT_TRUE(
        shows(hero, QString::fromUtf8("70.0 GB used of 100 GB \u00B7 10.0 GB reserved for the system")));
    auto* bar = hero.findChild<StackedBar*>();
    ASSERT_NE(bar, nullptr);
    // The value -1 marks a segment that was never met, which then fails its check below.
    std::int64_t used = 0, reserved = -1, free = -1;
    // Whatever is neither reserved nor free counts as used, so a category added to the bar would
    // enter the sum as well.
    for (const StackSegment& segment : bar->visibleSegments()) {
        if (segment.id == QStringLiteral("reserved"))
            reserved = segment.bytes;
        else if (segment.id == QStringLiteral("free"))
            free = segment.bytes;
        else
            used += segment.bytes;
    }
    // With System Data at 15 GB the other categories fill 55 GB, although the scan counted 56 GB
    // of them; this is the reduction the note speaks of.
    EXPECT_EQ(used, 70 * GB) << "the legend adds up to the card's used figure";
    EXPECT_EQ(reserved, 10 * GB);
    EXPECT_EQ(free, 20 * GB);
    EXPECT_EQ(bar->total(), 100 * GB);
    const auto* older = hero.findChild<WrappedText*>(QStringLiteral("overview.scanOlderThanDisk"));
    // Asserted first, because the text is read through this pointer.
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->text(),
              QStringLiteral("The scan is older than the disk: it counted 1.00 GB more than is in "
                             "use now, so the categories other than System Data are shown reduced "
                             "to fit. Scan again to bring them up to date."));

    // System Data 15 GB in lines that add up to it: 12 + 2 + 1.
    EXPECT_TRUE(shows(hero, QStringLiteral("15.0 GB")));
    EXPECT_TRUE(shows(hero, QStringLiteral("System files | 12.0 GB")));
    EXPECT_TRUE(shows(hero, QStringLiteral("Caches | 2.00 GB")));
    EXPECT_TRUE(shows(hero, QStringLiteral("Logs & crash reports | 1.00 GB")));
    // Neither line of a rest may appear in any amount, as the three lines above already make up
    // the whole 15 GB.
    for (const QString& text : shownTexts(hero)) {
        EXPECT_FALSE(text.startsWith(QStringLiteral("Other categories"))) << text.toStdString();
        EXPECT_FALSE(text.startsWith(QStringLiteral("Not tied to a file"))) << text.toStdString();
    }

    // A scan the disk agrees with says nothing of the kind.
    report.volumeUsage[0].freeBytes = 27 * GB;
    // Both figures drop by 3 GB, so the reserve stays at 10 GB. Size less free blocks is now 73
    // GB, more than the 71 GB scanned, and there is no overcount left.
    report.volumeUsage[0].availableBytes = 17 * GB;
    // The summary was computed from the earlier figures, so it has to be built again for the
    // changed report to count.
    source.shown = SystemDataSummaryBuilder::build(report, std::vector{scanned},
                                                   SystemDataSummaryBuilder::Platform::linux_);
    source.publish();
    EXPECT_EQ(hero.findChild<WrappedText*>(QStringLiteral("overview.scanOlderThanDisk")), nullptr);
}

TEST_F(OverviewPage, HeroAsksForAReportOnceTheIndexWasTried) {
    // Unlike in the tests above, this source has no report, which is what gives the hero a reason
    // to ask for one.
    test::FakeSystemDataSource source;
    // While opening the index has not been tried, a request would be too early, so building the
    // hero must not start a pass.
    model->setIndexAttempted(false);
    int passes = fixture.pages->systemData->passes;
    OverviewHero hero(*model, test::startupDisk(), &source);
    EXPECT_EQ(fixture.pages->systemData->passes, passes);
    model->setIndexAttempted(true);
    // The pass starts through the event loop, so it is awaited. The exact count would also fail on
    // a second request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.pages->systemData->passes == passes + 1; }, 5'000));
}

TEST_F(OverviewPage, CleanupCard) {
    test::FakeCleanupSource source;
    CleanupSummarySection card(*model, source);
    // No detection has finished yet, and the card says that it is checking instead of showing
    // empty groups.
    EXPECT_TRUE(shows(
        card, QStringLiteral("Checking caches, logs, developer files and other known locations\u2026")));
    card.show();
    // Showing the card is what starts the detection, and it starts it once.
    EXPECT_EQ(source.detections, 1);

    // A detection date marks the check as finished, and the groups take the place of the waiting
    // text.
    source.detected = Date::fromSecondsSince1970(1);
    source.safe = {test::ruleResult({4'000'000})};
    // The second group joins two results: 1 + 2 = 3 MB in two items, with a lower bound from the
    // first, while the empty result adds nothing.
    source.worth = {test::ruleResult({1'000'000, 2'000'000}, true), test::ruleResult({})};
    source.publish();
    auto groups = card.findChildren<RowButton*>(QStringLiteral("cleanupGroup"));
    ASSERT_EQ(groups.size(), 2);
    // The group from safe comes first and the one from worth second; the indexes below rely on
    // that order.
    EXPECT_EQ(groups[0]->accessibleName(), QStringLiteral("Ready to review: 1 item"));
    EXPECT_TRUE(shows(*groups[0], QStringLiteral("4.00 MB")));
    EXPECT_TRUE(shows(*groups[0], QStringLiteral("1 item")));
    EXPECT_TRUE(shows(*groups[1], QStringLiteral("\u2265 3.00 MB")));
    EXPECT_TRUE(shows(*groups[1], QStringLiteral("2 items")));
    EXPECT_FALSE(shows(card, QStringLiteral("Added to Cleanup list | 1 item")));

    // An empty group keeps its place but cannot be clicked, while the staged item brings a line
    // that was absent before.
    source.safe.clear();
    source.staged = 1;
    source.publish();
    // The rows are looked up again after each change, so that no pointer from an earlier state of
    // the card is used.
    groups = card.findChildren<RowButton*>(QStringLiteral("cleanupGroup"));
    EXPECT_TRUE(shows(*groups[0], QStringLiteral("None found")));
    EXPECT_FALSE(groups[0]->isEnabled());
    EXPECT_TRUE(shows(card, QStringLiteral("Added to Cleanup list | 1 item")));

    EXPECT_FALSE(shows(card, QStringLiteral("Review 1 folder from this scan")));
    // One default recommendation is enough, because the button's text depends on their number.
    model->setRecommendations({ScanRecommendation{}});
    ASSERT_TRUE(shows(card, QStringLiteral("Review 1 folder from this scan")));
    buttonTitled(card, QStringLiteral("Review 1 folder from this scan"))->click();
    EXPECT_EQ(model->page(), Page::cleanup);

    // Both clicks lead to the cleanup page, so the model goes back first; otherwise the second
    // click would prove nothing.
    model->setPage(Page::overview);
    groups = card.findChildren<RowButton*>(QStringLiteral("cleanupGroup"));
    groups[1]->click();
    EXPECT_EQ(model->page(), Page::cleanup);
    model->setUnitStyle(ByteUnitStyle::binary);
    groups = card.findChildren<RowButton*>(QStringLiteral("cleanupGroup"));
    // 3,000,000 / 1,048,576 is about 2.86, and the sign for the lower bound survives the change of
    // units.
    EXPECT_TRUE(shows(*groups[1], QStringLiteral("\u2265 2.86 MiB")));
}

// For tests that build the usage section alone; it adds nothing to the shared fixture, as there is
// no page or coverage flag here.
class UsagePage : public test::OverviewTest {};

// Without a session there is a sentence in place of the card, and card() is null.
TEST_F(UsagePage, PlaceholdersBeforeAnyFigure) {
    UsageSection section(*model);
    EXPECT_TRUE(shows(section, QStringLiteral("Nothing was measured.")));
    EXPECT_EQ(section.card(), nullptr);
}

TEST_F(UsagePage, LegendRingAndSelection) {
    // The usage is set before the section is built, so the section has to read what the model
    // already holds.
    showSession(test::finishedScan(9), test::volumeUsage());
    UsageSection section(*model);
    section.resize(860, 700);
    section.show();
    ASSERT_NE(section.ring(), nullptr);
    EXPECT_EQ(section.ring()->caption(), QStringLiteral("Chart total"));
    // With nothing highlighted the centre shows the total, the figure that the shares below are
    // measured against.
    EXPECT_EQ(section.ring()->figure(), QStringLiteral("500 GB"));

    auto figures = section.findChildren<WrappedText*>(QStringLiteral("legendFigure"));
    auto shares = section.findChildren<WrappedText*>(QStringLiteral("legendShare"));
    ASSERT_EQ(figures.size(), 5);
    // 120 of 500 GB are 24.0%. As the segment is a lower bound, both its size and its share take
    // the sign, and the tooltip has the long form.
    EXPECT_EQ(figures[0]->text(), QStringLiteral("\u2265 120 GB"));
    EXPECT_EQ(shares[0]->text(), QStringLiteral("\u226524.0%"));
    EXPECT_EQ(shares[0]->toolTip(), QStringLiteral("at least 24.0% of 500 GB"));
    // A segment known as a range keeps it in both columns: 30 to 50 of 500 GB are 6.0% to 10.0%.
    EXPECT_EQ(figures[3]->text(), QStringLiteral("30.0 GB\u201350.0 GB"));
    EXPECT_EQ(shares[3]->text(), QStringLiteral("6.0%\u201310.0%"));

    // The end of the first segment selects the second; past the sum nothing changes.
    section.selectAt(120'000'000'000);
    ASSERT_TRUE(section.highlighted());
    EXPECT_EQ(*section.highlighted(), test::Segment::Kind::scannedRoot(22));
    // The centre now stands for the highlighted segment, with its title and size in place of the
    // total.
    EXPECT_EQ(section.ring()->caption(), QStringLiteral("usr"));
    EXPECT_EQ(section.ring()->figure(), QStringLiteral("30.0 GB"));
    // 500 GB is the sum and so lies just past the last segment; like the click without a value
    // below, it leaves the highlight alone.
    section.selectAt(500'000'000'000);
    EXPECT_EQ(*section.highlighted(), test::Segment::Kind::scannedRoot(22));
    section.selectAt(std::nullopt);
    EXPECT_EQ(*section.highlighted(), test::Segment::Kind::scannedRoot(22));
    EXPECT_FALSE(model->overview().investigationExpanded());
    // Choosing the not-found segment does more than highlight it: it also opens the investigation
    // block, which was still closed one line earlier.
    section.selectAt(165'000'000'000);
    EXPECT_EQ(*section.highlighted(), test::Segment::Kind::of(Case::notFound));
    EXPECT_TRUE(model->overview().investigationExpanded());
    // Leaving a row clears a highlight the ring set.
    section.hoverRow(test::Segment::Kind::of(Case::free));
    EXPECT_EQ(section.ring()->caption(), QStringLiteral("Free"));
    // Ending the hover clears the highlight altogether and does not bring back the segment chosen
    // on the ring before it.
    section.hoverRow(std::nullopt);
    EXPECT_FALSE(section.highlighted());
    EXPECT_EQ(section.ring()->caption(), QStringLiteral("Chart total"));
}

TEST_F(UsagePage, NotesInvestigationAndActions) {
    showSession(test::finishedScan(9), test::volumeUsage());
    // Denied access is the state in which the access button could be offered, so its absence below
    // is due to the platform.
    model->setFullDiskAccess(FullDiskAccessStatus::denied);
    UsageSection section(*model);
    QStringList texts = shownTexts(section);
    EXPECT_TRUE(texts.contains(
        QStringLiteral("What the volume reports in use beyond the files the scan could read.")));
    // The expected line comes from the text function itself, so this checks that the section shows
    // it; the wording has its own tests.
    EXPECT_TRUE(texts.contains(OverviewTexts::scopeLine(test::volumeUsage(), ByteUnitStyle::decimal)));
    ASSERT_NE(section.disclosure(), nullptr);
    EXPECT_EQ(section.disclosure()->text(), QStringLiteral("Investigate unexplained storage"));
    // The details of the causes stay out of the shown texts while the block is closed.
    EXPECT_FALSE(texts.contains(QStringLiteral("already measured")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Where Space Goes")));
    EXPECT_TRUE(texts.contains(QStringLiteral("System Data")));
    // Linux has no pane that grants the access.
    EXPECT_FALSE(texts.contains(QStringLiteral("Full Disk Access\u2026")));

    // Whether the block is open is kept on the model and not in the button, which is why both ways
    // of toggling it act on one state.
    section.disclosure()->click();
    EXPECT_TRUE(model->overview().investigationExpanded());
    // The list of texts is a snapshot, so it is taken again after the click.
    texts = shownTexts(section);
    EXPECT_TRUE(texts.contains(QStringLiteral("already measured")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2.00 GB")));
    EXPECT_TRUE(texts.contains(QStringLiteral("12 folders could not be read.")));
    // The not-found title toggles the same block.
    section.findChild<QAbstractButton*>(QStringLiteral("overview.investigate"))->click();
    EXPECT_FALSE(model->overview().investigationExpanded());

    buttonTitled(section, QStringLiteral("Where Space Goes"))->click();
    EXPECT_EQ(model->page(), Page::space);
    buttonTitled(section, QStringLiteral("System Data"))->click();
    EXPECT_EQ(model->page(), Page::systemData);

    // A scanned item's title opens it in the explorer, when the explorer shows the scan
    // these figures measured: in another one its identifier names another item.
    test::RecordingExplorerModel& explorer = *fixture.pages->explorer;
    // The explorer is on scan 10 while the figures were measured by scan 9, so the click must not
    // use the item's identifier.
    explorer.open(index, 10, SizeMetric::allocated);
    buttonTitled(section, QStringLiteral("home"))->click();
    // Refused without side effects: no navigation, the page stays where the last click led, and a
    // notice tells the user why.
    EXPECT_TRUE(explorer.navigations.empty());
    EXPECT_EQ(model->page(), Page::systemData);
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("The scan or selection changed. Select the items again."));
    // Now both show scan 9, and the same click goes through.
    explorer.open(index, 9, SizeMetric::allocated);
    buttonTitled(section, QStringLiteral("home"))->click();
    EXPECT_EQ(model->page(), Page::explorer);
    ASSERT_EQ(fixture.pages->explorer->navigations.size(), 1u);
    const auto& navigation = fixture.pages->explorer->navigations.front();
    // 21 is the identifier of the scanned root titled home, handed on unchanged; it has a meaning
    // only within its own scan.
    EXPECT_EQ(navigation.target, 21);
    // The jump enters the history, so the user can go back from it. Nothing is preselected,
    // because the target itself is opened.
    EXPECT_TRUE(navigation.recordHistory);
    EXPECT_EQ(navigation.select, std::nullopt);
    EXPECT_EQ(navigation.pageLimit, 1000);
    EXPECT_EQ(buttonTitled(section, QStringLiteral("usr"))->toolTip(), QStringLiteral("Show in Explore"));
}

TEST_F(UsagePage, FolderScanAndEmptyTotal) {
    // Kept as a local copy, so the same usage can be changed and shown again for the second half.
    OverviewUsage usage = test::folderUsage();
    showSession(test::finishedScan(9), usage);
    {
        // The inner block ends this section's life before the model gets the next session, so it
        // does not react to the change below.
        UsageSection section(*model);
        EXPECT_EQ(section.ring()->caption(), QStringLiteral("Measured"));
        EXPECT_TRUE(
            shows(section, QString::fromUtf8(OverviewTexts::folderNote.data(),
                                             static_cast<qsizetype>(OverviewTexts::folderNote.size()))));
        // Nothing to investigate: no causes, no not-found, no gaps.
        EXPECT_EQ(section.disclosure(), nullptr);
    }
    // Without a total there is nothing to divide the circle by, so the ring is left out while the
    // legend can remain.
    usage.totalBytes = 0;
    usage.scanIsComplete = false;
    // The changed usage comes with a new session id, so it counts as another scan and not as the
    // one already shown.
    showSession(test::finishedScan(10), usage);
    UsageSection section(*model);
    EXPECT_EQ(section.ring(), nullptr);
    for (WrappedText* share : section.findChildren<WrappedText*>(QStringLiteral("legendShare"))) {
        // A dash stands for a share that cannot be computed, with no tooltip, since there is no
        // total to name in it.
        EXPECT_EQ(share->text(), QStringLiteral("\u2014"));
        EXPECT_TRUE(share->toolTip().isEmpty());
    }
}

TEST_F(UsagePage, NarrowCardStacksRingAndLegend) {
    showSession(test::finishedScan(9), test::folderUsage());
    UsageSection section(*model);
    section.show();
    // The widths cross the limit in both directions, so the layout has to return to the stacked
    // form and not just leave it once.
    for (int width : {659, 660, 659}) {
        section.resize(width, 700);
        // Layout changes are carried out by posted events, so these are delivered before the card
        // is measured.
        QApplication::processEvents();
        // The card must fill the section's width; otherwise the limit would be tested at some
        // other width.
        ASSERT_EQ(section.card()->width(), width);
        EXPECT_EQ(section.compact(), width < 660) << width;
        // The direction and the spacing are changed on one box layout, so the cast relies on the
        // card keeping that layout type.
        auto* layout = static_cast<QBoxLayout*>(section.card()->layout());
        EXPECT_EQ(layout->direction(), width < 660 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        EXPECT_EQ(layout->spacing(), width < 660 ? 20 : 24);
    }
}

} // namespace
} // namespace brevanto
