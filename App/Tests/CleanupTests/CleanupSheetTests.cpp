// The cleanup sheet as a person uses it, offscreen over the real cleanup model: what the
// review shows and lets them do, the job's progress and stop, the finished job's
// buttons, Return and Escape, and a plan of many items as one list.

#include "Design/Banner.h"
#include "Design/StyledButton.h"
#include "HeldJob.h"
#include "SheetFixture.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace brevanto::test {
namespace {

using Stage = CleanupModelInterface::Stage;
using RowKind = ReviewListModel::RowKind;

/// Puts the sheet in a window-modal dialog as the main window does, so that keys
/// reach it as they would.
struct InDialog {
    QDialog dialog;
    // The layout makes the sheet a child of the dialog for as long as this object lives. The list
    // gets the focus after show(), so a key starts there and, if the list ignores it, goes up to
    // the sheet and the dialog.
    explicit InDialog(CleanupSheet& sheet) {
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&sheet);
        dialog.show();
        sheet.reviewList()->setFocus();
    }
    // Runs before the dialog member is destroyed, which would delete its children and with them a
    // sheet the fixture still owns. Declare an InDialog after its SheetFixture, so that it goes
    // first.
    ~InDialog() {
        // The sheet is the fixture's, not the dialog's.
        if (auto* layout = dialog.layout(); layout && layout->count() > 0)
            if (QWidget* sheet = layout->itemAt(0)->widget()) {
                // Taking the sheet out of the layout leaves the dialog as its parent; clearing the
                // parent is what hands it back.
                layout->removeWidget(sheet);
                sheet->setParent(nullptr);
            }
    }
};

TEST(CleanupSheet, ANothingToMovePlanCannotBeConfirmed) {
    SheetFixture world;
    CleanupSheet& sheet = world.makeSheet();
    world.reviewed({});
    EXPECT_EQ(sheet.title()->text(), QStringLiteral("Move 0 items to the Trash"));
    // An empty plan has one placeholder row and no headers.
    EXPECT_EQ(SheetFixture::rowTexts(*sheet.reviewList()),
              std::vector<QString>{QStringLiteral("Nothing to move.")});
    EXPECT_EQ(sheet.selectionSummary()->text(), QStringLiteral("0 of 0 selected \u00B7 0 bytes"));
    EXPECT_EQ(sheet.moveButton()->text(), QStringLiteral("Move 0 Items to Trash"));
    // Disabled but still shown. Hiding the button is kept for safe mode, where the settings button
    // takes its place.
    EXPECT_FALSE(sheet.moveButton()->isEnabled());
    EXPECT_TRUE(sheet.moveButton()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.openSettingsButton()->isVisibleTo(&sheet));
    EXPECT_EQ(SheetFixture::texts(sheet.headerLines()),
              (QStringList{
                  "Selected items are moved to the Trash, not deleted. Their space is freed when the Trash "
                  "is emptied.",
                  "Items in use by an app may make it misbehave; quit apps that use them first."}));
}

