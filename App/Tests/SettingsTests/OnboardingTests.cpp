// The first-run sheet offscreen: its steps and footer, the first choice and how it
// follows the model, the folder chooser, Skip and Start Scan, and the keys.

#include "Design/StatRow.h"
#include "Settings/OnboardingView.h"
#include "SettingsFixture.h"
#include "Shell/Sheet.h"
#include "TestSupport/TempTree.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

using Step = OnboardingView::Step;

// The name is used for the first argument before it is moved into the volume; the other way round
// the moved-from string would be read. Used space is not stored: it follows from total less free,
// so the Debian disk of the tests has 300 GB used.
Volume disk(std::string name, std::string mount, int64_t total, int64_t free) {
    Volume v = volume("volume:" + name, std::move(mount), {VolumeRole::startupData});
    v.name = std::move(name);
    v.capacity.totalBytes = total;
    v.capacity.freeBytes = free;
    return v;
}

/// The fixture without a home, which the scope step would offer too.
SettingsFixture& homeless(SettingsFixture& fixture) {
    // Changes the fixture it is given and returns the same one, so the call fits into a member
    // initializer.
    fixture.home = std::nullopt;
    return fixture;
}

// The model is built with the test object, so the home has to be gone from the fixture by then.
// The view is declared after the model and is destroyed before it.
struct OnboardingTest : ::testing::Test {
    SettingsFixture fixture;
    std::unique_ptr<AppModel> model = homeless(fixture).make();
    std::unique_ptr<OnboardingView> view;
    Volume root = disk("Debian", "/", 500'000'000'000, 200'000'000'000);
    Volume usb = disk("USB", "/media/usb", 64'000'000'000, 60'000'000'000);

    // Turns the flag on before building the sheet, so that a later false shows that the sheet
    // closed itself. Volumes and selections set before this call shape the first choice; those set
    // after it test how the sheet follows the model.
    OnboardingView& show() {
        model->setShowOnboarding(true);
        view = std::make_unique<OnboardingView>(*model);
        view->show();
        return *view;
    }
    bool visible(QWidget* widget) const { return !widget->isHidden(); }
    // The key goes to the sheet itself, not to one of its buttons. It needs the view from show().
    void pressReturn() { QTest::keyClick(view.get(), Qt::Key_Return); }
};

TEST_F(OnboardingTest, TheFirstStepAndItsFooter) {
    OnboardingView& sheet = show();
    EXPECT_EQ(sheet.size(), QSize(560, 440));
    EXPECT_EQ(sheet.step(), Step::welcome);
    EXPECT_TRUE(findText<QLabel>(sheet, "Welcome to Brevanto"));
    EXPECT_TRUE(findText<QLabel>(
        sheet, "See exactly what uses space on your computer, measured from the file system."));
    EXPECT_EQ(sheet.stepLabel()->text(), "Step 1 of 5");
    EXPECT_EQ(sheet.skipButton()->text(), "Skip");
    EXPECT_EQ(sheet.skipButton()->toolTip(), "Close and explore on your own");
    // Back has nowhere to go from the first step, and Start Scan belongs to the last one, where it
    // takes the place of Continue.
    EXPECT_FALSE(visible(sheet.backButton()));
    EXPECT_TRUE(visible(sheet.continueButton()));
    EXPECT_EQ(sheet.continueButton()->objectName(), "onboarding.continue");
    EXPECT_FALSE(visible(sheet.startButton()));
}

TEST_F(OnboardingTest, ReturnWalksTheStepsToStartScanAndBackNeverLeavesThem) {
    model->setVolumes({root, usb});
    OnboardingView& sheet = show();
    // With no selection in the model, the first volume is the choice, which is what lets Return
    // pass the scope step below.
    ASSERT_EQ(sheet.choice(), ScanTarget::volume(root));
    // Step 1 is already showing, so four presses lead through steps 2 to 5.
    for (int step = 2; step <= 5; ++step) {
        pressReturn();
        EXPECT_EQ(sheet.stepLabel()->text(), QStringLiteral("Step %1 of 5").arg(step));
    }
    EXPECT_EQ(sheet.step(), Step::ready);
    EXPECT_TRUE(findText<QLabel>(sheet, "Ready to scan"));
    EXPECT_EQ(sheet.scopeRow()->value(), "Debian (/)");
    EXPECT_FALSE(visible(sheet.continueButton()));
    EXPECT_TRUE(visible(sheet.startButton()));
    EXPECT_TRUE(visible(sheet.backButton()));
    // Four clicks lead back to the first step and two are to spare. click() works on a hidden
    // button too, so the spare ones really test that the sheet stays at the first step.
    for (int i = 0; i < 6; ++i)
        sheet.backButton()->click();
    EXPECT_EQ(sheet.step(), Step::welcome);
    EXPECT_FALSE(visible(sheet.backButton()));
}

