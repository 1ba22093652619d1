// The Activity tab over a tracking model that keeps what it is given, with fake or real
// login items and a fake notification service.

#include "Design/StatRow.h"
#include "Design/WrappedText.h"
#include "Settings/ActivitySettings.h"
#include "Settings/XdgAutostart.h"
#include "SettingsFixture.h"
#include "TestSupport/TempTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

using LoginStatus = TrackingModelInterface::LaunchAtLoginStatus;

// The model and the view are built by make(), not during construction, so a test or a derived
// fixture can still change the fakes in the fixture first. Members are destroyed in reverse order:
// the view goes before the model it refers to, and the model before the fixture that supplied its
// fakes. Keep that order when adding members.
struct ActivityTest : ::testing::Test {
    SettingsFixture fixture;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ActivitySettings> view;
    // Read through a lambda each time the view asks, so a test may change it after the view exists
    // and see the new value used.
    bool trayAvailable = true;

    // Keeps a model that is already set, so a test can prepare one itself, but replaces the view
    // on each call. A reference returned by an earlier call is then no longer valid.
    ActivitySettings& make() {
        if (!model)
            model = fixture.make();
        view = std::make_unique<ActivitySettings>(
            *model, SettingsServices{.panels = fixture.panels,
                                     .trayAvailable = [this] { return trayAvailable; },
                                     .cleanupSettings = {}});
        return *view;
    }
    // Dereferences the model, so make() has to run first.
    TrackingModelInterface& tracking() const { return model->tracking(); }
    /// Shown when its widget and the view's other parents are.
    static bool shown(QWidget* widget) { return !widget->isHidden(); }
};

// The interval and the alerts are set before tracking is turned off, so the disabled controls have
// chosen values to keep. The changes go to the model after the view exists, which also checks that
// the controls follow the model.
TEST_F(ActivityTest, WithTrackingOffTheIntervalAndLowSpaceAreDisabledAndKeepTheirValues) {
    make();
    tracking().setInterval(TrackingModelInterface::Interval::twelveHours);
    tracking().setLowSpaceAlerts(true);
    tracking().setEnabled(false);
    ActivitySettings& activity = *view;
    EXPECT_EQ(activity.tracking()->objectName(), "settings.tracking");
    EXPECT_EQ(activity.tracking()->text(), "Track changes in the background");
    EXPECT_FALSE(activity.tracking()->isChecked());
    EXPECT_FALSE(activity.interval()->isEnabled());
    EXPECT_EQ(activity.interval()->currentText(), "Every 12 hours");
    EXPECT_FALSE(activity.lowSpaceAlerts()->isEnabled());
    EXPECT_TRUE(activity.lowSpaceAlerts()->isChecked());
    // The folder list stays editable while tracking is off; the off state reaches just the
    // interval and the alerts.
    EXPECT_TRUE(activity.addFolder()->isEnabled());
    // A second folder is needed here: with a single one its Remove button would be disabled for a
    // different reason, that the last folder must stay.
    tracking().addFolder(RawPath("/home/tester/Projects"));
    for (QPushButton* remove : activity.removeButtons())
        EXPECT_TRUE(remove->isEnabled());

    activity.tracking()->click();
    EXPECT_TRUE(tracking().isEnabled());
    EXPECT_TRUE(activity.interval()->isEnabled());
    EXPECT_TRUE(activity.lowSpaceAlerts()->isEnabled());
    QStringList options;
    for (int i = 0; i < activity.interval()->count(); ++i)
        options << activity.interval()->itemText(i);
    EXPECT_EQ(options, (QStringList{"Every 6 hours", "Every 12 hours", "Daily"}));
    // QComboBox emits activated for a user's pick and not for setCurrentIndex, so the signal is
    // sent by hand to stand for the pick. Index 0 is "Every 6 hours" in the list checked above,
    // hence sixHours.
    emit activity.interval()->activated(0);
    EXPECT_EQ(tracking().interval(), TrackingModelInterface::Interval::sixHours);
}