TEST(CleanupSheet, TheReviewListsThePlannedItemsAndTogglesThemOneByOne) {
    SheetFixture world;
    CleanupSheet& sheet = world.makeSheet();
    const std::string a = world.file("work/a.txt", std::string(5000, 'a'));
    const std::string b = world.file("work/b.txt", std::string(3000, 'b'));
    // A folder the planner refuses, so the list gets its second part as well.
    const std::string refused = world.homePath(".ssh");
    world.tree.makeDirectory("home/.ssh");
    world.reviewed({a, b, refused});
    ReviewList& list = *sheet.reviewList();
    ReviewListModel& rows = list.rows();
    // Two headers, two items and one refused path. The header in row 0 shifts everything by one:
    // row 1 is item 0 and row 2 is item 1.
    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(SheetFixture::rowTexts(list), (std::vector<QString>{"Will be moved to the Trash", "a.txt",
                                                                  "b.txt", "Will not be moved", ".ssh"}));
    EXPECT_EQ(rows.kind(3), RowKind::blockedHeader);
    const ItemLabel first = rows.label(1);
    EXPECT_EQ(first.pathText(), QString::fromStdString(a));
    EXPECT_EQ(rows.index(1).data(Qt::ToolTipRole).toString(), QString::fromStdString(a));
    ASSERT_EQ(first.details().size(), 2u);
    EXPECT_EQ(first.details()[1].text, QStringLiteral("Review"));
    EXPECT_EQ(rows.label(4).details().size(), 1u) << "the planner's reason";
    EXPECT_EQ(rows.label(4).shownSymbol(), "folder") << "a refused folder is drawn as one";
    EXPECT_EQ(first.shownSymbol(), "doc");
    // An invalid QVariant, unlike Unchecked, makes the view draw no box at all.
    EXPECT_EQ(rows.index(4).data(Qt::CheckStateRole), QVariant()) << "refused rows have no check box";
    EXPECT_EQ(sheet.moveButton()->text(), QStringLiteral("Move 2 Items to Trash"));

    // A click on the row, as on a check box's label, leaves it out; Space takes it back.
    list.show();
    QTest::qWait(0);
    // Aimed at the middle of the row and not at its box, to show that the whole row toggles.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows.index(1)).center());
    EXPECT_EQ(world.model->session()->excluded, std::set<std::int64_t>{0});
    EXPECT_EQ(rows.index(1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(sheet.moveButton()->text(), QStringLiteral("Move 1 Item to Trash"));
    EXPECT_TRUE(sheet.moveButton()->isEnabled());
    list.setCurrentIndex(rows.index(2));
    // This click leaves out item 1 as well, so nothing is selected any more and the button goes
    // off.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.checkBoxRect(2).center());
    EXPECT_FALSE(sheet.moveButton()->isEnabled()) << "every box cleared";
    EXPECT_EQ(sheet.moveButton()->text(), QStringLiteral("Move 0 Items to Trash"));
    // Space acts on the current row, so row 1 is made current first; item 0 comes back and item 1
    // stays out.
    list.setCurrentIndex(rows.index(1));
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(world.model->session()->excluded, std::set<std::int64_t>{1});
    // The header and a refused row change nothing.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows.index(4)).center());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows.index(0)).center());
    EXPECT_EQ(world.model->session()->excluded, std::set<std::int64_t>{1});
    // The size is taken from the plan instead of being written as 5000, so the check holds for
    // whatever was measured and tests the sum and its format.
    EXPECT_EQ(sheet.selectionSummary()->text(),
              QStringLiteral("1 of 2 selected \u00B7 ") +
                  QString::fromStdString(ByteFormatting::string(
                      *world.model->session()->plan.items[0].measuredBytes, ByteUnitStyle::decimal)));
}

TEST(CleanupSheet, InSafeModeTheFooterOffersTheSettingsAndReturnDoesNothing) {
    SheetFixture world;
    CleanupSheet& sheet = world.makeSheet(true);
    world.reviewed({world.file("work/a.txt")});
    // Return and Escape are pressed below, so the sheet has to sit in a dialog that has the focus.
    InDialog shown(sheet);
    ASSERT_NE(sheet.safeModeBanner(), nullptr);
    EXPECT_EQ(sheet.safeModeBanner()->kind(), Banner::Kind::info);
    EXPECT_EQ(
        sheet.safeModeBanner()->textView()->text(),
        QStringLiteral(
            "Safe mode is on: nothing can be moved. Turn on \u201CAllow moving items to the Trash\u201D "
            "in Settings \u203A Cleanup."));
    EXPECT_TRUE(sheet.cancelButton()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.openSettingsButton()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.moveButton()->isVisibleTo(&sheet));

    world.press(Qt::Key_Return);
    // There is no event to wait for when nothing should happen, so a job started by mistake gets a
    // moment to show itself.
    QTest::qWait(50);
    EXPECT_TRUE(world.model->session()->stage.is(Stage::reviewing)) << "Return does nothing";
    EXPECT_EQ(world.settingsOpened, 0);

    // Starts from another tab, so that ending on the Cleanup tab proves the button chose it.
    world.app->setSettingsTab(SettingsTab::general);
    sheet.openSettingsButton()->click();
    EXPECT_EQ(world.settingsOpened, 1);
    EXPECT_EQ(world.app->settingsTab(), SettingsTab::cleanup);
    EXPECT_TRUE(world.model->session()) << "the review stays";

    // Allowed meanwhile: the banner goes and the move button comes.
    world.model->setEnabled(true);
    // The accessor gives null once the banner is gone, so a caller must not keep the pointer
    // across a change of the switch.
    EXPECT_EQ(sheet.safeModeBanner(), nullptr);
    EXPECT_TRUE(sheet.moveButton()->isVisibleTo(&sheet));
    // Back to safe mode, so Escape is tried in the state this test is about.
    world.model->setEnabled(false);

    // Escape is "Cancel".
    world.press(Qt::Key_Escape);
    EXPECT_FALSE(world.model->session());
}

TEST(CleanupSheet, AConfirmationRefusedBySafeModeComesBackWithItsError) {
    SheetFixture world;
    CleanupSheet& sheet = world.makeSheet();
    world.reviewed({world.file("work/a.txt")});
    // Turned off in Settings after the review opened: the job is refused before it starts.
    world.model->setEnabled(false);
    // Called on the model directly, since the sheet hides its move button in safe mode.
    world.model->confirm();
    // The refusal comes back some time after confirm() returns, so the error is awaited.
    ASSERT_TRUE(eventually([&] { return world.model->session()->error.has_value(); }));
    EXPECT_TRUE(world.model->session()->stage.is(Stage::reviewing));
    ASSERT_NE(sheet.errorBanner(), nullptr);
    EXPECT_EQ(sheet.errorBanner()->kind(), Banner::Kind::error);
    EXPECT_EQ(sheet.errorBanner()->textView()->text(), *world.model->session()->error);
    // Both banners stand together: the error tells what happened, the safe mode one how things are
    // now.
    EXPECT_NE(sheet.safeModeBanner(), nullptr);
    EXPECT_EQ(sheet.body(), sheet.reviewList());
    EXPECT_TRUE(sheet.cancelButton()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.openSettingsButton()->isVisibleTo(&sheet));
    EXPECT_FALSE(world.finished.size()) << "no job was handed on";
}

TEST(CleanupSheet, ReturnMovesTheItemsAndTheJobsProgressCountsThemUpToTheTotal) {
    SheetFixture world;
    HeldJob held;
    // The runner goes into the seams before makeSheet(), and hold() comes before the confirmation;
    // otherwise the job could finish before the running stage is looked at.
    world.seams.runJob = held.runner();
    held.hold();
    CleanupSheet& sheet = world.makeSheet();
    std::vector<std::string> files;
    for (const char* name : {"1", "2", "3", "4", "5"})
        files.push_back(world.file(std::string("work/") + name));
    world.reviewed(files);
    InDialog shown(sheet);
    EXPECT_EQ(sheet.moveButton()->text(), QStringLiteral("Move 5 Items to Trash"));
    EXPECT_TRUE(std::holds_alternative<PrimaryButtonStyle>(sheet.moveButton()->buttonStyle()))
        << "the prominent button is the one Return presses";

    world.press(Qt::Key_Return);
    // Checked without waiting: the stage is running as soon as the key press is handled, before
    // the job reports that it started.
    ASSERT_TRUE(world.model->session()->stage.is(Stage::running));
    EXPECT_EQ(sheet.body(), sheet.progressBar()->parentWidget());
    // The line names the item in hand, one more than the number done: 0 done gives item 1 of 5.
    EXPECT_EQ(sheet.progressLine()->text(), QStringLiteral("Moving item 1 of 5 to the Trash\u2026"));
    EXPECT_TRUE(sheet.headerLines().empty()) << "the guidance belongs to the review";
    EXPECT_TRUE(sheet.stopButton()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.cancelButton()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.moveButton()->isVisibleTo(&sheet));

    ASSERT_TRUE(eventually([&] { return held.started() == 1; }));
    // Progress is fed by hand once the job has started. The model takes it up later and not during
    // the call, so each report is awaited before the sheet is read.
    held.progress()(4, 5);
    ASSERT_TRUE(eventually([&] { return world.model->session()->stage.done == 4; }));
    EXPECT_EQ(sheet.progressLine()->text(), QStringLiteral("Moving item 5 of 5 to the Trash\u2026"));
    EXPECT_EQ(sheet.progressBar()->maximum(), 5);
    // The bar shows items done while the line shows the item in hand, so 4 and "item 5" belong
    // together.
    EXPECT_EQ(sheet.progressBar()->value(), 4);
    held.progress()(5, 5);
    ASSERT_TRUE(eventually([&] { return world.model->session()->stage.done == 5; }));
    // With all 5 done the line would say "item 6 of 5"; it is held at the total.
    EXPECT_EQ(sheet.progressLine()->text(), QStringLiteral("Moving item 5 of 5 to the Trash\u2026"));

    // A close asked for while it runs, and Escape, change nothing.
    world.press(Qt::Key_Escape);
    // Three ways to close are tried in turn: the key, the dialog's own reject() and the model's
    // dismiss(). The session has to outlast them all while the job runs.
    shown.dialog.reject();
    world.model->dismiss();
    EXPECT_TRUE(world.model->session()->stage.is(Stage::running));

    // The counts so far came from the test and say nothing about the files; their absence after
    // the finish is what shows that they were moved.
    held.release();
    ASSERT_TRUE(eventually([&] { return world.model->session()->stage.is(Stage::finished); }));
    EXPECT_EQ(sheet.body(), sheet.receiptView());
    for (const std::string& file : files)
        EXPECT_FALSE(exists(file));
    EXPECT_TRUE(sheet.doneButton()->isVisibleTo(&sheet));
    EXPECT_TRUE(std::holds_alternative<PrimaryButtonStyle>(sheet.doneButton()->buttonStyle()));
    EXPECT_TRUE(sheet.showHistoryButton()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.stopButton()->isVisibleTo(&sheet));
    // Return is "Done".
    world.press(Qt::Key_Return);
    EXPECT_FALSE(world.model->session());
}

TEST(CleanupSheet, StopAfterThisItemCancelsTheJobsToken) {
    SheetFixture world;
    HeldJob held;
    // With true the job is held while the first item is being moved, so the stop arrives in the
    // middle of an item.
    world.seams.runJob = held.runner(true);
    held.hold();
    CleanupSheet& sheet = world.makeSheet();
    world.reviewed({world.file("work/a"), world.file("work/b"), world.file("work/c")});
    sheet.moveButton()->click();
    ASSERT_TRUE(eventually([&] { return held.started() == 1; }));
    ASSERT_TRUE(sheet.stopButton()->isEnabled());
    sheet.stopButton()->click();
    EXPECT_TRUE(world.model->cancellation()->isCancelled());
    EXPECT_TRUE(world.model->session()->stage.is(Stage::running)) << "the job ends by itself";
    held.release();
    ASSERT_TRUE(eventually([&] { return world.model->session()->stage.is(Stage::finished); }));
    // Refers into the session, so it holds as long as the session is not dismissed.
    const CleanupReceipt& receipt = *world.model->session()->receipt;
    EXPECT_TRUE(receipt.cancelled);
    // The item in hand is completed and the next two are not begun: 1 of 3 moved.
    EXPECT_EQ(receipt.movedCount(), 1);
    EXPECT_EQ(sheet.body(), sheet.receiptView());
}

TEST(CleanupSheet, AStandardFolderReachedThroughALinkAndItsParentWillNotBeMoved) {
    SheetFixture world;
    world.tree.makeDirectory("home/Real/Vids");
    world.file("Real/Vids/clip.mp4", "clip");
    world.tree.makeSymlink("home/Videos", world.homePath("Real/Vids"));
    // The account names $HOME/Videos, which is a link to Real/Vids. The rule has to follow the
    // link, because the selection below never mentions Videos by name.
    world.file(".config/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    CleanupSheet& sheet = world.makeSheet();
    // The parent, the standard folder and a file in it are selected together, to show that
    // refusing the two folders does not take the file with them.
    world.reviewed(
        {world.homePath("Real"), world.homePath("Real/Vids"), world.homePath("Real/Vids/clip.mp4")});
    const CleanupPlan& plan = world.model->session()->plan;
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].path(), RawPath(world.homePath("Real/Vids/clip.mp4")));
    // The folder that holds it says so; the standard folder says what it is.
    ASSERT_EQ(plan.blocked.size(), 2u);
    EXPECT_EQ(plan.blocked[0].path, RawPath(world.homePath("Real")));
    EXPECT_EQ(plan.blocked[0].reason,
              "It holds a standard folder of your account; select items inside it instead.");
    EXPECT_EQ(plan.blocked[1].path, RawPath(world.homePath("Real/Vids")));
    EXPECT_EQ(plan.blocked[1].reason,
              "It is a standard folder of your account; select items inside it instead.");
    EXPECT_EQ(SheetFixture::rowTexts(*sheet.reviewList()),
              (std::vector<QString>{"Will be moved to the Trash", "clip.mp4", "Will not be moved", "Real",
                                    "Vids"}));
}

/// Ctrl+Q as a person presses it on the sheet's active window.
void pressQuit(SheetFixture& world, InDialog& shown) {
    // Shortcuts are matched in the active window, so the dialog has to be active before the key is
    // sent.
    shown.dialog.activateWindow();
    // In a helper this ASSERT ends the helper and not the test; the caller goes on with the
    // failure noted and the key not pressed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.dialog));
    // The sheet itself takes the key if none of its children has the focus, for instance after a
    // focused button was hidden.
    QWidget* target = world.sheet->focusWidget() ? world.sheet->focusWidget() : world.sheet.get();
    QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
}

TEST(CleanupSheet, CtrlQClosesAReviewOrAReceiptAndQuits) {
    // A new world for each pass, since a pass ends with the session closed and the quit already
    // counted.
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "receipt" : "review");
        SheetFixture world;
        CleanupSheet& sheet = world.makeSheet();
        if (finished)
            ASSERT_TRUE(world.finishedWith({world.file("work/a")}));
        else
            world.reviewed({world.file("work/a")});
        InDialog shown(sheet);
        pressQuit(world, shown);
        EXPECT_EQ(world.quits, 1);
        EXPECT_FALSE(world.model->session()) << "closed";
        EXPECT_EQ(sheet.quitQuestion(), nullptr) << "nothing to ask";
        // Once only, however often it is pressed.
        pressQuit(world, shown);
        EXPECT_EQ(world.quits, 1);
    }
}

