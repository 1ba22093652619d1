// The Cleanup History page over a real cleanup model: its two empty states, the job
// rows and their subtitles, picking a job, the banner, restoring from it, and the job
// the cleanup sheet's "Show Cleanup History" picks.

#include "Cleanup/CleanupHistoryView.h"
#include "Cleanup/CleanupViewTexts.h"
#include "Cleanup/HistoryJobsModel.h"
#include "Design/Banner.h"
#include "Design/DateFormatting.h"
#include "Design/EmptyState.h"
#include "Design/PlainButton.h"
#include "DesignTests/Pictures.h"
#include "Model/ModelTexts.h"
#include "SheetFixture.h"

#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>

namespace brevanto::test {
namespace {

// Drives the page with clicks and key presses while the model works on a temporary home, then
// reads the result back from the model, the widgets and the disk. A test first makes the model and
// runs its jobs, then calls show() to build the page, and waits with eventually() for rows, files
// or a banner, because loading and restoring end later on the event loop. HistoryFixture owns the
// page and adds the helpers that fill the history and press its rows. The last two tests need no
// fixture and check how a subtitle is wrapped and worded from input they build themselves.
struct HistoryFixture : SheetFixture {
    std::unique_ptr<CleanupHistoryView> view;

    // The page is built over *app and *model, which belong to the base, so it has to go before
    // they do.
    ~HistoryFixture() { view.reset(); }

    /// The page, shown at a window's size, which loads the history.
    CleanupHistoryView& show() {
        view = std::make_unique<CleanupHistoryView>(*app, *model);
        view->resize(900, 560);
        view->show();
        return *view;
    }

    /// Moves each file of `names` in a job of its own, newest last.
    void moveEach(const std::vector<std::string>& names) {
        // An ASSERT that fails here leaves this helper only; the calling test goes on, so it still
        // has to check how many jobs there are.
        for (const std::string& name : names) {
            ASSERT_TRUE(finishedWith({file("work/" + name)}));
            const std::size_t before = model->receipts().size();
            model->dismiss();
            ASSERT_TRUE(eventually([&] { return model->receipts().size() >= before; }));
            // The next job starts later: the list is newest first.
            clock->advance(60);
        }
    }

