// The sidebar over a model of fakes: the scan controls and locations in each activity,
// the progress line, folder titles, Home, and the disk card, quick wins and file types
// the model shows. The pictures are kept with BREVANTO_KEEP_PICTURES=1.

#include "Design/DiskRing.h"
#include "Design/RowButton.h"
#include "Design/SectionLabel.h"
#include "Design/StackedBar.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Sidebar/SidebarSummaries.h"
#include "Sidebar/SidebarView.h"
#include "StorageDomain/ByteFormatting.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/ViewTestScope.h"

#include <QMenu>
#include <QScrollArea>
#include <QTest>

namespace brevanto {
namespace {

using Activity = AppModel::Activity;

// The disk card's expected figures follow from these two sizes: 500 GB less 120 GB free gives 380
// GB used, and 380 / 500 is the ring's 0.76. The in-use figure is left alone here; a test that
// wants a reserve sets it on its own copy.
Volume startup() {
    Volume v = test::volume("mount:/", "/", {VolumeRole::systemSealed});
    v.name = "Debian";
    v.capacity.totalBytes = 500'000'000'000;
    v.capacity.freeBytes = 120'000'000'000;
    v.isLocal = true;
    v.isInternal = true;
    return v;
}

// Built anew at each call. Tests compare the model's selection with a fresh
// ScanTarget::volume(usbDisk()), so two calls must give equal volumes.
Volume usbDisk() {
    Volume v = test::volume("mount:/media/usb", "/media/usb", {VolumeRole::userVolume}, 30'000'000'000);
    v.name = "USB Disk";
    v.capacity.totalBytes = 64'000'000'000;
    v.isLocal = true;
    v.isInternal = false;
    return v;
}

class SidebarTest : public ::testing::Test {
protected:
    // Gives every test an open index, two volumes and one folder, so the scan button starts
    // enabled and the list has three rows. A test that needs another state changes the model
    // afterwards.
    void SetUp() override {
        model = fixture.make();
        model->setIndex(std::make_shared<test::FakeStorageIndex>());
        // The listing agrees with the volumes set, which the disk card has read again.
        fixture.volumes->set(std::vector<Volume>{startup(), usbDisk()});
        model->setVolumes({startup(), usbDisk()});
        model->setFolderTargets({RawPath("/home/tester/Projects")});
    }

    // Shows the view and waits until the window is exposed, so that sizes and clicks are real by
    // the time a test uses them. The view works on the fixture's model by reference; as a local of
    // the test body it is gone before the model is.
    std::unique_ptr<SidebarView> sidebar(int height = 900) {
        auto made = std::make_unique<SidebarView>(*model);
        made->resize(250, height);
        made->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(made.get()));
        return made;
    }

    // Finds the first row with this exact title, or null, which tests also use to prove that a row
    // is absent. The pointer leads into the view's own rows, so look the row up again after a
    // change to volumes, folders or selection instead of keeping it.
    static const SidebarRow* row(const SidebarView& view, const QString& title) {
        for (const SidebarRow& entry : view.rows())
            if (entry.title == title)
                return &entry;
        return nullptr;
    }

    test::ViewTestScope scope;
    test::AppModelFixture fixture;
    // Declared after the scope and the fixture, so it is destroyed before them: the fakes it was
    // made with must outlive it.
    std::unique_ptr<AppModel> model;
};

TEST_F(SidebarTest, EachActivityEnablesItsControls) {
    // The folder is selected on purpose: the selected row stays enabled during a scan, while the
    // other rows are disabled. Both rules are checked in one pass below.
    model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
    auto view = sidebar();
    struct Case {
        Activity activity;
        bool button;
        std::optional<QString> state;
        bool stop;
        bool others;
    };
    // Idle stands at both ends of the table, so the last turn proves that the controls come back
    // after a scan was stopped and not just that they start out right.
    const Case cases[] = {
        {Activity::idle, true, std::nullopt, false, true},
        {Activity::scanning, false, "Scanning\u2026", true, false},
        {Activity::cancelling, false, "Stopping\u2026", false, false},
        {Activity::idle, true, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.activity));
        model->setActivity(c.activity);
        // isVisibleTo asks whether the button would show with its parent shown. The button and the
        // scan card take turns: exactly one of them is visible in each activity.
        EXPECT_EQ(view->scanButton()->isVisibleTo(view.get()), c.button);
        // During a scan the button is hidden, not disabled. Its enabled state depends on the index
        // and the startup volume, which this test leaves alone.
        EXPECT_TRUE(view->scanButton()->isEnabled());
        EXPECT_EQ(view->scanCard()->isVisibleTo(view.get()), !c.button);
        // The idle cases have no state text because the card is hidden then, so their stop value
        // is not looked at.
        if (c.state) {
            EXPECT_EQ(view->scanState()->text(), *c.state);
            EXPECT_EQ(view->stopButton()->isEnabled(), c.stop);
        }
        EXPECT_EQ(view->homeButton()->isEnabled(), c.others);
        EXPECT_EQ(view->folderButton()->isEnabled(), c.others);
        EXPECT_EQ(row(*view, "Debian")->button->isEnabled(), c.others);
        EXPECT_EQ(row(*view, "USB Disk")->button->isEnabled(), c.others);
        EXPECT_TRUE(row(*view, "Projects")->button->isEnabled()); // the selected row
        // The caller owns the menu, and it is asked for again in each activity, so its action has
        // the enabled state of that moment. A folder row has a menu; the volume row checked below
        // gives null.
        std::unique_ptr<QMenu> menu = view->menuFor(*row(*view, "Projects"));
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Remove from Sidebar"));
        EXPECT_EQ(menu->actions()[0]->isEnabled(), c.others);
        EXPECT_FALSE(view->menuFor(*row(*view, "Debian")));
    }
}

TEST_F(SidebarTest, TheScanButtonNeedsAStartupVolumeAndAnOpenIndex) {
    auto view = sidebar();
    EXPECT_EQ(view->scanButton()->text(), QStringLiteral("Scan Computer"));
    // The object name is an identifier for finding the button and does not follow the visible
    // text, so the two are checked apart.
    EXPECT_EQ(view->scanButton()->objectName(), QStringLiteral("sidebar.scanMac"));
    EXPECT_EQ(view->scanButton()->toolTip(),
              QStringLiteral("Scan the whole startup disk. Only sizes and names are read."));
    EXPECT_TRUE(view->scanButton()->isEnabled());
    // The two conditions are taken away one at a time. Here the volumes are still set, so the
    // missing index alone disables the button.
    model->setIndex(nullptr);
    EXPECT_FALSE(view->scanButton()->isEnabled());
    // The index is put back first, so that the next check fails the button for want of a volume
    // and for no other reason.
    model->setIndex(std::make_shared<test::FakeStorageIndex>());
    model->setVolumes({});
    EXPECT_FALSE(view->scanButton()->isEnabled());
    // No volumes and no folders: the list shows only its label; no disk card.
    model->setFolderTargets({});
    EXPECT_TRUE(view->rows().empty());
    EXPECT_FALSE(view->diskCard()->isVisibleTo(view.get()));
}

TEST_F(SidebarTest, TheCardShowsOneLineUntilTheFirstProgress) {
    auto view = sidebar();
    model->setActivity(Activity::scanning);
    // The activity alone does not bring the line up; it waits for a first ScanProgress, so the
    // card never opens with a line of zeros.
    EXPECT_FALSE(view->progressLine()->isVisibleTo(view.get()));
    ScanProgress progress;
    progress.totals.files = 12'345;
    progress.totals.allocatedBytes = 1'500'000'000;
    model->setProgress(progress);
    EXPECT_TRUE(view->progressLine()->isVisibleTo(view.get()));
    EXPECT_EQ(view->progressLine()->text(), QStringLiteral("12,345 files \u00B7 1.50 GB"));
    // One file takes the singular. The bytes are unchanged, so the second half of the line must
    // stay at 1.50 GB.
    progress.totals.files = 1;
    model->setProgress(progress);
    EXPECT_EQ(view->progressLine()->text(), QStringLiteral("1 file \u00B7 1.50 GB"));

    // One click runs the whole path: the button tells the model, the model goes to cancelling, and
    // the view follows with its text and a disabled Stop. It happens within the click, so nothing
    // is waited for.
    QTest::mouseClick(view->stopButton(), Qt::LeftButton);
    EXPECT_EQ(model->activity(), Activity::cancelling);
    EXPECT_EQ(view->scanState()->text(), QStringLiteral("Stopping\u2026"));
    EXPECT_FALSE(view->stopButton()->isEnabled());
}

TEST_F(SidebarTest, RowsShowTheirNamesSymbolsAndFreeSpace) {
    // Two awkward names: the byte 0xFF is not valid UTF-8 and is shown escaped as \xFF, and the
    // root has no last component to use as a title, so it is shown as "/".
    model->setFolderTargets({RawPath("/home/tester/Projects"), RawPath("/srv/data/caf\xFF"), RawPath("/")});
    model->setSelection(ScanTarget::volume(usbDisk()));
    auto view = sidebar();
    std::vector<QString> titles;
    for (const SidebarRow& entry : view->rows())
        titles.push_back(entry.title);
    // Volumes come before folders, and both keep the order in which the model holds them.
    EXPECT_EQ(titles, (std::vector<QString>{"Debian", "USB Disk", "Projects", "caf\\xFF", "/"}));
    EXPECT_TRUE(row(*view, "USB Disk")->selected);
    EXPECT_TRUE(row(*view, "USB Disk")->button->isChecked());
    EXPECT_FALSE(row(*view, "Debian")->selected);
    // The folder row checked below has no WrappedText child at all, so a row's title is not one,
    // and the text found here is the volume's detail line.
    auto* detail = row(*view, "Debian")->button->findChild<WrappedText*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->text(), QStringLiteral("120 GB free"));
    EXPECT_EQ(row(*view, "Projects")->button->findChild<WrappedText*>(), nullptr);
}