TEST(CleanupSheet, CtrlQDuringAJobAsksThenQuitsOnceTheItemInHandIsMovedAndTheJobsEndWritten) {
    SheetFixture world;
    HeldJob held;
    world.seams.runJob = held.runner(true); // held while it moves the first item
    held.hold();
    CleanupSheet& sheet = world.makeSheet();
    const std::vector<std::string> files = {world.file("work/a"), world.file("work/b"), world.file("work/c")};
    world.reviewed(files);
    InDialog shown(sheet);
    sheet.moveButton()->click();
    ASSERT_TRUE(eventually([&] { return held.started() == 1; }));

    // Asked first; keeping on changes nothing.
    pressQuit(world, shown);
    // A QPointer turns null when the box is deleted. The waits below rely on that, and a plain
    // pointer would be left dangling.
    QPointer<QMessageBox> question = sheet.quitQuestion();
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->text(), QStringLiteral("Quit while the cleanup is running?"));
    EXPECT_EQ(world.quits, 0);
    EXPECT_FALSE(world.model->cancellation()->isCancelled());
    // Finds a button by its shown text and gives null if there is none. It holds question by
    // reference, so it also serves the second box, which is put in the same variable later.
    auto button = [&](const char* title) -> QAbstractButton* {
        for (QAbstractButton* each : question->buttons())
            if (each->text() == QString::fromUtf8(title))
                return each;
        return nullptr;
    };
    ASSERT_NE(button("Keep Cleaning"), nullptr);
    // Keeping on is the default, so a stray Return does not stop the job.
    EXPECT_EQ(question->defaultButton(), button("Keep Cleaning"));
    button("Keep Cleaning")->click();
    // The box is deleted some time after the click, so its end is awaited before Ctrl+Q is pressed
    // again.
    ASSERT_TRUE(eventually([&] { return !question; }));
    EXPECT_EQ(world.quits, 0);
    EXPECT_FALSE(world.model->cancellation()->isCancelled());

    // "Stop and Quit": the token is set, and the application waits for the job's end.
    pressQuit(world, shown);
    // The first box is gone by now, so the new one has to be fetched; the old pointer is null.
    question = sheet.quitQuestion();
    ASSERT_TRUE(question);
    button("Stop and Quit")->click();
    // The order matters: the token is set at once, but quitting has to wait for the job, or the
    // move in hand would be cut off and the job file left without its end.
    EXPECT_TRUE(world.model->cancellation()->isCancelled());
    EXPECT_TRUE(sheet.isQuitting());
    EXPECT_EQ(world.quits, 0) << "not while the item in hand is moving";
    EXPECT_EQ(sheet.progressLine()->text(), QStringLiteral("Stopping after this item, then quitting\u2026"));
    EXPECT_TRUE(world.model->session()->stage.is(Stage::running));

    held.release();
    // The wait is for the quit and not for the finished stage, which may pass unseen because the
    // session is closed just before.
    ASSERT_TRUE(eventually([&] { return world.quits == 1; }));
    EXPECT_FALSE(world.model->session()) << "closed before quitting";
    // The item in hand went to the Trash, the others stayed, and the job file ends with
    // its own closing line.
    EXPECT_FALSE(exists(files[0]));
    // The token was set while the first file was being moved, so the second and third are not
    // started.
    EXPECT_TRUE(exists(files[1]));
    EXPECT_TRUE(exists(files[2]));
    const std::vector<Uuid> jobs = world.model->journal().jobIDs();
    ASSERT_EQ(jobs.size(), 1u);
    const CleanupJournal::Records read = world.model->journal().records(jobs.front());
    ASSERT_FALSE(read.records.empty());
    // Gives null if the last record is of another kind, which is how a job file without its
    // closing line would show.
    const auto* end = std::get_if<JournalRecord::Finished>(&read.records.back().value);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->cancelled);
}