    /// Presses row `row` of the job list as a person would.
    void pressRow(int row) const {
        // visualRect() answers in the coordinates of the viewport, and the viewport is also what
        // takes the mouse events, so the click goes there and not to the list itself. The row must
        // exist and be laid out for its centre to hit anything.
        QListView& list = *view->jobList();
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Null while the page shows no banner, so a caller checks the pointer before using it.
    PlainButton* bannerButton() const { return view->banner() ? view->banner()->actionButton() : nullptr; }
};

TEST(CleanupHistoryView, WithoutJobsItSaysSoAndShowsNoList) {
    HistoryFixture world;
    world.make();
    CleanupHistoryView& view = world.show();
    // The load is awaited, so the checks below see the state after a load that found nothing, not
    // the state before it.
    ASSERT_TRUE(settle(world.model->loadHistory()));
    EXPECT_EQ(view.windowTitle(), "Cleanup History");
    EXPECT_EQ(view.accessibleName(), "cleanup.history");
    // Pointers are compared: the page must show this very widget as its body.
    EXPECT_EQ(view.body(), view.noCleanups());
    EXPECT_EQ(view.noCleanups()->titleText()->text(), "No cleanups yet");
    EXPECT_EQ(view.noCleanups()->messageText()->text(),
              "Items you move to the Trash with Brevanto are listed here.");
    // A child of a window that is not shown is never visible, so this check means something only
    // because show() ran first.
    EXPECT_FALSE(view.splitter()->isVisible());
    EXPECT_EQ(view.banner(), nullptr);
    Pictures::grab(view, QStringLiteral("history-empty"));
}

TEST(CleanupHistoryView, ARowPressedIsPickedAndShowsItsReceiptNewestFirst) {
    HistoryFixture world;
    world.makeSheet();
    world.moveEach({"first.txt", "second.txt"});
    // The prompt appears only when nothing is picked, so a pick left by the jobs above must not
    // reach the page.
    world.model->setSelectedReceipt(std::nullopt);
    CleanupHistoryView& view = world.show();
    ASSERT_TRUE(eventually([&] { return view.jobs().rowCount() == 2; }));
    EXPECT_EQ(view.body(), view.splitter());
    EXPECT_EQ(view.detail(), view.selectPrompt());
    EXPECT_EQ(view.selectPrompt()->titleText()->text(), "Select a cleanup");
    EXPECT_EQ(view.splitter()->sizes().front(), CleanupHistoryView::listWidth);
    EXPECT_GE(view.splitter()->widget(1)->minimumWidth(), CleanupHistoryView::detailMinimumWidth);
    Pictures::grab(view, QStringLiteral("history-unpicked"));

    const std::vector<CleanupReceipt>& jobs = world.model->receipts();
    ASSERT_EQ(jobs.size(), 2u);
    // moveEach() advanced the clock by 60 between the jobs, so "second.txt" is at index 0 and
    // "first.txt" at index 1.
    EXPECT_GT(jobs[0].startedAt.secondsSince1970, jobs[1].startedAt.secondsSince1970);
    // Row and receipt share their index; the checks after pressRow(1) rely on this when they
    // compare with jobs[1].
    EXPECT_EQ(view.jobs().index(0).data().toString(), qtText(jobs[0].plan.title));
    world.pressRow(1);
    // No wait is needed: the click is delivered before mouseClick() returns, and the pick has to
    // change within it.
    EXPECT_EQ(world.model->selectedReceipt(), jobs[1].id);
    EXPECT_EQ(view.detail(), view.receiptView());
    // Both rows are asked, so a pick that marks the new row without clearing the other would fail.
    EXPECT_TRUE(view.jobs().index(1).data(HistoryJobsModel::pickedRole).toBool());
    EXPECT_FALSE(view.jobs().index(0).data(HistoryJobsModel::pickedRole).toBool());
    ASSERT_NE(view.receiptView()->rows().receipt(), nullptr);
    EXPECT_EQ(view.receiptView()->rows().receipt()->id, jobs[1].id);
    // Pressing the picked row again keeps it.
    world.pressRow(1);
    EXPECT_EQ(world.model->selectedReceipt(), jobs[1].id);
    Pictures::grab(view, QStringLiteral("history-picked"));
    world.scope.desktop.dark();
    // Runs the event loop for a moment so that the change of colours can reach the widgets before
    // the picture is taken.
    QTest::qWait(20);
    Pictures::grab(view, QStringLiteral("history-picked-dark"));
    // The keyboard moves the pick.
    QTest::keyClick(view.jobList(), Qt::Key_Up);
    // Up goes from row 1 to row 0, which works only if the presses also made row 1 the list's
    // current row.
    EXPECT_EQ(world.model->selectedReceipt(), jobs[0].id);
    EXPECT_EQ(view.receiptView()->rows().receipt()->id, jobs[0].id);
}

TEST(CleanupHistoryView, RestoreAllPutsTheItemsBackAndTheSubtitleAndBannerFollow) {
    HistoryFixture world;
    world.makeSheet();
    const std::string a = world.file("work/a.txt", "first");
    const std::string b = world.file("work/b.txt", "second");
    const std::string c = world.file("work/c.txt", "third");
    ASSERT_TRUE(world.finishedWith({a, b, c}));
    // The id is copied while the session is still there to be read; dismiss() follows.
    const Uuid job = world.model->session()->receipt->id;
    world.model->dismiss();
    world.model->setSelectedReceipt(job);
    CleanupHistoryView& view = world.show();
    ASSERT_TRUE(eventually([&] { return view.jobs().rowCount() == 1; }));
    const QString subtitle = view.jobs().index(0).data(HistoryJobsModel::subtitleRole).toString();
    // The text starts with the date, so only its end is compared. Ending in "3 moved" also proves
    // that no count of the Trash follows while nothing has been restored.
    EXPECT_TRUE(subtitle.endsWith(QStringLiteral(" \u00b7 3 moved"))) << subtitle.toStdString();
    ASSERT_EQ(view.detail(), view.receiptView());
    EXPECT_FALSE(exists(a));

    // One item by its own "Restore", then the rest by "Restore All".
    CleanupListView& items = view.receiptView()->items();
    // Counted from the end, so rows above the items do not matter: the last row is c.txt, the last
    // path given to the job.
    const QRect restoreOne = view.receiptView()->restoreButtonRect(items.model()->rowCount() - 1);
    ASSERT_FALSE(restoreOne.isEmpty());
    QTest::mouseClick(items.viewport(), Qt::LeftButton, {}, restoreOne.center());
    // The file is back on disk before the page has to know of it, so the file and the subtitle are
    // awaited one after the other.
    ASSERT_TRUE(eventually([&] { return exists(c); }));
    ASSERT_TRUE(eventually([&] {
        return view.jobs()
            .index(0)
            .data(HistoryJobsModel::subtitleRole)
            .toString()
            .endsWith(QStringLiteral(" \u00b7 3 moved \u00b7 2 still in Trash"));
    }));
    ASSERT_NE(view.banner(), nullptr);
    EXPECT_EQ(view.banner()->textView()->text(), "Restored 1 item.");

    QAbstractButton* restoreAll = view.receiptView()->summary().restoreAllButton();
    ASSERT_NE(restoreAll, nullptr);
    // Three were moved and one is back, so the button offers the remaining two.
    EXPECT_EQ(restoreAll->text(), "Restore All 2 Items");
    restoreAll->click();
    ASSERT_TRUE(eventually([&] { return exists(a) && exists(b); }));
    EXPECT_EQ(contentsOf(a), "first");
    EXPECT_EQ(contentsOf(b), "second");
    // The banner of the first restore may still stand, or none at all, so the wait is for the new
    // text and checks for null each time.
    ASSERT_TRUE(eventually(
        [&] { return view.banner() && view.banner()->textView()->text() == "Restored 2 items."; }));
    // Every item is back: none is left in the Trash.
    EXPECT_TRUE(eventually([&] {
        // Once something was restored the count stays even at zero: 3 moved less 3 restored gives
        // "0 still in Trash", where an untouched job shows no such part.
        return view.jobs()
            .index(0)
            .data(HistoryJobsModel::subtitleRole)
            .toString()
            .endsWith(QStringLiteral(" \u00b7 3 moved \u00b7 0 still in Trash"));
    })) << view.jobs().index(0).data(HistoryJobsModel::subtitleRole).toString().toStdString();
    // An independent look at the Trash by a separate tool, which is skipped where that tool is not
    // installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty()) {
        auto listed = world.trashList();
        ASSERT_TRUE(listed);
        EXPECT_TRUE(listed->trimmed().isEmpty()) << listed->toStdString();
    }
    // The summary's new lines show once the events of the reload are done.
    QCoreApplication::processEvents();
    Pictures::grab(view, QStringLiteral("history-restored"));