// A volume whose figures could not be read (a mount whose server does not answer) has no
// "0 bytes free": its row says the free space is unknown.
TEST_F(SidebarTest, AVolumeThatDidNotAnswerHasItsFreeSpaceUnknown) {
    Volume share = usbDisk();
    // The defaults leave zero free bytes. The two checks differ in isKnown alone, which shows that
    // a real zero and an unread figure are told apart by that flag and not by the number.
    share.capacity = VolumeCapacity{};
    share.capacity.isKnown = false;
    EXPECT_EQ(SidebarRules::freeDetail(share, ByteUnitStyle::decimal), QStringLiteral("Free space unknown"));
    share.capacity.isKnown = true;
    EXPECT_EQ(SidebarRules::freeDetail(share, ByteUnitStyle::decimal),
              QString::fromStdString(ByteFormatting::string(0, ByteUnitStyle::decimal)) +
                  QStringLiteral(" free"));
}

TEST_F(SidebarTest, HomeAddsTheHomeFolderOnceAndShowsItInTheExplorer) {
    auto view = sidebar();
    // The second click finds the folder already in the list and already selected, and must not add
    // it again.
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(view->homeButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return model->selection() == ScanTarget::folder(RawPath("/home/tester")); }));
    }
    EXPECT_EQ(model->folderTargets(),
              (std::vector<RawPath>{RawPath("/home/tester/Projects"), RawPath("/home/tester")}));
    EXPECT_EQ(model->page(), Page::explorer);
    // The row is titled by the folder's own name, like any other folder. No row called "Home" may
    // appear beside it.
    const SidebarRow* home = row(*view, "tester");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->selected);
    EXPECT_EQ(row(*view, "Home"), nullptr);
}