TEST(CleanupSheet, AJobThatEndsWhileTheQuitQuestionIsOpenLeavesNothingToAsk) {
    SheetFixture world;
    HeldJob held;
    world.seams.runJob = held.runner();
    held.hold();
    CleanupSheet& sheet = world.makeSheet();
    world.reviewed({world.file("work/a")});
    InDialog shown(sheet);
    sheet.moveButton()->click();
    ASSERT_TRUE(eventually([&] { return held.started() == 1; }));
    pressQuit(world, shown);
    QPointer<QMessageBox> question = sheet.quitQuestion();
    ASSERT_TRUE(question);
    // Released with the question still open and no button pressed, so what follows comes from the
    // job's end alone.
    held.release();
    // The wish to quit outlives the question: when the job ends there is nothing left to decide,
    // and the quit goes ahead without an answer.
    ASSERT_TRUE(eventually([&] { return world.quits == 1; }));
    EXPECT_FALSE(world.model->cancellation()->isCancelled()) << "it ended by itself";
    ASSERT_TRUE(eventually([&] { return !question; })) << "the question went with it";
    EXPECT_FALSE(world.model->session());
}

TEST(CleanupSheet, ShowCleanupHistorySelectsTheJobClosesAndGoesToTheHistory) {
    SheetFixture world;
    CleanupSheet& sheet = world.makeSheet();
    ASSERT_TRUE(world.finishedWith({world.file("work/a")}));
    // Copied before the click, which closes the session and takes the receipt with it.
    const Uuid job = world.model->session()->receipt->id;
    sheet.showHistoryButton()->click();
    EXPECT_EQ(world.model->selectedReceipt(), job);
    EXPECT_FALSE(world.model->session());
    EXPECT_EQ(world.app->page(), Page::history);
}