    // "Dismiss" clears the banner.
    PlainButton* dismiss = world.bannerButton();
    ASSERT_NE(dismiss, nullptr);
    EXPECT_EQ(dismiss->text(), "Dismiss");
    dismiss->click();
    // The model's message and the page's banner are checked separately, since hiding the banner
    // alone would leave the message behind.
    EXPECT_FALSE(world.model->historyMessage());
    EXPECT_EQ(view.banner(), nullptr);
}

TEST(CleanupHistoryView, AnItemGoneFromTheTrashIsShownGoneAndNoLongerCountsAsThere) {
    HistoryFixture world;
    world.makeSheet();
    const std::vector<std::string> moved = {world.file("work/a.txt", "first"),
                                            world.file("work/b.txt", "second"),
                                            world.file("work/c.txt", "third")};
    ASSERT_TRUE(world.finishedWith(moved));
    // A copy of the whole receipt, as its entries are still read after dismiss().
    const CleanupReceipt job = *world.model->session()->receipt;
    world.model->dismiss();
    world.model->setSelectedReceipt(job.id);
    CleanupHistoryView& view = world.show();
    ASSERT_TRUE(eventually([&] { return view.jobs().rowCount() == 1; }));
    // Deleted from the Trash by hand.
    const auto& last = std::get<ItemMovedToTrash>(job.entries.back().outcome->value);
    // Only the file goes; the job's receipt still says it was moved. That is why the row below
    // still has its "Restore" button, and the loss comes to light when restoring is tried.
    ASSERT_EQ(::unlink(last.trash.appending(last.trashName).bytes().c_str()), 0);

    CleanupListView& items = view.receiptView()->items();
    const int row = items.model()->rowCount() - 1;
    const QRect restoreOne = view.receiptView()->restoreButtonRect(row);
    ASSERT_FALSE(restoreOne.isEmpty());
    QTest::mouseClick(items.viewport(), Qt::LeftButton, {}, restoreOne.center());
    ASSERT_TRUE(eventually([&] {
        return view.banner() && view.banner()->textView()->text() ==
                                    "Restored 0 items. 1 could not be restored; see each item.";
    }));
    // Its row, the counts and the buttons say what happened, at once.
    ASSERT_TRUE(eventually([&] { return view.receiptView()->restoreButtonRect(row).isEmpty(); }));
    const ItemLabel label = view.receiptView()->rows().label(row);
    // The first detail tells what became of the move, the last one why the restore failed.
    EXPECT_EQ(label.details().front().text, "Moved to the Trash, no longer there");
    EXPECT_EQ(label.details().back().text,
              "Not restored: It is no longer in the Trash (the Trash was emptied or it was moved).");
    // The lost item leaves the count although nothing was restored: 3 moved less 1 gone gives 2.
    EXPECT_TRUE(view.jobs()
                    .index(0)
                    .data(HistoryJobsModel::subtitleRole)
                    .toString()
                    .endsWith(QStringLiteral(" \u00b7 3 moved \u00b7 2 still in Trash")));
    QCoreApplication::processEvents();
    QAbstractButton* restoreAll = view.receiptView()->summary().restoreAllButton();
    ASSERT_NE(restoreAll, nullptr);
    EXPECT_EQ(restoreAll->text(), "Restore All 2 Items");
    Pictures::grab(view, QStringLiteral("history-gone-from-trash"));

    // Restoring all tries only what is still there.
    restoreAll->click();
    ASSERT_TRUE(eventually([&] { return exists(moved[0]) && exists(moved[1]); }));
    // The text has no part about failures, which shows that the lost item was not tried a second
    // time.
    EXPECT_TRUE(eventually(
        [&] { return view.banner() && view.banner()->textView()->text() == "Restored 2 items."; }));
    EXPECT_FALSE(exists(moved[2]));
}

TEST(CleanupHistoryView, ShowingThePageSettlesInterruptedJobsAndSaysSo) {
    HistoryFixture world;
    world.make();
    // This writes to the journal through an executor of its own, not through the model, so the
    // page finds the job only by loading. The hook fails before the move, hence "0 moved" below.
    interruptedJobs(world, 1);
    CleanupHistoryView& view = world.show();
    ASSERT_TRUE(eventually([&] { return view.banner() != nullptr; }));
    EXPECT_EQ(view.banner()->textView()->text(),
              "1 cleanup was interrupted. What happened to each item is shown in Cleanup History.");
    ASSERT_EQ(view.jobs().rowCount(), 1);
    EXPECT_TRUE(view.jobs()
                    .index(0)
                    .data(HistoryJobsModel::subtitleRole)
                    .toString()
                    .endsWith(QStringLiteral(" \u00b7 0 moved \u00b7 interrupted")));
    QCoreApplication::processEvents();
    Pictures::grab(view, QStringLiteral("history-interrupted"));
}

TEST(CleanupHistoryView, ShowCleanupHistoryFromTheSheetOpensTheJobPicked) {
    HistoryFixture world;
    CleanupSheet& sheet = world.makeSheet();
    world.moveEach({"older.txt"});
    // This job is not dismissed, because the button pressed next belongs to the sheet of the
    // finished job.
    ASSERT_TRUE(world.finishedWith({world.file("work/newer.txt")}));
    const Uuid job = world.model->session()->receipt->id;
    sheet.showHistoryButton()->click();
    ASSERT_EQ(world.app->page(), Page::history);
    // The page is built after the button was pressed, so the pick can reach it only through the
    // model.
    CleanupHistoryView& view = world.show();
    ASSERT_TRUE(eventually([&] { return view.jobs().rowCount() == 2; }));
    EXPECT_EQ(view.detail(), view.receiptView());
    EXPECT_EQ(view.receiptView()->rows().receipt()->id, job);
    EXPECT_EQ(view.jobs().pickedRow(), std::optional<int>(0));
    // The list widget keeps a selection of its own, which must agree with the picked row of the
    // jobs model.
    EXPECT_TRUE(view.jobList()->selectionModel()->isRowSelected(0));
}

TEST(CleanupHistoryView, ANarrowSubtitleBreaksOnlyBetweenItsParts) {
    ViewTestScope scope;
    const QString subtitle =
        QStringLiteral("Dec 29, 2026, 6:22 AM \u00B7 3 moved \u00B7 2 still in Trash \u00B7 interrupted");
    const QStringList parts = subtitle.split(QStringLiteral(" \u00B7 "));
    // The job list's column leaves some 180 points for it; narrower still, each part on its own.
    for (double width : {180.0, 120.0}) {
        SCOPED_TRACE(width);
        const std::vector<QString> lines = CleanupHistoryView::subtitleLines(subtitle, width, 4);
        // At least two lines prove that the text really was wrapped at this width.
        ASSERT_GE(lines.size(), 2u);
        QStringList rejoined;
        for (const QString& line : lines) {
            QString kept = line;
            if (kept.endsWith(QStringLiteral(" \u00B7")))
                kept.chop(2);
            for (const QString& part : kept.split(QStringLiteral(" \u00B7 ")))
                rejoined << part;
        }
        EXPECT_EQ(rejoined, parts) << "every line holds whole parts";
    }
    // With room enough the text comes back as one line, unchanged.
    EXPECT_EQ(CleanupHistoryView::subtitleLines(subtitle, 2'000, 3), std::vector<QString>{subtitle});
}

TEST(CleanupHistoryView, TheSubtitleCountsMovedAndInTrashAndEndsInterrupted) {
    struct Case {
        const char* name;
        // An entry without a value stands for an item whose outcome was never recorded.
        std::vector<std::optional<ItemOutcome>> outcomes;
        int restored; // how many of the moved ones came back
        bool interrupted;
        const char* ending;
    };
    const ItemOutcome skipped{ItemOutcome::Skipped{SkipReason::deselected}};
    const std::vector<Case> cases = {
        {"nothing restored", {movedTo("a"), movedTo("b"), movedTo("c")}, 0, false, " \u00b7 3 moved"},
        {"one restored",
         {movedTo("a"), movedTo("b"), movedTo("c")},
         1,
         false,
         " \u00b7 3 moved \u00b7 2 still in Trash"},
        {"moved nothing", {skipped}, 0, false, " \u00b7 0 moved"},
        {"interrupted", {movedTo("a"), std::nullopt}, 0, true, " \u00b7 1 moved \u00b7 interrupted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanupReceipt receipt;
        receipt.startedAt = Date::fromSecondsSince1970(1'766'989'320);
        receipt.wasInterrupted = c.interrupted;
        for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
            std::vector<RestoreOutcome> restores;
            // The first c.restored items get a restore. With 1 of 3, item 0 is back and items 1
            // and 2 remain, so the ending is "2 still in Trash".
            if (static_cast<int>(i) < c.restored)
                restores.push_back(RestoreOutcome{RestoreOutcome::Restored{RawPath("/home/tester/a")}});
            receipt.entries.push_back(entry(static_cast<std::int64_t>(i),
                                            "/home/tester/item" + std::to_string(i), c.outcomes[i],
                                            restores));
        }
        const QString subtitle = CleanupViewTexts::historySubtitle(receipt);
        // The endings are plain char strings, so the dot is several bytes and has to be decoded as
        // UTF-8 to match.
        EXPECT_TRUE(subtitle.endsWith(QString::fromUtf8(c.ending))) << subtitle.toStdString();
        // The expected date comes from the same formatter, so the check holds in any time zone or
        // locale.
        EXPECT_TRUE(subtitle.startsWith(DateFormatting::dateTime(receipt.startedAt)))
            << subtitle.toStdString();
    }
}

} // namespace
} // namespace brevanto::test