// No volumes, no folders and no home: the scope step has nothing to offer.
TEST_F(OnboardingTest, WithNothingToMeasureContinueStopsAtTheScopeStepAndSkipStillCloses) {
    OnboardingView& sheet = show();
    EXPECT_FALSE(sheet.choice());
    // Three presses reach the scope step, the fourth of five. The other two must not get past it
    // while there is no choice.
    for (int i = 0; i < 5; ++i)
        pressReturn();
    EXPECT_EQ(sheet.step(), Step::scope);
    EXPECT_FALSE(sheet.continueButton()->isEnabled());
    EXPECT_TRUE(sheet.options().empty());
    EXPECT_TRUE(sheet.skipButton()->isEnabled());
    sheet.skipButton()->click();
    EXPECT_FALSE(model->showOnboarding());
    // Skipping counts as completed, just as starting a scan does.
    EXPECT_EQ(model->defaults().boolean(AppModel::onboardingCompletedKey), true);
}

TEST_F(OnboardingTest, ALateSelectionFillsAnEmptyChoiceButNeverOverridesThePick) {
    OnboardingView& sheet = show();
    ASSERT_FALSE(sheet.choice());
    model->setVolumes({root, usb});
    // Nothing has been picked on the sheet yet, so the model's selection fills the empty choice.
    model->setSelection(ScanTarget::volume(usb));
    EXPECT_EQ(sheet.choice(), ScanTarget::volume(usb));

    ASSERT_EQ(sheet.options().size(), 2u);
    // A click is the user's own pick. The selection that follows names another target and must
    // leave it alone.
    sheet.options()[0]->click();
    EXPECT_EQ(sheet.choice(), ScanTarget::volume(root));
    model->setSelection(ScanTarget::folder(RawPath("/home/tester")));
    EXPECT_EQ(sheet.choice(), ScanTarget::volume(root));
}