TEST(CleanupSheet, TheFixtureNoteAndTheGuidanceShowOnlyWhileReviewing) {
    SheetFixture world;
    const std::string root = world.tree.makeDirectory("BrevantoFixtures/root");
    world.tree.writeFile("BrevantoFixtures/root/.brevanto-fixture", "");
    const std::string item = world.tree.writeFile("BrevantoFixtures/root/item", "item");
    const std::string trash = world.tree.makeDirectory("trash");
    // Both keys have to be set before the sheet and its model are made. The Trash key counts here
    // because a fixture root goes with it.
    world.arguments = {"-BrevantoCleanupFixtureRoot", root, "-BrevantoCleanupTrashPath", trash};
    CleanupSheet& sheet = world.makeSheet();
    world.reviewed({item});
    ASSERT_NE(sheet.fixtureNote(), nullptr);
    EXPECT_EQ(sheet.fixtureNote()->text(),
              QStringLiteral("Test mode: only the test fixture folder can change."));
    EXPECT_EQ(sheet.headerLines().back(), sheet.fixtureNote()) << "under the guidance";
    ASSERT_TRUE(world.confirmed());
    // The note is removed and not just hidden, so the accessor gives null once the review is over.
    EXPECT_EQ(sheet.fixtureNote(), nullptr);
    EXPECT_TRUE(sheet.headerLines().empty());
    EXPECT_EQ(world.model->session()->receipt->movedCount(), 1);
}

