// The receipt as the sheet shows it: its sections and totals for receipts written by
// hand, and, over real jobs in the temporary home, "Restore" of one item, "Restore All"
// and the free-space re-check, each reloaded from the journal.

#include "Design/StatRow.h"
#include "SheetFixture.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

namespace brevanto::test {
namespace {

using RowKind = ReceiptItemsModel::RowKind;

/// The labels and values of the summary's rows, in order.
std::vector<std::pair<QString, QString>> statRows(const ReceiptView& view) {
    // findChildren searches the summary's children recursively and takes hidden rows too. The
    // callers use front(), rows[1] and so on, so these tests also depend on the order of the rows
    // in the summary.
    std::vector<std::pair<QString, QString>> rows;
    for (const StatRow* row : view.summary().findChildren<StatRow*>())
        rows.emplace_back(row->label(), row->value());
    return rows;
}

// Gathers wrapped paragraphs only; the figures are StatRow widgets, which statRows reads. The
// callers ask whether a line is contained, so the order of the paragraphs does not matter to them.
QStringList summaryLines(const ReceiptView& view) {
    QStringList lines;
    for (const WrappedText* line : view.summary().findChildren<WrappedText*>())
        lines.push_back(line->text());
    return lines;
}

/// The receipt of a job that ended with `receipt`, on the sheet.
struct ReceiptWorld : SheetFixture {
    // The hand-written result is installed before the sheet and its model are made, then a review
    // and confirmation of one real file brings it to the sheet. The receipt's plan is replaced by
    // that job's own, so setting a plan in a test has no effect. ASSERT_TRUE cannot be used here
    // because it returns from the function, which a constructor does not allow; after a failure
    // the test body still runs.
    explicit ReceiptWorld(CleanupReceipt receipt) {
        endJobsWith(std::move(receipt));
        makeSheet();
        EXPECT_TRUE(finishedWith({file("work/any")}));
    }
    // Looks the view up at each call and dereferences it unchecked, so it is valid only once the
    // sheet shows a receipt, which the constructor brings about.
    ReceiptView& view() const { return *sheet->receiptView(); }
};

// A default receipt is the smallest input: no entries, no problems and no space observations.
TEST(ReceiptView, AReceiptWithoutEntriesOrProblemsStillHasItsItemsSection) {
    ReceiptWorld world{CleanupReceipt{}};
    EXPECT_EQ(world.sheet->body(), &world.view());
    // The whole list is compared, so this also proves that no "Problems" header appears when there
    // are none.
    EXPECT_EQ(SheetFixture::rowTexts(world.view().items()), std::vector<QString>{QStringLiteral("Items")});
    EXPECT_EQ(statRows(world.view()).front(),
              std::make_pair(QStringLiteral("Moved to the Trash"),
                             QStringLiteral("0 of 0 items \u00B7 0 bytes measured before the move")));
    // The button is absent, not just disabled, when no entry is in the Trash.
    EXPECT_EQ(world.view().summary().restoreAllButton(), nullptr);
    EXPECT_TRUE(summaryLines(world.view())
                    .contains(QStringLiteral(
                        "Items in the Trash still use space. It is freed when you empty the Trash "
                        "in your file manager; Brevanto never empties it. Other apps also write "
                        "to the disk, so the observed change is not only this cleanup.")));
}

// The four entries cover the states a row can be in here: moved, moved and restored, skipped, and
// without an outcome because the job never got to it.
TEST(ReceiptView, ProblemsComeFirstAndEachEntryHasItsStatus) {
    CleanupReceipt receipt;
    receipt.problems = {"The journal could not be synced."};
    receipt.entries = {
        entry(0, "/home/tester/in", movedTo("in")),
        entry(1, "/home/tester/back", movedTo("back"),
              {RestoreOutcome{RestoreOutcome::Restored{RawPath("/home/tester/back")}}}),
        entry(2, "/home/tester/left", ItemOutcome{ItemOutcome::Skipped{SkipReason::deselected, "Left out."}}),
        entry(3, "/home/tester/unreached", std::nullopt),
    };
    ReceiptWorld world(receipt);
    ReceiptItemsModel& rows = world.view().rows();
    EXPECT_EQ(SheetFixture::rowTexts(world.view().items()),
              (std::vector<QString>{"Problems", "The journal could not be synced.", "Items", "in", "back",
                                    "left", "unreached"}));
    // Both headers count as rows: 0 is "Problems", 1 the problem, 2 "Items", and the entries
    // follow at 3 to 6. The indices below rest on this.
    EXPECT_EQ(rows.kind(1), RowKind::problem);
    EXPECT_EQ(rows.label(3).details().front().text, QStringLiteral("In the Trash"));
    EXPECT_EQ(rows.label(3).details().front().symbol, "trash");
    EXPECT_EQ(rows.label(4).details().front().text, QStringLiteral("Moved to the Trash, then restored"));
    // The first detail is the status and the last tells of the restore, so a restored entry keeps
    // the record of its move.
    EXPECT_EQ(rows.label(4).details().back().text, QStringLiteral("Restored to /home/tester/back"));
    EXPECT_EQ(rows.label(5).details().front().symbol, "circle");
    // With exactly one detail, "Not reached" is all the row says; an entry without an outcome has
    // neither a reason nor a destination to show.
    EXPECT_EQ(rows.label(6).details().size(), 1u);
    EXPECT_EQ(rows.label(6).details().front().text, QStringLiteral("Not reached"));

    // The sheet is shown and the event loop run once so that the rows are laid out before their
    // button rectangles are read.
    world.sheet->show();
    QTest::qWait(0);
    EXPECT_FALSE(world.view().restoreButtonRect(3).isEmpty()) << "in the Trash";
    EXPECT_TRUE(world.view().restoreButtonRect(4).isEmpty()) << "restored";
    EXPECT_TRUE(world.view().restoreButtonRect(5).isEmpty());
    ASSERT_NE(world.view().summary().restoreAllButton(), nullptr);
    // Only entries still in the Trash count: of the four, "back" is already restored and the other
    // two were never moved. One item also takes the singular.
    EXPECT_EQ(world.view().summary().restoreAllButton()->text(), QStringLiteral("Restore All 1 Item"));
    // Moved entries count even when restored later, so "in" and "back" make 2 of 4. Each entry
    // made by entry() measures 4'000 bytes, which gives 8.00 KB in decimal units.
    EXPECT_EQ(statRows(world.view()).front().second,
              QStringLiteral("2 of 4 items \u00B7 8.00 KB measured before the move"));
}

TEST(ReceiptView, TheSpaceRowsSayWhatWasObservedWithTheirSign) {
    CleanupReceipt receipt;
    // The first volume loses 1'000'000 bytes by either pair, 10 to 9 million free and 8 to 7
    // million available, so the expected figure is the same for both. The second has a reading
    // before the job and none after it.
    receipt.space = {
        SpaceObservation{.freeBefore = 10'000'000,
                         .freeAfter = 9'000'000,
                         .mountPath = RawPath("/"),
                         .availableBefore = 8'000'000,
                         .availableAfter = 7'000'000},
        SpaceObservation{.mountPath = RawPath("/media/disk"), .availableBefore = 1},
    };
    ReceiptWorld world(receipt);
    const auto rows = statRows(world.view());
    // An assertion that ends the test, since the lines below index up to rows[3] and would read
    // past the end of a shorter list.
    ASSERT_GE(rows.size(), 4u);
    // Row 0 is the "Moved to the Trash" total, so the volumes start at 1. The sign is the
    // typographic minus U+2212, not a hyphen; a plain "-" would fail the comparison.
    EXPECT_EQ(rows[1],
              std::make_pair(QStringLiteral("Free space on /"), QStringLiteral("\u22121.00 MB observed")));
    // A change needs both readings. With one missing the row says "Unknown" and does not treat the
    // absent value as zero.
    EXPECT_EQ(rows[2],
              std::make_pair(QStringLiteral("Free space on /media/disk"), QStringLiteral("Unknown")));
    // The measurement of the job's first volume, with its re-check.
    EXPECT_EQ(rows[3], std::make_pair(QStringLiteral("Observed free change (OS reading)"),
                                      QStringLiteral("\u22121.00 MB")));
    ASSERT_NE(world.view().summary().recheckButton(), nullptr);
    EXPECT_EQ(
        world.view().summary().recheckButton()->toolTip(),
        QStringLiteral("Read the volume again after you emptied the Trash in your file manager; the observed "
                       "change is shown as-is"));
}

// The receipt is marked cancelled in both rounds, so wasInterrupted alone decides which sentence
// appears. Interruption wins when both are set, and the two sentences never stand together.
TEST(ReceiptView, AnInterruptedJobSaysSoAndNotThatItWasStopped) {
    for (bool interrupted : {true, false}) {
        CleanupReceipt receipt;
        receipt.wasInterrupted = interrupted;
        receipt.cancelled = true;
        ReceiptWorld world(receipt);
        const QStringList lines = summaryLines(world.view());
        const QString interruption =
            QStringLiteral("This cleanup was interrupted; each item's state was checked afterwards.");
        const QString stopped = QStringLiteral("Stopped before every item was handled.");
        EXPECT_EQ(lines.contains(interruption), interrupted);
        EXPECT_EQ(lines.contains(stopped), !interrupted);
    }
}

TEST(ReceiptView, WithoutAFreeSpaceFigureOnlyTheRecheckAndTheNoteAreMeasured) {
    ReceiptWorld world{CleanupReceipt{}};
    // A receipt without space observations is measured on "/" with no figures.
    for (const auto& row : statRows(world.view()))
        EXPECT_FALSE(row.first.startsWith(QStringLiteral("Observed"))) << row.first.toStdString();
    // The re-check is offered even though there is no earlier figure to compare with.
    ASSERT_NE(world.view().summary().recheckButton(), nullptr);
    EXPECT_TRUE(
        summaryLines(world.view())
            .contains(QStringLiteral("These are OS capacity readings, not an assertion that Brevanto freed "
                                     "exactly that amount; other processes write to the disk at the same "
                                     "time.")));

    // The view of a job this run has no measurement of has no block at all.
    ReceiptView other(*world.app, *world.model);
    CleanupReceipt unmeasured;
    // A fresh id belongs to no job this model has run, so the view finds no measurement for it.
    // The receipt above did come from a job of this model, which is why it has the block.
    unmeasured.id = Uuid::random();
    other.setReceipt(&unmeasured);
    EXPECT_EQ(other.summary().recheckButton(), nullptr);
    EXPECT_FALSE(summaryLines(other).contains(QStringLiteral(
        "These are OS capacity readings, not an assertion that Brevanto freed exactly that amount; "
        "other processes write to the disk at the same time.")));
}

// No result is installed with endJobsWith here, so the job really moves the files, and the checks
// look at the disk as well as at the view.
TEST(ReceiptView, RestoreOfOneItemAndRestoreAllPutThemBackFromTheTrash) {
    SheetFixture world;
    CleanupSheet& sheet = world.makeSheet();
    const std::string a = world.file("work/a.txt", "first");
    const std::string b = world.file("work/b.txt", "second");
    const std::string c = world.file("work/c.txt", "third");
    ASSERT_TRUE(world.finishedWith({a, b, c}));
    ReceiptView& view = *sheet.receiptView();
    ASSERT_NE(view.summary().restoreAllButton(), nullptr);
    EXPECT_EQ(view.summary().restoreAllButton()->text(), QStringLiteral("Restore All 3 Items"));
    sheet.show();
    QTest::qWait(0);

    // "Restore" on the row of b.txt.
    const int bRow = 2; // "Items", a.txt, b.txt
    // Confirms the row number before the click, so that a change in the order of rows fails here
    // and not as a restore of the wrong file.
    ASSERT_EQ(view.rows().index(bRow).data().toString(), QStringLiteral("b.txt"));
    const QRect button = view.restoreButtonRect(bRow);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(view.items().viewport(), Qt::LeftButton, {}, button.center());
    // The restore runs on after the click, and the file can be back before the view has reloaded.
    // Hence two waits: first for the file, then for the summary to count 2 instead of 3.
    ASSERT_TRUE(eventually([&] { return exists(b); }));
    ASSERT_TRUE(eventually([&] {
        // The button is fetched anew and checked for null at each poll, because the summary may
        // replace it while it reloads.
        return view.summary().restoreAllButton() &&
               view.summary().restoreAllButton()->text() == QStringLiteral("Restore All 2 Items");
    }));
    EXPECT_EQ(contentsOf(b), "second");
    EXPECT_TRUE(view.restoreButtonRect(bRow).isEmpty());
    EXPECT_EQ(view.rows().label(bRow).details().front().text,
              QStringLiteral("Moved to the Trash, then restored"));
    EXPECT_FALSE(exists(a));

    // A click beside the button restores nothing.
    QTest::mouseClick(view.items().viewport(), Qt::LeftButton, {},
                      view.items().visualRect(view.rows().index(1)).center());
    // Proving that nothing happens leaves no condition to wait for, so a short fixed time is given
    // for a wrong restore to show itself.
    QTest::qWait(50);
    EXPECT_FALSE(exists(a));

    view.summary().restoreAllButton()->click();
    // The button must also be gone: with a, b and c all back, nothing is left to restore.
    ASSERT_TRUE(eventually([&] { return exists(a) && exists(c) && !view.summary().restoreAllButton(); }));
    EXPECT_EQ(contentsOf(a), "first");
    EXPECT_EQ(contentsOf(c), "third");
    // The message counts what this action restored, a.txt and c.txt, and not b.txt, which was
    // already back.
    EXPECT_EQ(world.model->historyMessage(), QStringLiteral("Restored 2 items."));
}

TEST(ReceiptView, SpaceOnARowIsItsRestore) {
    SheetFixture world;
    CleanupSheet& sheet = world.makeSheet();
    const std::string a = world.file("work/a.txt", "first");
    const std::string b = world.file("work/b.txt", "second");
    ASSERT_TRUE(world.finishedWith({a, b}));
    ReceiptView& view = *sheet.receiptView();
    sheet.show();
    QTest::qWait(0);
    CleanupListView& items = view.items();
    // The header row restores nothing; b.txt's row puts b.txt back, and then nothing more.
    items.setCurrentIndex(view.rows().index(0));
    QTest::keyClick(&items, Qt::Key_Space);
    items.setCurrentIndex(view.rows().index(2));
    QTest::keyClick(&items, Qt::Key_Space);
    ASSERT_TRUE(eventually([&] { return exists(b); }));
    EXPECT_EQ(contentsOf(b), "second");
    // Waits until the row has lost its button, so the next Space meets a restored row and not a
    // restore still under way.
    ASSERT_TRUE(eventually([&] { return view.restoreButtonRect(2).isEmpty(); }));
    QTest::keyClick(&items, Qt::Key_Space);
    QTest::qWait(50);
    // One check for two key presses: neither Space on the header nor the second Space on b.txt's
    // row brought back a.txt.
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(world.model->historyMessage(), QStringLiteral("Restored 1 item."));
}

TEST(ReceiptView, TheSummaryNeverTakesMoreThanAThirdAndScrolls) {
    // A summary of many volumes in a short view: it scrolls in its third, and the items
    // keep the rest.
    CleanupReceipt receipt;
    // Twelve volumes give the summary more rows than a third of the smallest sheet can hold.
    for (int i = 0; i < 12; ++i)
        receipt.space.push_back(
            SpaceObservation{1'000, 2'000, RawPath("/media/disk" + std::to_string(i)), 1'000, 2'000});
    // Enough entries that the list, too, has far more to show than its space.
    for (int i = 0; i < 200; ++i)
        receipt.entries.push_back(
            entry(i, "/home/tester/f" + std::to_string(i), movedTo("f" + std::to_string(i))));
    ReceiptWorld world{receipt};
    ReceiptView& view = world.view();
    world.sheet->resize(CleanupSheet::leastSize);
    world.sheet->show();
    QTest::qWait(0);
    EXPECT_LE(view.summaryArea().height(), view.height() / 3);
    // The content is taller than the area that shows it, which is what makes it scroll rather than
    // be squeezed.
    EXPECT_GT(view.summaryArea().widget()->height(), view.summaryArea().height()) << "it scrolls";
    // A looser bound than the two thirds left by the summary, so spacing between the parts does
    // not fail the test.
    EXPECT_GE(view.items().height(), view.height() / 2);
    // A short summary takes only what it needs.
    ReceiptWorld small{CleanupReceipt{}};
    small.sheet->resize(CleanupSheet::leastSize);
    small.sheet->show();
    QTest::qWait(0);
    EXPECT_LT(small.view().summaryArea().height(), small.view().height() / 3);
    // Area and content are equally high: nothing is cut off and no empty space is left below.
    EXPECT_EQ(small.view().summaryArea().height(), small.view().summaryArea().widget()->height());
}

TEST(ReceiptView, TheRecheckAddsWhatWasObservedSinceEmptyingTheTrashAndGoes) {
    SheetFixture world;
    CleanupReceipt receipt;
    // The readings before and after the job are equal, so a change shown later can come only from
    // the re-check.
    receipt.space = {SpaceObservation{.freeBefore = 5'000'000,
                                      .freeAfter = 5'000'000,
                                      .mountPath = RawPath("/data"),
                                      .availableBefore = 4'000'000,
                                      .availableAfter = 4'000'000}};
    world.endJobsWith(receipt);
    // The re-check reads these figures in place of the disk's. Against the receipt, 7'000'000 -
    // 4'000'000 and 8'000'000 - 5'000'000 both give +3.00 MB, while a mix-up of the pairs would
    // give 2 or 4.
    world.seams.readFreeSpace = [](const RawPath&) {
        return std::optional<FreeSpace>(FreeSpace{7'000'000, 8'000'000});
    };
    world.makeSheet();
    ASSERT_TRUE(world.finishedWith({world.file("work/a")}));
    ReceiptView& view = *world.sheet->receiptView();
    ASSERT_NE(view.summary().recheckButton(), nullptr);
    view.summary().recheckButton()->click();
    // The button goes once the new reading is in, so its absence marks the moment when the rows
    // can be read.
    ASSERT_TRUE(eventually([&] { return view.summary().recheckButton() == nullptr; }));
    const auto rows = statRows(view);
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        std::make_pair(QStringLiteral("Observed since emptying the Trash"),
                                       QStringLiteral("+3.00 MB"))),
              rows.end());
    EXPECT_EQ(
        world.model->recheckMessage(),
        QStringLiteral(
            "Free space rechecked: 3.00 MB more free than before the cleanup (observed, not exclusive to "
            "Brevanto)."));
}

} // namespace
} // namespace brevanto::test