TEST_F(OnboardingTest, TheOptionsAreTheVolumesThenTheFoldersAndAUsedFigureNeverGoesBelowZero) {
    // More free than total: 1,000 less 5,000 would be -4,000 bytes used, and the option must say 0
    // instead.
    Volume odd = disk("Odd", "/mnt/odd", 1'000, 5'000);
    model->setVolumes({root, odd});
    model->setFolderTargets({RawPath("/home/tester/Projects")});
    OnboardingView& sheet = show();
    ASSERT_EQ(sheet.options().size(), 3u);
    // 500 GB in total less 200 GB free gives the 300 GB shown.
    EXPECT_EQ(sheet.options()[0]->text(),
              QString::fromUtf8("Debian \u2014 ") +
                  QString::fromStdString(ByteFormatting::string(300'000'000'000, ByteUnitStyle::decimal)) +
                  " used");
    EXPECT_EQ(sheet.options()[1]->text(),
              QString::fromUtf8("Odd \u2014 ") +
                  QString::fromStdString(ByteFormatting::string(0, ByteUnitStyle::decimal)) + " used");
    EXPECT_EQ(sheet.options()[2]->text(), "/home/tester/Projects");
    EXPECT_TRUE(sheet.options()[0]->isChecked());
    // A change of units relabels the options of a sheet that is already open.
    model->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_TRUE(sheet.options()[0]->text().contains(
        QString::fromStdString(ByteFormatting::string(300'000'000'000, ByteUnitStyle::binary))));
    // A mount whose file system did not answer is offered without a used figure.
    Volume silent = disk("Share", "/mnt/share", 0, 0);
    // The sizes of 0 are not to be read as an empty disk: with isKnown false the text says that
    // the capacity is unknown.
    silent.capacity.isKnown = false;
    EXPECT_EQ(OnboardingView::volumeOption(silent, ByteUnitStyle::decimal),
              QString::fromUtf8("Share \u2014 capacity unknown"));
}

// Does not use the fixture class above, because that one takes the home away before its model is
// built.
TEST(Onboarding, TheHomeIsOfferedAfterTheVolumesOnceAndBecomesATargetWhenScanned) {
    TempTree tree;
    RawPath home(tree.makeDirectory("tester"));
    QString homeText = QString::fromStdString(home.displayString());
    SettingsFixture fixture;
    fixture.home = home;
    std::unique_ptr<AppModel> model = fixture.make();
    model->setVolumes({disk("Debian", "/", 500'000'000'000, 200'000'000'000)});
    model->setFolderTargets({RawPath("/srv/media")});
    model->setIndex(fixture.indexOpener->index);
    // The closed gate holds the scan at its estimate, so the model can be examined with the scan
    // requested but not finished.
    fixture.probes->estimateGate.close();
    model->setShowOnboarding(true);
    OnboardingView sheet(*model);
    sheet.show();
    // One volume, the home and one folder target. The home comes before the targets as long as it
    // is not one itself.
    ASSERT_EQ(sheet.options().size(), 3u);
    EXPECT_EQ(sheet.options()[1]->text(), homeText);
    EXPECT_EQ(sheet.options()[2]->text(), "/srv/media");

    // Already a target, it is listed once, in its place among the targets.
    model->setFolderTargets({RawPath("/srv/media"), home});
    ASSERT_EQ(sheet.options().size(), 3u);
    EXPECT_EQ(sheet.options()[1]->text(), "/srv/media");
    EXPECT_EQ(sheet.options()[2]->text(), homeText);

    // Without targets the home returns to its own place after the volume, so index 1 is the home.
    model->setFolderTargets({});
    ASSERT_EQ(sheet.options().size(), 2u);
    sheet.options()[1]->click();
    EXPECT_EQ(sheet.choice(), ScanTarget::folder(home));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&sheet, Qt::Key_Return);
    ASSERT_EQ(sheet.step(), Step::ready);
    // The name is the last part of the path, followed by the whole path in brackets.
    EXPECT_EQ(sheet.scopeRow()->value(), QStringLiteral("tester (") + homeText + QStringLiteral(")"));
    QTest::keyClick(&sheet, Qt::Key_Return);
    // An arrival at the gate shows that the scan was really requested. By then the home has become
    // a folder target, which it was not while merely offered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.probes->estimateGate.arrived() == 1; }, 10'000));
    EXPECT_EQ(model->folderTargets(), std::vector<RawPath>{home});
    EXPECT_EQ(model->selection(), ScanTarget::folder(home));
    // Lets the held estimate go on before the model and the fixture are destroyed.
    fixture.probes->estimateGate.open();
}

TEST_F(OnboardingTest, TheScopeOfAFolderIsItsNameAndItsWholePath) {
    EXPECT_EQ(OnboardingView::scopeText(ScanTarget::folder(RawPath("/home/tester/My Photos"))),
              "My Photos (/home/tester/My Photos)");
    // A byte that is not valid text is written out as a backslash, an x and two hex digits, in the
    // name and in the path alike, so the folder can still be told apart.
    EXPECT_EQ(OnboardingView::scopeText(ScanTarget::folder(RawPath("/srv/caf\xFF"))),
              "caf\\xFF (/srv/caf\\xFF)");
    EXPECT_EQ(OnboardingView::scopeText(ScanTarget::volume(usb)), "USB (/media/usb)");
}

TEST_F(OnboardingTest, ACancelledChooserLeavesTheModelsSelectionAsTheChoice) {
    model->setVolumes({root, usb});
    model->setSelection(ScanTarget::volume(usb));
    OnboardingView& sheet = show();
    // The pick is made to differ from the model's selection. Otherwise the choice after the cancel
    // would not show which of the two it came from.
    sheet.options()[0]->click();
    ASSERT_EQ(sheet.choice(), ScanTarget::volume(root));
    fixture.panels->chooseCall.answer = std::nullopt;
    sheet.chooseFolderButton()->click();
    // Opening the chooser gives up the earlier pick: after a cancel the choice is the model's
    // selection, USB, and not the Debian disk clicked before.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.choice() == ScanTarget::volume(usb); }, 10'000));
    EXPECT_EQ(fixture.panels->chooseCall.calls, 1);
}

TEST_F(OnboardingTest, ChoosingAFolderMakesItTheChoice) {
    model->setVolumes({root});
    OnboardingView& sheet = show();
    TempTree tree;
    std::string folder = tree.makeDirectory("Projects");
    fixture.panels->chooseCall.answer = QStringList{QString::fromStdString(folder)};
    sheet.chooseFolderButton()->click();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sheet.choice() == ScanTarget::folder(RawPath(folder)); }, 10'000));
    // The chosen folder is listed after the one volume, and its option is the checked one.
    ASSERT_EQ(sheet.options().size(), 2u);
    EXPECT_TRUE(sheet.options()[1]->isChecked());
}

TEST_F(OnboardingTest, SkipOnTheLastStepRecordsCompletionAndStartsNoScan) {
    model->setVolumes({root});
    // The index is set as in the Start Scan test, so both tests start from the same conditions and
    // differ in the button used.
    model->setIndex(fixture.indexOpener->index);
    OnboardingView& sheet = show();
    for (int i = 0; i < 4; ++i)
        pressReturn();
    ASSERT_EQ(sheet.step(), Step::ready);
    sheet.skipButton()->click();
    EXPECT_FALSE(model->showOnboarding());
    EXPECT_EQ(model->defaults().boolean(AppModel::onboardingCompletedKey), true);
    // The sheet had a choice, but a choice becomes the model's selection when a scan starts, not
    // when the sheet is skipped.
    EXPECT_FALSE(model->selection());
    // Something that must not happen cannot be waited for. The pause gives a scan started by
    // mistake time to reach the probes.
    QTest::qWait(50);
    EXPECT_EQ(fixture.probes->estimatedRoots().size(), 0u);
    EXPECT_EQ(model->activity(), AppModel::Activity::idle);
}

TEST_F(OnboardingTest, StartScanRecordsCompletionClosesSelectsOnTheOverviewThenRequestsTheScan) {
    model->setVolumes({root, usb});
    model->setIndex(fixture.indexOpener->index);
    // Starts on another page, so that arriving on the overview is a visible change.
    model->setPage(Page::explorer);
    fixture.probes->estimateGate.close();
    OnboardingView& sheet = show();
    sheet.options()[1]->click();
    for (int i = 0; i < 4; ++i)
        pressReturn();
    ASSERT_EQ(sheet.step(), Step::ready);
    EXPECT_EQ(sheet.scopeRow()->value(), "USB (/media/usb)");

    // Records the signals in the order they come. The completion key is read inside the handler,
    // so the text shows whether it was already stored at the moment the sheet closed.
    std::vector<std::string> events;
    QObject::connect(model.get(), &AppModel::showOnboardingChanged, [&] {
        events.push_back(
            std::string("closed, completed=") +
            (model->defaults().boolean(AppModel::onboardingCompletedKey) == true ? "true" : "false"));
    });
    QObject::connect(model.get(), &AppModel::selectionChanged, [&] { events.push_back("selected"); });
    pressReturn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.probes->estimateGate.arrived() == 1; }, 10'000));
    // Further signals may follow; the order of the first two is what counts. Asserted because both
    // are read by index.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "closed, completed=true");
    EXPECT_EQ(events[1], "selected");
    EXPECT_EQ(model->selection(), ScanTarget::volume(usb));
    EXPECT_EQ(model->page(), Page::overview);
    fixture.probes->estimateGate.open();
}

TEST_F(OnboardingTest, StartScanIsDisabledWithoutAChoiceAndReturnDoesNothingThen) {
    model->setVolumes({root});
    OnboardingView& sheet = show();
    for (int i = 0; i < 4; ++i)
        pressReturn();
    ASSERT_EQ(sheet.step(), Step::ready);
    // Empties the list after a choice was made. The choice then goes by way of the chooser: a
    // cancel falls back to the model's selection, and there is none.
    model->setVolumes({});
    // A folder chosen and then cancelled leaves no selection: the choice follows it.
    fixture.panels->chooseCall.answer = std::nullopt;
    sheet.backButton()->click();
    sheet.chooseFolderButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.choice(); }, 10'000));
    EXPECT_FALSE(sheet.continueButton()->isEnabled());
    // Return acts as Continue, which is disabled, so the sheet has to stay on the scope step.
    pressReturn();
    EXPECT_EQ(sheet.step(), Step::scope);
    EXPECT_TRUE(model->showOnboarding());
    // Called directly because the button is not offered on this step: the method itself must
    // refuse to start without a choice.
    sheet.startScan();
    EXPECT_TRUE(model->showOnboarding());
    // Checks that the key is absent, not just false: a refused start writes nothing.
    EXPECT_FALSE(model->defaults().contains(AppModel::onboardingCompletedKey));
}

TEST_F(OnboardingTest, ThePrivacyAndAccessStepsShowTheIndexAndTheAccessStatus) {
    // Set before the sheet is shown, since its first check of access happens then.
    fixture.probes->setAccess(AppModel::FullDiskAccessStatus::denied);
    OnboardingView& sheet = show();
    EXPECT_FALSE(visible(sheet.indexLocation()));
    EXPECT_FALSE(findText<QLabel>(sheet, "Files stored in iCloud are never downloaded by a scan."));
    // The index arrives while the sheet is open, and the location appears without the step being
    // built again.
    model->setIndex(fixture.indexOpener->index);
    EXPECT_TRUE(visible(sheet.indexLocation()));
    EXPECT_EQ(sheet.indexLocation()->text(), "Index location: /fake/Index/index.sqlite");

    // The sheet checks access as it appears.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return model->fullDiskAccess() == AppModel::FullDiskAccessStatus::denied; }, 10'000));
    EXPECT_EQ(sheet.accessStatus()->text(),
              QString::fromUtf8("Not granted \u2014 protected folders will be listed as "
                                "not readable"));
    // When access is denied, the access step and the last step's summary use the same words. For
    // the unknown status below, the summary has a shorter text of its own.
    EXPECT_EQ(sheet.accessRow()->value(), sheet.accessStatus()->text());
    EXPECT_TRUE(findText<QLabel>(sheet,
                                 "Linux keeps folders private by owner and permissions. Brevanto skips those "
                                 "it may not read and lists each one, so totals are clearly marked as lower "
                                 "bounds."));
    EXPECT_FALSE(findText<QPushButton>(sheet, "Open Privacy & Security"));
    // Linux has no such permission: nothing to check again, and the step says what
    // limits a scan instead.
    EXPECT_EQ(sheet.checkAgainButton(), nullptr);
    EXPECT_FALSE(findText<QPushButton>(sheet, "Check Again"));
    EXPECT_TRUE(findText<QLabel>(sheet, "Folder permissions"));
    EXPECT_FALSE(findText<QLabel>(sheet, "Full Disk Access (optional)"));
    fixture.probes->setAccess(AppModel::FullDiskAccessStatus::unknown);
    // The sheet is already showing, so the new status has to be asked for; the labels then follow
    // the model.
    model->refreshPermissions();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return sheet.accessStatus()->text() ==
                   "Folders this account cannot read are left out and listed after each scan.";
        },
        10'000));
    EXPECT_EQ(sheet.accessRow()->value(), "Left out and listed after each scan");
    EXPECT_EQ(sheet.accessRow()->label(), "Unreadable folders");
}

TEST_F(OnboardingTest, EscDoesNotCloseTheSheet) {
    model->setShowOnboarding(true);
    QWidget window;
    window.show();
    // The view is put into a sheet dialog because Esc would act on the dialog around it, which the
    // view alone could not show.
    SheetDialog sheet(
        &window, [] { return false; }, [] {});
    auto* layout = new QVBoxLayout(&sheet);
    // Adding the view to the layout makes it a child of the sheet, which deletes it. The sheet is
    // declared after the window, its parent, so it is destroyed first and not deleted twice.
    auto* onboarding = new OnboardingView(*model);
    layout->addWidget(onboarding);
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Escape);
    // Esc is also sent to a button inside, because a key that a child does not handle travels up
    // to its parents.
    QTest::keyClick(onboarding->continueButton(), Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(model->showOnboarding());
    // Return on a focused button of the sheet still is Continue, not that button.
    QTest::keyClick(onboarding->skipButton(), Qt::Key_Return);
    EXPECT_TRUE(model->showOnboarding());
    // One step past the welcome, and the sheet is still open: the key moved on instead of pressing
    // Skip, which had received it.
    EXPECT_EQ(onboarding->step(), Step::privacy);
}

} // namespace
} // namespace brevanto::test
