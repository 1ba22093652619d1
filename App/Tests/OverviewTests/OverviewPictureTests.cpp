// The Overview page as a person sees it, in both appearances, saved for looking at
// (BREVANTO_KEEP_PICTURES=1), with checks that the ring, the hero's gauge and the cards
// draw what their figures say.

#include "Design/DiskRing.h"
#include "Design/StackedBar.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Overview/OverviewHero.h"
#include "Overview/OverviewView.h"
#include "Overview/UsageSection.h"
#include "OverviewFixture.h"

#include <QScrollArea>
#include <QTest>

namespace brevanto {
namespace {

// Builds real Overview pages on the fixture's model and grabs them at full column height. Tests
// set up the model and the fakes, call page() with pointers to the fakes, then grabColumn(); the
// page is a local of the test, so it is gone before the fakes and the model it refers to.
class OverviewPictures : public test::OverviewTest {
protected:
    std::unique_ptr<OverviewView> page(OverviewCardSources cards = {}) {
        // The coverage flag is a stub that always reads false and discards writes, so no stored
        // setting can change the picture.
        auto view =
            std::make_unique<OverviewView>(*model, CoverageFlag{[] { return false; }, [](bool) {}}, cards);
        return view;
    }

    /// The whole column, not only what the scroll area shows.
    QImage grabColumn(OverviewView& view, int width, const QString& name) {
        // The page is shown at the wanted width first, because the column's height depends on how
        // its texts wrap there. Only after the events have run is the size hint read and the
        // window stretched to it.
        view.resize(width, 800);
        view.show();
        // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal
        // form.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
        QWidget* content = view.scrollArea()->widget();
        int height = content->sizeHint().height();
        // Short columns still get a window 400 high; a column of 1,500 gets 1,500, so nothing is
        // scrolled out of the picture.
        view.resize(width, std::max(height, 400));
        // Lets the layout settle at the new height before the picture is taken.
        QApplication::processEvents();
        return test::Pictures::grab(view, name);
    }