TEST_F(SidebarTest, ARowClickKeepsThePage) {
    // A page other than the explorer, because Home switches to the explorer and a row click must
    // not.
    model->setPage(Page::drives);
    auto view = sidebar();
    QTest::mouseClick(row(*view, "USB Disk")->button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->selection() == ScanTarget::volume(usbDisk()); }));
    EXPECT_EQ(model->page(), Page::drives);
    ASSERT_NE(row(*view, "USB Disk"), nullptr);
    EXPECT_TRUE(row(*view, "USB Disk")->selected);

    // The selection is on the USB disk by now, so the folder removed here is not the selected one.
    // Removing it empties the folder list and takes its row away.
    std::unique_ptr<QMenu> menu = view->menuFor(*row(*view, "Projects"));
    menu->actions()[0]->trigger();
    EXPECT_TRUE(model->folderTargets().empty());
    EXPECT_EQ(row(*view, "Projects"), nullptr);
}

TEST_F(SidebarTest, TheDiskCardDescribesTheStartupVolume) {
    // Selecting the other disk shows that the card stays with the startup volume whatever is
    // selected.
    model->setSelection(ScanTarget::volume(usbDisk()));
    auto view = sidebar();
    EXPECT_EQ(view->diskCard()->label()->shownTitle(), QStringLiteral("DISK"));
    EXPECT_EQ(view->diskCard()->label()->trailing(), QStringLiteral("Debian"));
    // Read without its in-use figure, the volume reserves nothing: no Reserved row.
    EXPECT_EQ(view->diskCard()->figures(), (QStringList{"500 GB", "380 GB", "", "120 GB"}));
    EXPECT_FALSE(view->diskCard()->showsReserved());
    // 380 GB used of 500 GB. The figures are listed as total, used, reserved and free, with an
    // empty string in the place of a reserve that is not shown.
    EXPECT_NEAR(*view->diskCard()->ring()->fraction(), 0.76, 1e-9);

    // An ext4 root that keeps blocks for the system: Used is df's Used, and the reserve
    // stands between it and Free, in the ring as well.
    Volume ext4 = startup();
    ext4.capacity.inUseBytes = 30'000'000'000;
    // The reserve is what neither use nor free space accounts for: 500 - 30 - 120 = 350 GB.
    EXPECT_EQ(SidebarRules::diskFigures(ext4),
              (SidebarRules::DiskFigures{500'000'000'000, 30'000'000'000, 350'000'000'000, 120'000'000'000}));
    // Both the fake listing and the model get the new volume. The card reads the listing again by
    // itself, and an old listing would put the earlier figures back.
    fixture.volumes->set(std::vector<Volume>{ext4});
    model->setVolumes({ext4});
    EXPECT_EQ(view->diskCard()->figures(), (QStringList{"500 GB", "30.0 GB", "350 GB", "120 GB"}));
    EXPECT_TRUE(view->diskCard()->showsReserved());
    EXPECT_NEAR(*view->diskCard()->ring()->fraction(), 0.06, 1e-9);
    // Both fractions are shares of the whole disk: 30 / 500 = 0.06 and 350 / 500 = 0.70, which the
    // accessible name gives as whole percents.
    EXPECT_NEAR(view->diskCard()->ring()->reservedFraction(), 0.70, 1e-9);
    EXPECT_EQ(view->diskCard()->ring()->accessibleName(),
              "Disk 6 percent used, 70 percent reserved for the system");

    Volume odd = startup();
    // One byte more free than the disk holds. Total less free would be -1, so used is held at 0,
    // while the free figure is passed on as it was read.
    odd.capacity.freeBytes = odd.capacity.totalBytes + 1;
    EXPECT_EQ(SidebarRules::diskFigures(odd),
              (SidebarRules::DiskFigures{500'000'000'000, 0, 0, 500'000'000'001}));
    model->setVolumes({odd});
    EXPECT_EQ(view->diskCard()->figures()[1], QStringLiteral("0 bytes"));
    EXPECT_EQ(*view->diskCard()->ring()->fraction(), 0);

    // Figures its file system never gave read "Unknown", none 0, and no reserve is shown.
    Volume unread = startup();
    unread.capacity = VolumeCapacity{};
    unread.capacity.isKnown = false;
    model->setVolumes({unread});
    EXPECT_EQ(view->diskCard()->figures(), (QStringList{"Unknown", "Unknown", "", "Unknown"}));
    // No fraction at all, as opposed to the 0 of the volume before: an empty ring would claim that
    // the disk is unused.
    EXPECT_FALSE(view->diskCard()->ring()->fraction());
}