// Starts from the single folder of the fixture. Removing the first of two leaves Projects alone,
// and its button must then turn disabled in its place: the rule follows the number of folders, not
// a particular folder.
TEST_F(ActivityTest, TheLastFolderCannotBeRemovedAndAFolderIsTrackedOnce) {
    make();
    ASSERT_EQ(tracking().folders(), (std::vector<RawPath>{RawPath("/home/tester")}));
    ASSERT_EQ(view->removeButtons().size(), 1u);
    EXPECT_FALSE(view->removeButtons()[0]->isEnabled());

    tracking().addFolder(RawPath("/home/tester/Projects"));
    // The same path again must change nothing: one folder at the start, plus one, plus none gives
    // the two buttons expected below.
    tracking().addFolder(RawPath("/home/tester/Projects"));
    flushDeletes();
    // The buttons are fetched anew after each change, and their number is asserted first because
    // the next line indexes the list.
    ASSERT_EQ(view->removeButtons().size(), 2u);
    EXPECT_TRUE(view->removeButtons()[0]->isEnabled());
    view->removeButtons()[0]->click();
    flushDeletes();
    EXPECT_EQ(tracking().folders(), (std::vector<RawPath>{RawPath("/home/tester/Projects")}));
    ASSERT_EQ(view->removeButtons().size(), 1u);
    EXPECT_FALSE(view->removeButtons()[0]->isEnabled());
}

// The cases share one view and one model, so their order counts. The refusals come first, while
// the folder must still be absent; the first good pick must then hide the refusal left by the
// missing path, and the second must not add the folder again.
TEST_F(ActivityTest, AddFolderTracksAChosenFolderAndRefusesAnythingElse) {
    TempTree tree;
    // The escapes are the UTF-8 bytes of an accented letter, so the name has both a space and
    // non-ASCII text and must come back from QString with the same bytes.
    std::string folder = tree.makeDirectory("Photos \xC3\xA9t\xC3\xA9");
    std::string file = tree.writeFile("notes.txt", "x");
    // The link leads to a folder that would be accepted under its own path, so its refusal shows
    // that the link itself is judged, not what it points to.
    std::string link = tree.makeSymlink("link", folder);
    make();
    struct Case {
        // Without a value the chooser was cancelled: nothing is tracked and nothing is refused
        // either.
        std::optional<QStringList> chosen;
        bool tracked;
        bool refused;
    };
    const Case cases[] = {
        {std::nullopt, false, false},
        {QStringList{QString::fromStdString(file)}, false, true},
        {QStringList{QString::fromStdString(link)}, false, true},
        {QStringList{QString::fromStdString(tree.path("missing"))}, false, true},
        {QStringList{QString::fromStdString(folder)}, true, false},
        {QStringList{QString::fromStdString(folder)}, true, false},
    };
    for (const Case& c : cases) {
        fixture.panels->chooseCall.answer = c.chosen;
        view->addFolder()->click();
        // The event loop gets a turn, so that work queued by the click is done before the results
        // are read.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        auto folders = tracking().folders();
        // An exact count rather than a search, so that a folder tracked twice fails too.
        EXPECT_EQ(std::count(folders.begin(), folders.end(), RawPath(folder)), c.tracked ? 1 : 0);
        EXPECT_EQ(shown(view->folderRefusal()), c.refused);
    }
    ASSERT_FALSE(fixture.panels->requests.empty());
    EXPECT_EQ(fixture.panels->requests[0].prompt, "Track");
    EXPECT_TRUE(fixture.panels->requests[0].chooseFolders);
    EXPECT_FALSE(fixture.panels->requests[0].chooseFiles);
    EXPECT_FALSE(fixture.panels->requests[0].multiple);
    EXPECT_EQ(view->addFolder()->text(), QString::fromUtf8("Add Folder\u2026"));
}

TEST_F(ActivityTest, ANameTheChooserCannotSpellIsRefusedNeverTrackedAsAnother) {
    // Text cannot hold every byte of a name: what comes back encodes to other bytes,
    // which name nothing here.
    TempTree tree;
    // The byte FF never occurs in valid UTF-8. Decoding as UTF-8 turns it into the replacement
    // character, which encodes back as the three bytes EF BF BD, so the path that returns is not
    // the one on disk.
    std::string folder = tree.makeDirectory("caf\xFF");
    auto chosen = ActivitySettings::chosenFolder(QFile::decodeName(QByteArray::fromStdString(folder)));
    ASSERT_FALSE(chosen);
    // The message is compared by its ending, since its start holds the name in its altered
    // spelling.
    EXPECT_TRUE(
        chosen.error().endsWith(QString::fromUtf8("\u201D is not a folder, so it cannot be tracked.")));
    // The counterpart: a valid UTF-8 name passes through text unchanged, and the result is the
    // same path.
    std::string named = tree.makeDirectory("caf\xC3\xA9");
    EXPECT_EQ(ActivitySettings::chosenFolder(QString::fromStdString(named)), RawPath(named));
}