    // Handed to pages by address. A test that passes nullptr, or calls page() without arguments,
    // leaves the source out.
    test::FakeCleanupSource cleanup;
    test::FakeSystemDataSource systemData;
};

// Covers a completed folder scan with three gaps, a cleanup result and two staged items, without a
// system-data source.
TEST_F(OverviewPictures, FolderScanInBothAppearances) {
    model->setFullDiskAccess(FullDiskAccessStatus::denied);
    model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    // Any date will do: it makes detectedAt() non-empty, which tells the page that detection has
    // run.
    cleanup.detected = Date::fromSecondsSince1970(1);
    // Two findings in one rule, 120 MB and 30 MB, 150 MB together.
    cleanup.safe = {test::ruleResult({120'000'000, 30'000'000})};
    cleanup.staged = 2;
    showSession(test::finishedScan(7, ScanState::completed, 3), test::folderUsage());
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The appearance is switched before the page is made, so each pass builds its widgets
        // under its own colours.
        dark ? desktop.dark() : desktop.light();
        auto view = page({&cleanup, nullptr, {}});
        QImage image = grabColumn(*view, 980, dark ? "overview-folder-dark" : "overview-folder-light");

        // The ring's first sector, just clockwise of twelve o'clock, in the first series colour.
        UsageRing* ring = view->usage()->ring();
        ASSERT_NE(ring, nullptr);
        // Half the ring's edge is its vertical centre line; 6 to the right and 6 down lands just
        // inside the top of the ring. "Videos" holds 6 of the 10 GB and so sweeps 216 degrees from
        // the top, which keeps the point well within its sector. mapTo() converts to the page's
        // coordinates, which the image uses.
        QPoint top = ring->mapTo(view.get(), QPoint(static_cast<int>(UsageRing::edge / 2) + 6, 6));
        EXPECT_TRUE(test::near(test::pixel(image, top.x(), top.y()), Theme::series[0].color(), 16));
        // The page stands on the canvas colour.
        EXPECT_TRUE(test::near(test::pixel(image, 4, 4), Theme::canvas.color(), 4));
    }
}

// Shows a cancelled scan of the second disk with the causes opened, then the same page again in a
// narrower window with a segment selected.
TEST_F(OverviewPictures, VolumeScanWithInvestigationAndNarrowCard) {
    Volume other = test::otherDisk();
    model->setVolumes({test::startupDisk(), other});
    model->setSelection(ScanTarget::volume(other));
    showSession(test::finishedScan(8, ScanState::cancelled, 0), test::volumeUsage());
    // Set on the model before the page exists, so the page is built with the section already open.
    model->overview().setInvestigationExpanded(true);
    auto view = page();
    grabColumn(*view, 980, "overview-volume");
    // 165 GB lies between 160 and 200 GB, the stretch of the unexplained segment when the bar's
    // segments are laid end to end.
    view->usage()->selectAt(165'000'000'000);
    // Reuses the same view, so this also exercises going from the wide layout to the compact one.
    grabColumn(*view, 640, "overview-volume-narrow");
    EXPECT_TRUE(view->usage()->compact());
}

// No session is shown here, which is what brings up the card for a folder that has not been
// scanned.
TEST_F(OverviewPictures, AFolderNotScannedYetInANarrowWindow) {
    model->setFullDiskAccess(FullDiskAccessStatus::denied);
    model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    auto view = page({&cleanup, nullptr, {}});
    grabColumn(*view, 520, "overview-not-scanned-narrow");
    // The promise wraps onto more lines than at full width, and its card makes room for them.
    QList<WrappedText*> texts = view->notScannedCard()->findChildren<WrappedText*>();
    // Without this the loop below would pass on an empty list and check nothing.
    ASSERT_FALSE(texts.empty());
    // heightForWidth() gives the height the words need at the width they were given; a smaller
    // widget would cut off its last lines.
    for (WrappedText* words : texts)
        EXPECT_GE(words->height(), words->heightForWidth(words->width())) << words->text().toStdString();
    EXPECT_GE(view->notScannedCard()->height(),
              view->notScannedCard()->heightForWidth(view->notScannedCard()->width()));
}

// Takes the hero through two states on one page: before the first scan, then with a session, quick
// wins, a system-data summary and a cleanup result arriving while the page is up.
TEST_F(OverviewPictures, StartupDiskHero) {
    // 40 of 500 GB free leaves 460 GB, the 92 % that the gauge's colour is checked against.
    Volume startup = test::startupDisk(500'000'000'000, 40'000'000'000);
    model->setVolumes({startup});
    model->setSelection(ScanTarget::volume(startup));
    model->setFullDiskAccess(FullDiskAccessStatus::granted);
    // A report exists but `shown` is still empty, so the first picture is taken without a summary.
    systemData.report = true;
    auto view = page({&cleanup, &systemData, {}});
    QImage before = grabColumn(*view, 980, "overview-hero-first-scan");
    // 92 % used: the gauge's arc is in the caution colour.
    DiskRing* ring = view->hero()->findChild<DiskRing*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->tint(), Theme::caution);

    using Kind = QuickWin::Kind;
    showSession(test::finishedScan(9), test::volumeUsage());
    model->setQuickWins({{Kind::downloads, 6'400'000'000, 31, 1, false},
                         {Kind::cachesAndLogs, 3'100'000'000, 1'204, 3, true},
                         {Kind::trash, 900'000'000, 12, 2, false}});
    SystemDataSummary summary;
    summary.hasScan = true;
    summary.isScanComplete = true;
    using Segment = SystemDataSummary::AppleSegment::Kind;
    // The segments add up to the 500 GB disk: 60 + 140 + 90 + 30 + 140 + 40. The System Data one
    // equals derivedSystemDataBytes below.
    summary.appleSegments = {{Segment::applications, "Applications", 60'000'000'000},
                             {Segment::documents, "Documents", 140'000'000'000},
                             {Segment::developer, "Developer", 90'000'000'000},
                             {Segment::macOS, "macOS", 30'000'000'000},
                             {Segment::systemData, "System Data", 140'000'000'000},
                             {Segment::free, "Free", 40'000'000'000}};
    summary.diskSizeBytes = 500'000'000'000;
    summary.derivedSystemDataBytes = 140'000'000'000;
    summary.explainedSystemDataBytes = 90'000'000'000;
    summary.buckets = {{.category = SystemDataCategory::caches,
                        .title = "Caches",
                        .lowerBytes = 50'000'000'000,
                        .isLowerBound = true,
                        .countsAsSystemData = true},
                       {.category = SystemDataCategory::logs,
                        .title = "Logs",
                        .lowerBytes = 20'000'000'000,
                        .isLowerBound = false,
                        .countsAsSystemData = true}};
    // The page already exists, so assigning the summary is not enough; publish() emits the change
    // it listens for. The cleanup source below follows the same order.
    systemData.shown = summary;
    systemData.publish();
    cleanup.detected = Date::fromSecondsSince1970(1);
    cleanup.publish();
    grabColumn(*view, 980, "overview-hero-scanned");
}

// The figures of a scan of "/" on a Linux machine: a used 41.5 GB of 270.6 GB, 61.3 GB
// the user may write and 167.8 GB kept for the administrator. The card's lines add up
// to its figure and the bar's "Free" is the headline's.
TEST_F(OverviewPictures, StartupDiskHeroOfALinuxScanAddsUp) {
    // The second figure is what the user may still write, not everything unused; the reserve is
    // the remainder once inUseBytes is set on the next line.
    Volume startup = test::startupDisk(270'553'174'016, 61'258'190'848);
    startup.capacity.inUseBytes = 41'487'089'664;
    model->setVolumes({startup});
    model->setSelection(ScanTarget::volume(startup));
    systemData.report = true;
    showSession(test::finishedScan(9), test::volumeUsage());
    SystemDataSummary summary;
    summary.hasScan = true;
    summary.isScanComplete = true;
    using Segment = SystemDataSummary::AppleSegment::Kind;
    // The segments other than "Free" add up to exactly 41,487,089,664 bytes, the used figure. The
    // reserve has no entry in this list, yet the bar is expected to show one.
    summary.appleSegments = {{Segment::applications, "Applications", 708'378'624},
                             {Segment::documents, "Documents", 23'859'314'688},
                             {Segment::mailAndMessages, "Mail & Messages", 4'096},
                             {Segment::developer, "Developer", 8'540'491'776},
                             {Segment::macOS, "System", 6'346'924'032},
                             {Segment::systemData, "System Data", 2'031'976'448},
                             {Segment::free, "Free", 61'258'190'848}};
    summary.diskSizeBytes = 270'553'174'016;
    summary.diskUsedBytes = 41'487'089'664;
    // Comes to 167,807,893,504 bytes, the "168 GB reserved" checked in the headline further down.
    summary.diskReservedBytes = 270'553'174'016 - 41'487'089'664 - 61'258'190'848;
    // Equals the explained 1,958,629,376 plus the 73,347,072 bytes of the "Not tied to a file"
    // bucket, which is why the card's lines can add up to its figure.
    summary.derivedSystemDataBytes = 2'031'976'448;
    summary.explainedSystemDataBytes = 1'958'629'376;
    // Keeps each bucket to one line; isLowerBound is not named and keeps its default.
    auto bucket = [](SystemDataCategory category, std::string title, std::int64_t bytes) {
        return SystemDataSummary::Bucket{
            .category = category, .title = std::move(title), .lowerBytes = bytes, .countsAsSystemData = true};
    };
    // Without the unidentified bucket these sum to explainedSystemDataBytes. The two of 4,096
    // bytes are the ones expected to be folded into one line.
    summary.buckets = {bucket(SystemDataCategory::systemManaged, "System files", 1'562'071'040),
                       bucket(SystemDataCategory::temporary, "Temporary files", 395'714'560),
                       bucket(SystemDataCategory::unidentified, "Not tied to a file", 73'347'072),
                       bucket(SystemDataCategory::logs, "Logs & crash reports", 835'584),
                       bucket(SystemDataCategory::caches, "Caches", 4'096),
                       bucket(SystemDataCategory::unlinkedOpenFiles, "Deleted files still open", 4'096)};
    systemData.shown = summary;
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? desktop.dark() : desktop.light();
        auto view = page({&cleanup, &systemData, {}});
        // Each pass makes a new page, so the summary is announced again for it.
        systemData.publish();
        grabColumn(*view, 900, dark ? "overview-hero-linux-dark" : "overview-hero-linux-light");
        OverviewHero& hero = *view->hero();
        EXPECT_TRUE(test::shows(hero, QStringLiteral("61.3 GB free")));
        EXPECT_TRUE(test::shows(hero, QStringLiteral("2.03 GB")));
        // "Other categories" is the caches and the deleted open files together: 4,096 + 4,096 =
        // 8,192 bytes, shown as 8.19 KB. Each string must match a whole row, label and value.
        for (const char* line :
             {"System files | 1.56 GB", "Temporary files | 396 MB", "Logs & crash reports | 836 KB",
              "Other categories | 8.19 KB", "Not tied to a file | 73.3 MB"})
            EXPECT_TRUE(test::shows(hero, QString::fromUtf8(line))) << line;
        auto* bar = hero.findChild<StackedBar*>();
        ASSERT_NE(bar, nullptr);
        // Looked up by id, since a segment's position depends on which ones are visible.
        auto free = std::ranges::find(bar->visibleSegments(), QStringLiteral("free"), &StackSegment::id);
        ASSERT_NE(free, bar->visibleSegments().end());
        // Compared in exact bytes, because the rounded headline text would hide a small
        // difference.
        EXPECT_EQ(free->bytes, startup.capacity.freeBytes);
        // The reserve the ring shows has a segment of its own, just before "Free".
        ASSERT_NE(free, bar->visibleSegments().begin());
        // std::prev() is valid only because "Free" was just found not to be the first segment.
        EXPECT_EQ(std::prev(free)->id, QStringLiteral("reserved"));
        EXPECT_EQ(std::prev(free)->bytes, 270'553'174'016 - 41'487'089'664 - 61'258'190'848);
    }

    // The volume list read again since (others wrote 600 MB): the card keeps the one
    // reading its bar rests on, so the headline and the bar's "Free" agree.
    startup.capacity.freeBytes = 60'658'190'848;
    // Used grows by the same 600 MB that free loses, so the reserve stays at 167.8 GB and only the
    // age of the reading differs.
    startup.capacity.inUseBytes = 42'087'089'664;
    // Only the volume list changes; systemData.shown still holds the earlier summary.
    model->setVolumes({startup});
    auto view = page({&cleanup, &systemData, {}});
    systemData.publish();
    grabColumn(*view, 900, "overview-hero-linux-later");
    OverviewHero& hero = *view->hero();
    EXPECT_TRUE(test::shows(hero, QStringLiteral("61.3 GB free")));
    // 60.7 GB is the newer list's figure; seeing it would mean the headline and the bar came from
    // different readings.
    EXPECT_FALSE(test::shows(hero, QStringLiteral("60.7 GB free")));
    EXPECT_TRUE(
        test::shows(hero, QString::fromUtf8("41.5 GB used of 271 GB \u00B7 168 GB reserved for the system")));
    // The summary's reading gives about 0.1533 and the newer list about 0.1556, so the tight
    // tolerance tells them apart.
    EXPECT_NEAR(*hero.findChild<DiskRing*>()->fraction(), 41'487'089'664.0 / 270'553'174'016.0, 1e-9);
}

// Checks the choice between the volume list's capacity and the summary's directly, without a model
// or a page. Small round numbers make each source recognisable: the list says 300 free and 600
// used, the summary 320 and 580.
TEST(OverviewHeroReading, TheSummarysOwnReadingWhileItsBarIsShown) {
    VolumeCapacity listed;
    listed.totalBytes = 1'000;
    listed.freeBytes = 300;
    listed.inUseBytes = 600;
    // With no summary the list's capacity comes back unchanged.
    EXPECT_EQ(OverviewHero::reading(listed, std::nullopt), listed);
    SystemDataSummary summary;
    summary.hasScan = true;
    using Segment = SystemDataSummary::AppleSegment::Kind;
    summary.appleSegments = {{Segment::documents, "Documents", 500}, {Segment::free, "Free", 320}};
    summary.diskSizeBytes = 1'000;
    summary.diskUsedBytes = 580;
    // Free comes from the "Free" segment and used from diskUsedBytes, leaving 1,000 - 580 - 320 =
    // 100 in reserve.
    VolumeCapacity read = OverviewHero::reading(listed, summary);
    EXPECT_EQ(read.freeBytes, 320);
    EXPECT_EQ(read.usedBytes(), 580);
    EXPECT_EQ(read.reservedBytes(), 100);
    // A summary without a bar, or without the disk's figures, leaves the list's.
    summary.hasScan = false;
    EXPECT_EQ(OverviewHero::reading(listed, summary), listed);
    // Put back to true so that the missing used figure is the only reason for the fallback checked
    // next.
    summary.hasScan = true;
    summary.diskUsedBytes.reset();
    EXPECT_EQ(OverviewHero::reading(listed, summary), listed);
}

// A scan of "/" stopped by a full disk: 4.1 GB counted elsewhere, 500 MB of System Data
// seen, and 35.3 GB the scan never reached, which the card and its bar keep apart from
// System Data, at the page's narrowest and usual widths and in both appearances.
TEST_F(OverviewPictures, StartupDiskHeroOfAScanThatDidNotFinish) {
    // 100 GB with 60.1 GB free leaves the 39.9 GB given as used below.
    Volume startup = test::startupDisk(100'000'000'000, 60'100'000'000);
    model->setVolumes({startup});
    model->setSelection(ScanTarget::volume(startup));
    systemData.report = true;
    showSession(test::finishedScan(9, ScanState::failed), test::volumeUsage());
    SystemDataSummary summary;
    summary.hasScan = true;
    summary.isScanComplete = false;
    using Segment = SystemDataSummary::AppleSegment::Kind;
    // 0.7 + 3.4 GB is the 4.1 GB counted elsewhere; with 0.5 GB of System Data and 35.3 GB not
    // scanned it reaches the 39.9 GB used, and "Free" completes the 100 GB.
    summary.appleSegments = {{Segment::applications, "Applications", 700'000'000},
                             {Segment::documents, "Documents", 3'400'000'000},
                             {Segment::systemData, "System Data", 500'000'000},
                             {Segment::unscanned, "Not scanned", 35'300'000'000},
                             {Segment::free, "Free", 60'100'000'000}};
    summary.diskSizeBytes = 100'000'000'000;
    summary.diskUsedBytes = 39'900'000'000;
    summary.derivedSystemDataBytes = 500'000'000;
    summary.unscannedBytes = 35'300'000'000;
    // Matches the two buckets, 400 + 20 MB, and leaves 80 MB of the 500 MB seen without a
    // category.
    summary.explainedSystemDataBytes = 420'000'000;
    summary.buckets = {{.category = SystemDataCategory::systemManaged,
                        .title = "System files",
                        .lowerBytes = 400'000'000,
                        .countsAsSystemData = true},
                       {.category = SystemDataCategory::caches,
                        .title = "Caches",
                        .lowerBytes = 20'000'000,
                        .countsAsSystemData = true}};
    systemData.shown = summary;
    // Four pictures, each from a page of its own, so no layout carries over from another width or
    // appearance.
    for (int width : {900, 1100})
        for (bool dark : {false, true}) {
            // Names the width and appearance in a failure message, which would otherwise not say
            // which of the four passes failed.
            SCOPED_TRACE(std::to_string(width) + (dark ? " dark" : " light"));
            dark ? desktop.dark() : desktop.light();
            auto view = page({&cleanup, &systemData, {}});
            systemData.publish();
            grabColumn(*view, width,
                       QStringLiteral("overview-hero-partial-%1-%2").arg(width).arg(dark ? "dark" : "light"));
            OverviewHero& hero = *view->hero();
            // The escape is the "greater than or equal" sign: with the scan unfinished, 500 MB is
            // shown as a minimum.
            EXPECT_TRUE(test::shows(hero, QStringLiteral("\u2265 500 MB")));
            EXPECT_TRUE(test::shows(
                hero, QStringLiteral(
                          "The scan did not finish: 35.3 GB it never reached is left out of System Data.")));
            // The note wraps within its card rather than being cut.
            auto* note = hero.findChild<WrappedText*>(QStringLiteral("overview.systemDataPartial"));
            ASSERT_NE(note, nullptr);
            EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        }
}

// Another volume whose file system did not answer: its figures read "Unknown", with no bar.
TEST_F(OverviewPictures, AVolumeWhoseFileSystemDidNotAnswer) {
    Volume share = test::otherDisk();
    // Replacing the whole capacity clears the 2 TB and 500 GB that otherDisk() filled in, so no
    // old figure remains beside isKnown = false.
    share.capacity = VolumeCapacity{};
    share.capacity.isKnown = false;
    model->setVolumes({test::startupDisk(), share});
    // The startup disk is listed as well, but the share is the one selected and so the one the
    // page is about.
    model->setSelection(ScanTarget::volume(share));
    for (bool dark : {false, true}) {
        dark ? desktop.dark() : desktop.light();
        auto view = page();
        grabColumn(*view, 900, dark ? "overview-unanswered-dark" : "overview-unanswered-light");
    }
}

// The hero of a scan that holds more than the disk uses now: the note under the bar
// wraps whole in the narrowest window and a wider one, in both appearances.
TEST_F(OverviewPictures, AScanOlderThanTheDiskSaysSoUnderTheBar) {
    constexpr std::int64_t GB = 1'000'000'000;
    Volume startup = test::startupDisk(100 * GB, 20 * GB);
    // 70 GB used and 20 GB free of 100 GB leave the 10 GB given as diskReservedBytes below.
    startup.capacity.inUseBytes = 70 * GB;
    model->setVolumes({startup});
    model->setSelection(ScanTarget::volume(startup));
    systemData.report = true;
    showSession(test::finishedScan(9), test::volumeUsage());
    using Segment = SystemDataSummary::AppleSegment::Kind;
    SystemDataSummary summary;
    summary.hasScan = true;
    // The three uneven figures are 10, 43 and 3 GB scaled by 55/56, with the last byte of
    // "Documents" chosen so that they sum to exactly 55 GB. With 15 GB of System Data that is the
    // 70 GB in use, although the unscaled figures would come to 71 GB.
    summary.appleSegments = {{Segment::applications, "Applications", 9'821'428'571},
                             {Segment::documents, "Documents", 42'232'142'858},
                             {Segment::macOS, "System", 2'946'428'571},
                             {Segment::systemData, "System Data", 15 * GB},
                             {Segment::free, "Free", 20 * GB}};
    summary.diskSizeBytes = 100 * GB;
    summary.diskUsedBytes = 70 * GB;
    summary.diskReservedBytes = 10 * GB;
    // The 1 GB by which the scan's 71 GB exceeds the 70 GB now in use.
    summary.scanExcessBytes = 1 * GB;
    summary.derivedSystemDataBytes = 15 * GB;
    summary.explainedSystemDataBytes = 15 * GB;
    // 12 + 2 + 1 GB account for all 15 GB of System Data, so nothing is left unexplained.
    summary.buckets = {{.category = SystemDataCategory::systemManaged,
                        .title = "System files",
                        .lowerBytes = 12 * GB,
                        .countsAsSystemData = true},
                       {.category = SystemDataCategory::caches,
                        .title = "Caches",
                        .lowerBytes = 2 * GB,
                        .countsAsSystemData = true},
                       {.category = SystemDataCategory::logs,
                        .title = "Logs & crash reports",
                        .lowerBytes = 1 * GB,
                        .countsAsSystemData = true}};
    systemData.shown = summary;
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? desktop.dark() : desktop.light();
        for (int width : {900, 1100}) {
            auto view = page({&cleanup, &systemData, {}});
            systemData.publish();
            grabColumn(*view, width,
                       QStringLiteral("overview-hero-older-%1-%2").arg(width).arg(dark ? "dark" : "light"));
            const auto* older =
                view->hero()->findChild<WrappedText*>(QStringLiteral("overview.scanOlderThanDisk"));
            ASSERT_NE(older, nullptr);
            // Finding the widget does not prove that it is shown, so visibility is checked
            // separately from its height.
            EXPECT_TRUE(older->isVisible());
            EXPECT_GE(older->height(), older->heightForWidth(older->width())) << "no line of it cut";
        }
    }
}

// Pictures a folder scan under way: no session is shown, and the figures come from the progress
// record given to the model.
TEST_F(OverviewPictures, Scanning) {
    model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    model->setActivity(AppModel::Activity::scanning);
    ScanProgress progress;
    // Large enough to need digit grouping, and paired with 5.3 GB and 83 seconds, a time longer
    // than a minute.
    progress.totals.files = 1'234'567;
    progress.totals.allocatedBytes = 5'300'000'000;
    progress.elapsed = std::chrono::seconds(83);
    model->setProgress(progress);
    // Made after the activity and progress are set, so the page starts out in its scanning state.
    auto view = page({&cleanup, nullptr, {}});
    grabColumn(*view, 980, "overview-scanning");
}

} // namespace
} // namespace brevanto