// A cleanup of the whole home: its items are offered, none of the stores among them;
// each store is listed as not moved with why, and none of them reaches the Trash.
TEST(CleanupSheet, ACleanupOfTheHomeLeavesEveryStoreWhereItIsAndSaysWhy) {
    SheetFixture world;
    const std::vector<std::string> stores = {
        "snap/firefox/common/.mozilla/firefox/x.default/logins.json",
        "snap/chromium/common/chromium/Default/Login Data",
        ".ethereum/keystore/k",
        ".config/Signal/config.json",
        ".password-store/a.gpg",
    };
    for (const std::string& store : stores)
        world.file(store);
    // Two files that may go: one in the home itself, and one in the same snap folder as a store,
    // to show that the refusal does not spread to its neighbours.
    const std::string notes = world.file("notes.txt");
    const std::string cache = world.file("snap/firefox/common/.cache/startup");
    CleanupSheet& sheet = world.makeSheet();
    // The home is selected as a single path; the planner has to split it into items that may go
    // and stores that stay.
    world.reviewed({world.home});
    const CleanupPlan& plan = world.model->session()->plan;
    // Looked up by path below. A path that was not refused gives an empty reason, so a missing
    // refusal fails the comparison.
    std::map<std::string, std::string> refused;
    for (const BlockedItem& item : plan.blocked)
        refused[item.path.bytes()] = item.reason;
    // The refusal is reported where the protection begins, not for the files written above:
    // .mozilla stands for the logins.json inside it, while Chromium's Login Data is refused as a
    // single file.
    const std::string credentials = "It holds credentials or keys.";
    for (const char* store :
         {"snap/firefox/common/.mozilla", "snap/chromium/common/chromium/Default/Login Data",
          ".ethereum/keystore", ".config/Signal", ".password-store"})
        EXPECT_EQ(refused[world.homePath(store)], credentials) << store;
    // The snap folder is refused as a whole but still opened up, which is how the cache file
    // inside it can be moved.
    EXPECT_EQ(refused[world.homePath("snap")],
              "Snap manages this folder; only items inside it can be moved.");
    const std::vector<QString> rows = SheetFixture::rowTexts(*sheet.reviewList());
    // Refused paths are rows of the list too, so a person can see that the store was found and
    // left alone.
    EXPECT_NE(std::find(rows.begin(), rows.end(), QStringLiteral("Login Data")), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), QStringLiteral("notes.txt")), rows.end());

    ASSERT_TRUE(world.confirmed());
    // No planned item may fail or be skipped, so what the review offered is exactly what was
    // moved.
    EXPECT_EQ(world.model->session()->receipt->movedCount(), static_cast<std::int64_t>(plan.items.size()));
    for (const std::string& store : stores)
        EXPECT_TRUE(exists(world.homePath(store))) << store;
    // A store carried off inside a moved parent would not appear here under its own name, which is
    // why the loop before looks for each one at its old path.
    for (const std::string& name : namesIn(world.trashFolder() + "/files"))
        for (const char* store :
             {".mozilla", "Login Data", ".ethereum", "keystore", "Signal", ".password-store"})
            EXPECT_NE(name, store);
    EXPECT_FALSE(exists(notes));
    EXPECT_FALSE(exists(cache));
}