TEST_F(SidebarTest, TheDiskCardReadsTheVolumesAgainWhileShown) {
    auto view = sidebar();
    // Shown and active, the window has had them read once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // The counts below are relative to this first read, so it has to be over before the listing is
    // changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.volumes->calls() == 1; }, 10'000));
    Volume later = startup();
    later.capacity.freeBytes = 90'000'000'000;
    fixture.volumes->set(std::vector<Volume>{later, usbDisk()});
    // Free space is the last of the four figures. It is read from the card at each call, so the
    // waits below see every change.
    auto freeShown = [&] { return view->diskCard()->figures().back(); };

    // A minute on, the figures are read again, and so every minute after.
    size_t asked = fixture.volumes->calls();
    // The fixture's clock is moved by hand, so a whole interval passes without the test waiting
    // for it.
    fixture.clock->advance(SidebarRules::capacityRefreshSeconds);
    EXPECT_TRUE(QTest::qWaitFor([&] { return freeShown() == "90.0 GB"; }, 10'000));
    // The new figure alone would not show a double read; the count does.
    EXPECT_EQ(fixture.volumes->calls(), asked + 1);
    fixture.clock->advance(SidebarRules::capacityRefreshSeconds);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.volumes->calls() == asked + 2; }, 10'000));

    // Not while a scan runs: its end reads them.
    model->setActivity(Activity::scanning);
    fixture.clock->advance(SidebarRules::capacityRefreshSeconds);
    // There is no condition to wait for when nothing should happen, so the pending events are run
    // to give a read the chance to show itself in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.volumes->calls(), asked + 2);
    model->setActivity(Activity::idle);

    // Nothing while the card is not shown (a window closed to the tray).
    view->hide();
    // Ten intervals at once, and still not one read while the view is hidden.
    fixture.clock->advance(10 * SidebarRules::capacityRefreshSeconds);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.volumes->calls(), asked + 2);

    // Coming back to the window reads them at once.
    view->show();
    // A second window takes the activation away. Without it the view might be active already, and
    // activating it would be no change to react to.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // A figure different from the 90 GB read before, so the text shown proves a fresh read.
    later.capacity.freeBytes = 80'000'000'000;
    fixture.volumes->set(std::vector<Volume>{later, usbDisk()});
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return freeShown() == "80.0 GB"; }, 10'000));
}