TEST_F(ActivityTest, TheHistoryRowsAndTheLocationOnceTheStoreIsOpen) {
    make();
    // Finds a row by its label. An unknown label gives an empty string, which fails the comparison
    // with the expected text instead of crashing.
    auto statValue = [&](const QString& label) {
        for (StatRow* row : view->findChildren<StatRow*>())
            if (row->label() == label)
                return row->value();
        return QString();
    };
    EXPECT_EQ(statValue("Shown"), "Up to 1 year");
    EXPECT_EQ(statValue("Kept"), "Up to 1 year, on this computer only");
    EXPECT_FALSE(shown(view->locationRow()));
    // Clearing is confirmed even before the model has opened its store. The fake store already
    // exists in the opener, so its count of 0 below shows that the confirmed click did not reach
    // it.
    view->clearHistory()->click();
    ASSERT_TRUE(view->confirmation());
    EXPECT_EQ(view->confirmation()->text(), "Clear all scan comparisons and free-space samples?");
    EXPECT_EQ(
        view->confirmation()->informativeText(),
        QString::fromUtf8("This only removes Brevanto\u2019s own records. Files and cleanup receipts are not "
                          "affected."));
    view->confirmation()->destructiveButton()->click();
    flushDeletes();
    EXPECT_FALSE(view->confirmation());
    EXPECT_EQ(fixture.historyOpener->store->clearCall.calls, 0) << "without a store, nothing is cleared";

    // From here the model has a store: the location row appears, and the same two clicks must now
    // clear it once.
    ASSERT_TRUE(settle(model->history().open(std::nullopt)));
    EXPECT_TRUE(shown(view->locationRow()));
    EXPECT_EQ(view->location()->text(), "/fake/History/history.sqlite");
    view->clearHistory()->click();
    view->confirmation()->destructiveButton()->click();
    // The clear may finish after the click returns, so its call is waited for, up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.historyOpener->store->clearCall.calls == 1; }, 10'000));
}

// The caption needs two things at once: alerts on, and an answer that notifications cannot be
// shown. The test goes through alerts off, on without an answer, on with no, off again, and on
// with yes; just the third shows it.
TEST_F(ActivityTest, TheNotificationCaptionShowsOnlyWhenAlertsAreOnAndNotificationsCannotBeShown) {
    make();
    tracking().setEnabled(true);
    EXPECT_FALSE(shown(view->notificationCaption()));
    // Holds the answer back after the question is asked, which makes the time between the two
    // visible. The answer set below is the one that release() delivers.
    fixture.notifications->allowedCall.holds = true;
    view->lowSpaceAlerts()->click();
    EXPECT_TRUE(tracking().lowSpaceAlerts());
    EXPECT_EQ(fixture.notifications->allowedCall.calls, 1);
    EXPECT_FALSE(shown(view->notificationCaption())) << "no answer yet";

    fixture.notifications->allowedCall.answer = false;
    fixture.notifications->allowedCall.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tracking().notificationsAllowed() == false; }, 10'000));
    EXPECT_TRUE(shown(view->notificationCaption()));
    EXPECT_EQ(view->notificationCaption()->text(), "No notification service is running on this desktop.");
    view->lowSpaceAlerts()->click();
    EXPECT_FALSE(shown(view->notificationCaption()));

    // Turning alerts on once more has to ask again: the model still has the earlier no, and a
    // fresh answer is what can change it to yes.
    fixture.notifications->allowedCall.holds = false;
    fixture.notifications->allowedCall.answer = true;
    view->lowSpaceAlerts()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tracking().notificationsAllowed() == true; }, 10'000));
    EXPECT_FALSE(shown(view->notificationCaption()));
}

TEST_F(ActivityTest, TheTrayToggleSaysWhenTheDesktopHasNoTray) {
    trayAvailable = false;
    make();
    EXPECT_EQ(view->showInTray()->text(), "Show Brevanto in the system tray");
    EXPECT_TRUE(shown(view->noTrayCaption()));
    EXPECT_EQ(view->noTrayCaption()->text(), "This desktop has no system tray.");
    // The setting can be turned on without a tray; the caption informs and does not block.
    view->showInTray()->click();
    EXPECT_TRUE(tracking().showMenuBarExtra());
    trayAvailable = true;
    // The flag alone changes nothing in the view. Showing the view makes it look at the tray
    // again, and the caption goes.
    view->show();
    EXPECT_FALSE(shown(view->noTrayCaption()));
}