TEST(CleanupSheet, APlanOfTenThousandRowsIsOneList) {
    SheetFixture world;
    // Planned items and refused paths are rows of one list alike; paths outside the home
    // are refused without a look at the disk, which keeps the plan quick to make.
    constexpr int planned = 2'000;
    constexpr int refused = 8'000;
    std::vector<RawPath> paths;
    const std::string folder = world.tree.makeDirectory("home/many");
    for (int i = 0; i < planned; ++i) {
        const std::string name = "f" + std::to_string(i);
        world.tree.writeFile("home/many/" + name, "x");
        paths.emplace_back(folder + "/" + name);
    }
    for (int i = 0; i < refused; ++i)
        paths.emplace_back("/elsewhere/r" + std::to_string(i));
    CleanupSheet& sheet = world.makeSheet();
    // Waits for the review to be planned in full, so the session's plan can be counted right after
    // it.
    ASSERT_TRUE(settle(world.model->reviewManualSelection(paths)));
    ASSERT_TRUE(world.model->session());
    ASSERT_EQ(world.model->session()->plan.items.size(), static_cast<size_t>(planned));
    ASSERT_EQ(world.model->session()->plan.blocked.size(), static_cast<size_t>(refused));
    sheet.show();
    // Lets pending events run, so the list is laid out before the widgets are counted.
    QTest::qWait(0);
    ReviewListModel& rows = sheet.reviewList()->rows();
    // The 2 stands for the two headers: 2,000 + 8,000 + 2 = 10,002 rows.
    EXPECT_EQ(rows.rowCount(), planned + refused + 2);
    // With a widget for each row the count would be in the thousands, so the limit can be rough
    // and still tell the two apart.
    EXPECT_LT(sheet.findChildren<QWidget*>().size(), 200) << "rows are drawn, not made";
    EXPECT_EQ(sheet.moveButton()->text(), QStringLiteral("Move 2,000 Items to Trash"));
    // Leaving the last item out changes its mark and the count, nothing else.
    world.model->toggle(world.model->session()->plan.items.back());
    // The header in row 0 puts the last planned item, index 1,999, in row 2,000, which is planned
    // itself.
    EXPECT_EQ(rows.index(planned).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(rows.rowCount(), planned + refused + 2);
    EXPECT_EQ(sheet.moveButton()->text(), QStringLiteral("Move 1,999 Items to Trash"));
    // The last row is 10,001, counted from 0, and still shows the last refused path, so the toggle
    // did not shift the rows below it.
    EXPECT_EQ(rows.index(planned + refused + 1).data(Qt::ToolTipRole).toString(),
              QString::fromStdString(world.model->session()->plan.blocked.back().path.displayString()));
}

} // namespace
} // namespace brevanto::test