TEST_F(SidebarTest, QuickWinsFollowTheScanOnScreen) {
    auto view = sidebar();
    QuickWinsView* wins = view->quickWins();
    EXPECT_EQ(wins->label()->trailing(), std::nullopt);
    EXPECT_EQ(wins->status()->text(), QStringLiteral("Scan to see the biggest easy wins."));
    EXPECT_TRUE(wins->rows().empty());

    // A session without quick wins changes the prompt to scan into the message that nothing large
    // was found. The total stays absent in both states.
    model->setSession(test::storedScan(7));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return wins->status()->text() == "Nothing large in the usual places."; }));
    EXPECT_EQ(wins->label()->trailing(), std::nullopt);

    // After the kind come the bytes, the item count, the node that a click opens, if there is one,
    // and whether the size is a lower bound. The empty Trash still gets its row.
    model->setQuickWins({
        {QuickWin::Kind::largeFiles, 3'000'000'000, 2, std::nullopt, true},
        {QuickWin::Kind::downloads, 2'000'000'000, 12'345, 41, false},
        {QuickWin::Kind::trash, 0, 0, 42, false},
    });
    EXPECT_FALSE(wins->status()->isVisibleTo(view.get()));
    EXPECT_EQ(wins->label()->trailing(), QStringLiteral("5.00 GB"));
    ASSERT_EQ(wins->rows().size(), 3u);
    QStringList texts;
    // findChildren gives the texts in the order of the child list, here name, count and figure, so
    // the comparison depends on how the row is built.
    for (const WrappedText* line : wins->rows()[0]->findChildren<WrappedText*>())
        texts << line->text();
    EXPECT_EQ(texts, (QStringList{"Large files", "2 files over 1 GB", "\u2265 3.00 GB"}));
    EXPECT_EQ(wins->rows()[0]->toolTip(), QStringLiteral("Open in Explore"));

    // Large files lie in many folders and have no node of their own, so the click opens the
    // explorer in its largest-files mode. Downloads, clicked next, has node 41 and is navigated
    // to.
    QTest::mouseClick(wins->rows()[0], Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->page() == Page::explorer; }));
    EXPECT_EQ(model->explorer().mode(), ExplorerModelInterface::Mode::largestFiles);
    QTest::mouseClick(wins->rows()[1], Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.pages->explorer->navigations.empty(); }));
    EXPECT_EQ(fixture.pages->explorer->navigations.back().target, 41);
}