TEST_F(ActivityTest, OpenAtLoginFollowsTheStatusReadBack) {
    struct Case {
        LoginStatus status;
        // Whether the box is checked. An entry that awaits approval counts as on, with the caption
        // saying what is still needed.
        bool on;
        bool approval;
    };
    const Case cases[] = {{LoginStatus::notRegistered, false, false},
                          {LoginStatus::enabled, true, false},
                          {LoginStatus::requiresApproval, true, true},
                          {LoginStatus::notFound, false, false}};
    for (const Case& c : cases) {
        fixture.loginItem->current = c.status;
        // Set before make(), which keeps an existing model, so each case starts with a model that
        // reads the status just put in the fake.
        model = fixture.make();
        make();
        EXPECT_EQ(view->openAtLogin()->isChecked(), c.on);
        EXPECT_EQ(shown(view->approvalCaption()), c.approval);
        EXPECT_FALSE(shown(view->loginProblem()));
        // The view goes first because it refers to the model. Leaving both empty also lets the
        // next round, and the make() after the loop, start fresh.
        view.reset();
        model.reset();
    }
    EXPECT_EQ(QString::fromUtf8("Approve Brevanto in System Settings \u203A General \u203A Login Items."),
              [&] {
                  make();
                  return view->approvalCaption()->text();
              }());
}

// The box shows the status read back, not the click: after the refusal it is off again, so the
// second click asks for on once more and this time succeeds.
TEST_F(ActivityTest, ARefusedChangeShowsItsReasonInRedUntilAChangeSucceeds) {
    make();
    fixture.loginItem->refusal = "Permission denied";
    view->openAtLogin()->click();
    EXPECT_EQ(fixture.loginItem->asked, (std::vector<bool>{true}));
    EXPECT_FALSE(view->openAtLogin()->isChecked());
    EXPECT_TRUE(shown(view->loginProblem()));
    EXPECT_EQ(view->loginProblem()->text(), "Could not change the autostart entry: Permission denied");
    fixture.loginItem->refusal.reset();
    view->openAtLogin()->click();
    EXPECT_TRUE(view->openAtLogin()->isChecked());
    EXPECT_FALSE(shown(view->loginProblem()));
}

// The same tab over the real autostart item, kept inside a temporary tree. The tree is declared
// first because the program path and the item are built from it.
struct AutostartActivityTest : ActivityTest {
    TempTree tree;
    RawPath program{tree.path("bin/brevanto")};
    std::shared_ptr<XdgAutostart> item =
        std::make_shared<XdgAutostart>(RawPath(tree.path("config")), program);

    // Has to come before make(), since the model takes its login item from the fixture when it is
    // built.
    AutostartActivityTest() { fixture.useLoginItem(item); }
};

TEST_F(AutostartActivityTest, TheToggleWritesAndRemovesTheRealEntry) {
    make();
    EXPECT_FALSE(view->openAtLogin()->isChecked());
    view->openAtLogin()->click();
    EXPECT_TRUE(view->openAtLogin()->isChecked());
    EXPECT_EQ(tracking().launchAtLoginStatus(), LoginStatus::enabled);
    // Looks at the disk directly, so the toggle is not judged by its own report alone. access()
    // returns 0 when the file exists; after the second click it must fail, as turning off removes
    // the entry.
    EXPECT_EQ(::access(tree.path("config/autostart/brevanto.desktop").c_str(), F_OK), 0);
    view->openAtLogin()->click();
    EXPECT_FALSE(view->openAtLogin()->isChecked());
    EXPECT_NE(::access(tree.path("config/autostart/brevanto.desktop").c_str(), F_OK), 0);
}

TEST_F(AutostartActivityTest, AnAutostartThatIsAFileGivesTheRedCaptionAndTheToggleStaysOff) {
    // A plain file stands where the autostart directory belongs. A path below it fails with
    // ENOTDIR, whose system text is the "Not a directory" looked for in the caption.
    tree.writeFile("config/autostart", "a file");
    make();
    view->openAtLogin()->click();
    EXPECT_FALSE(view->openAtLogin()->isChecked());
    EXPECT_TRUE(shown(view->loginProblem()));
    EXPECT_TRUE(view->loginProblem()->text().startsWith("Could not change the autostart entry: "));
    EXPECT_TRUE(view->loginProblem()->text().contains("Not a directory"))
        << view->loginProblem()->text().toStdString();
}

} // namespace
} // namespace brevanto::test