TEST_F(SidebarTest, EightFileTypesGiveEightSegmentsAndSevenRows) {
    auto view = sidebar();
    FileTypesView* types = view->fileTypes();
    EXPECT_FALSE(types->isVisibleTo(view.get()));
    std::vector<FileTypeTotal> totals;
    // The sizes fall from 8 GB to 1 GB in the order of the enum, so the expected rows follow that
    // order. Their sum, 8 + 7 + ... + 1, is the bar's 36 GB.
    int64_t bytes = 8'000'000'000;
    for (FileTypeGroup group : allCases<FileTypeGroup>()) {
        totals.push_back({group, bytes, 10});
        bytes -= 1'000'000'000;
    }
    model->setFileTypes(totals);
    EXPECT_TRUE(types->isVisibleTo(view.get()));
    ASSERT_EQ(types->bar()->visibleSegments().size(), 8u);
    EXPECT_EQ(types->bar()->total(), 36'000'000'000);
    EXPECT_EQ(types->bar()->visibleSegments()[5].id, QStringLiteral("diskImage"));
    // The last group is Other. It has a segment in the bar but no row of its own, hence eight
    // segments and seven titles.
    EXPECT_EQ(types->bar()->visibleSegments()[7].color, Theme::other);
    EXPECT_EQ(types->rowTitles(), (QStringList{"Video", "Audio", "Images", "Documents", "Archives",
                                               "Disk images & installers", "Code & developer"}));
    model->setFileTypes({});
    EXPECT_FALSE(types->isVisibleTo(view.get()));
}

TEST_F(SidebarTest, TheColumnScrolls) {
    auto view = sidebar(300);
    ASSERT_NE(view->scrollArea(), nullptr);
    EXPECT_EQ(view->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // With false as the second argument the view is built without a scroll area, and the accessor
    // returns null.
    SidebarView still(*model, false);
    EXPECT_EQ(still.scrollArea(), nullptr);
}

TEST_F(SidebarTest, Pictures) {
    // An ext4 root that keeps blocks for the system, as most do.
    Volume root = startup();
    // 500 - 300 - 120 leaves 80 GB, so the pictures include the Reserved row.
    root.capacity.inUseBytes = 300'000'000'000;
    fixture.volumes->set(std::vector<Volume>{root, usbDisk()});
    model->setVolumes({root, usbDisk()});
    model->setFolderTargets(
        {RawPath("/home/tester"), RawPath("/home/tester/A folder with a rather long name indeed")});
    model->setSelection(ScanTarget::folder(RawPath("/home/tester")));
    model->setSession(test::storedScan(3));
    model->setQuickWins({
        {QuickWin::Kind::downloads, 4'200'000'000, 1'234, 11, false},
        {QuickWin::Kind::cachesAndLogs, 1'900'000'000, 40'211, 12, true},
        {QuickWin::Kind::largeFiles, 1'200'000'000, 1, std::nullopt, false},
        {QuickWin::Kind::trash, 300'000'000, 87, 13, false},
    });
    model->setFileTypes({{FileTypeGroup::video, 9'000'000'000, 40},
                         {FileTypeGroup::image, 3'000'000'000, 4000},
                         {FileTypeGroup::code, 2'000'000'000, 90000},
                         {FileTypeGroup::document, 800'000'000, 800},
                         {FileTypeGroup::other, 500'000'000, 300}});
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? scope.desktop.dark() : scope.desktop.light();
        // Set before the view is made, so that no animation is caught halfway in the picture.
        scope.desktop.reduceMotion(true);
        auto view = sidebar(1000);
        QImage image = test::Pictures::grab(*view, dark ? "sidebar-dark" : "sidebar-light");
        // With the view 1000 high, this point lies at the lower left edge, where the plain
        // background is expected.
        EXPECT_TRUE(test::near(test::pixel(image, 2, 990), Theme::sidebar.color()));
        // The selected row's wash, at its right end away from its texts.
        QWidget* selected = row(*view, "tester")->button;
        // The picture is of the whole view, so the point is converted from the button's
        // coordinates to the view's.
        QPoint at = selected->mapTo(view.get(), QPoint(selected->width() - 4, selected->height() / 2));
        EXPECT_TRUE(test::near(test::pixel(image, at.x(), at.y()), Theme::wash.color(), 4));
    }
    // The loop ends in dark; the scanning picture is taken in light.
    scope.desktop.light();
    model->setActivity(Activity::scanning);
    ScanProgress progress;
    progress.totals.files = 123'456;
    progress.totals.allocatedBytes = 45'600'000'000;
    model->setProgress(progress);
    // This view is made after the activity and the progress were set, so it has to take its first
    // state from the model and not from a change signal.
    auto scanning = sidebar(520);
    test::Pictures::grab(*scanning, "sidebar-scanning");
}

} // namespace
} // namespace brevanto
