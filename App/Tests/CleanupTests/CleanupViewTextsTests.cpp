// The texts of the cleanup sheet, the receipt and the settings pane that are built from
// counts, sizes and outcomes, and the Linux wording beside the other platform's.

#include "Cleanup/CleanupReviews.h"
#include "Cleanup/CleanupTexts.h"
#include "Cleanup/CleanupViewTexts.h"
#include "Model/ModelTexts.h"
#include "SheetFixture.h"

#include <gtest/gtest.h>
#include <limits>

namespace brevanto::test {
namespace {

using namespace CleanupViewTexts;

// Zero takes the plural, so the singular depends on the count being exactly one, not on it being
// below two.
TEST(CleanupViewTexts, CountsAreDigitsWithTheNounSingularOnlyForOne) {
    EXPECT_EQ(moveButtonTitle(0), QStringLiteral("Move 0 Items to Trash"));
    EXPECT_EQ(moveButtonTitle(1), QStringLiteral("Move 1 Item to Trash"));
    EXPECT_EQ(moveButtonTitle(12), QStringLiteral("Move 12 Items to Trash"));
    EXPECT_EQ(restoreAllTitle(1), QStringLiteral("Restore All 1 Item"));
    EXPECT_EQ(restoreAllTitle(4), QStringLiteral("Restore All 4 Items"));
}

TEST(CleanupViewTexts, TheProgressLineNeverPassesTheTotalAndTheBarsTotalIsAtLeastOne) {
    // The line names the item being worked on, which is one more than those done, but no more than
    // the total: 4 done of 5 gives 5, 5 done of 5 stays at 5 instead of 6, and 0 of 0 stays at 0.
    // The bar's total differs from the real one only for an empty job, where it is 1.
    struct Case {
        std::int64_t done, total;
        const char* line;
        std::int64_t barTotal;
    } cases[] = {
        {0, 5, "Moving item 1 of 5 to the Trash\u2026", 5},
        {4, 5, "Moving item 5 of 5 to the Trash\u2026", 5},
        {5, 5, "Moving item 5 of 5 to the Trash\u2026", 5},
        {0, 1, "Moving item 1 of 1 to the Trash\u2026", 1},
        {0, 0, "Moving item 0 of 0 to the Trash\u2026", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progressLine(c.done, c.total), QString::fromUtf8(c.line));
        EXPECT_EQ(progressTotal(c.total), c.barTotal);
    }
}

TEST(CleanupViewTexts, AnItemsSizeAndRisk) {
    // The one item is filled in step by step, so the order of the checks matters: first no figure,
    // then a figure from an unfinished measurement, then a finished one. Only the last drops "At
    // least".
    CleanupItem item;
    EXPECT_EQ(sizeLine(item, ByteUnitStyle::decimal), QStringLiteral("Size unknown"));
    item.measuredBytes = 12'000;
    EXPECT_EQ(sizeLine(item, ByteUnitStyle::decimal), QStringLiteral("At least 12.0 KB"));
    item.measurementComplete = true;
    EXPECT_EQ(sizeLine(item, ByteUnitStyle::decimal), QStringLiteral("12.0 KB"));
    // 12,000 / 1024 = 11.72, shown with three digits as 11.7 KiB; the unit's name changes along
    // with the divisor.
    EXPECT_EQ(sizeLine(item, ByteUnitStyle::binary), QStringLiteral("11.7 KiB"));

    EXPECT_EQ(riskLine(RiskLevel::lowRiskTransient), QStringLiteral("Temporary"));
    EXPECT_EQ(riskLine(RiskLevel::rebuildable), QStringLiteral("Rebuilt when needed"));
    EXPECT_EQ(riskLine(RiskLevel::reviewRequired), QStringLiteral("Review"));
    EXPECT_EQ(riskLine(RiskLevel::protected_), QStringLiteral("Protected"));
}

TEST(CleanupViewTexts, TheSelectionSummaryCountsEachObjectOnceAndSaysWhenItIsALowerBound) {
    CleanupSession session;
    // An empty plan is an exact zero, not a lower bound, so there is no "at least".
    EXPECT_EQ(selectionSummary(session, ByteUnitStyle::decimal),
              QStringLiteral("0 of 0 selected \u00B7 0 bytes"));
    // The sums below rely on the fixture's entry giving each item a complete measurement that
    // shows as 4.00 KB.
    session.plan.items = {entry(0, "/a", std::nullopt).item, entry(1, "/b", std::nullopt).item,
                          entry(2, "/c", std::nullopt).item};
    session.plan.items[1].expected.identity = FileIdentity{1, 7};
    session.plan.items[2].expected.identity = FileIdentity{1, 7}; // a hard link of the second
    // All three items count as selected, but the second and third have the same identity and so
    // take up space once: 4.00 + 4.00 = 8.00 KB, not 12.00.
    EXPECT_EQ(selectionSummary(session, ByteUnitStyle::decimal),
              QStringLiteral("3 of 3 selected \u00B7 8.00 KB"));
    // An item without a size adds nothing to the sum, yet it turns the sum into a lower bound:
    // what remains is the 4.00 KB of the linked pair.
    session.plan.items[0].measuredBytes.reset();
    EXPECT_EQ(selectionSummary(session, ByteUnitStyle::decimal),
              QStringLiteral("3 of 3 selected \u00B7 at least 4.00 KB"));
    // Leaving out the first item also removes its missing size, so "at least" must now come from
    // the unfinished measurement of the second. The total in "2 of 3" still includes the item left
    // out.
    session.excluded = {0};
    session.plan.items[1].measurementComplete = false;
    EXPECT_EQ(selectionSummary(session, ByteUnitStyle::decimal),
              QStringLiteral("2 of 3 selected \u00B7 at least 4.00 KB"));
}

TEST(CleanupViewTexts, AnObservedChangeIsSignedWithTheMinusSignAndUnknownWithoutAFigure) {
    // Both free-space figures start out empty. The next steps add one at a time to show that a
    // change needs the two of them.
    SpaceObservation observed{.mountPath = RawPath("/home")};
    EXPECT_EQ(freeSpaceLabel(observed), QStringLiteral("Free space on /home"));
    EXPECT_EQ(observedChange(observed, ByteUnitStyle::decimal), QStringLiteral("Unknown"));
    observed.availableBefore = 5'000'000;
    EXPECT_EQ(observedChange(observed, ByteUnitStyle::decimal), QStringLiteral("Unknown"));
    observed.availableAfter = 6'200'000;
    EXPECT_EQ(observedChange(observed, ByteUnitStyle::decimal), QStringLiteral("+1.20 MB observed"));
    // 2,000,000 - 5,000,000 = -3,000,000. The expected sign is U+2212, so an ordinary hyphen, as
    // number formatting commonly gives, would fail.
    observed.availableAfter = 2'000'000;
    EXPECT_EQ(observedChange(observed, ByteUnitStyle::decimal), QStringLiteral("\u22123.00 MB observed"));
    // No change counts as positive and gets a plus sign.
    observed.availableAfter = 5'000'000;
    EXPECT_EQ(observedChange(observed, ByteUnitStyle::decimal), QStringLiteral("+0 bytes observed"));
    // The smallest 64-bit value has no positive counterpart in the same type, so its size of 2^63
    // bytes must be found without negating it as a signed number.
    EXPECT_EQ(signedSize(std::numeric_limits<std::int64_t>::min(), ByteUnitStyle::decimal),
              QStringLiteral("\u22129.22 EB"));
}

TEST(CleanupViewTexts, AReceiptsTotalsCountItemsInThePluralWhateverTheCount) {
    CleanupReceipt receipt;
    EXPECT_EQ(movedSummary(receipt, ByteUnitStyle::decimal),
              QStringLiteral("0 of 0 items \u00B7 0 bytes measured before the move"));
    // The second entry has no outcome: it counts towards the total of 2, but neither its size nor
    // the item itself is added to what was moved.
    receipt.entries = {entry(0, "/home/tester/a", movedTo("a")), entry(1, "/home/tester/b", std::nullopt)};
    EXPECT_EQ(movedSummary(receipt, ByteUnitStyle::decimal),
              QStringLiteral("1 of 2 items \u00B7 4.00 KB measured before the move"));
    EXPECT_EQ(inTrashCount(receipt), 1);
}

TEST(CleanupViewTexts, EveryCountIsGroupedAsThePagesShowCounts) {
    // As the explorer's "5,000 selected" beside them.
    EXPECT_EQ(moveButtonTitle(5000), "Move 5,000 Items to Trash");
    EXPECT_EQ(restoreAllTitle(1234), "Restore All 1,234 Items");
    // The number shown is 4,999 + 1, so the grouping has to be applied after the one is added.
    EXPECT_EQ(progressLine(4999, 5000), "Moving item 5,000 of 5,000 to the Trash\u2026");
    EXPECT_EQ(CleanupTexts::interruptedJobs(1000),
              "1,000 cleanups were interrupted. What happened to each item is shown in Cleanup History.");
    std::vector<RawPath> paths;
    // Each path is different, so the 5,000 in the title doesn't depend on how repeated paths would
    // be treated.
    for (int i = 0; i < 5000; ++i)
        paths.emplace_back("/home/tester/f" + std::to_string(i));
    EXPECT_EQ(CleanupReviews::manualSelection(paths).title, "Move 5,000 items to the Trash");
    EXPECT_EQ(counted(1000, "item"), "1,000 items");
    std::map<std::int64_t, RestoreOutcome> outcomes;
    // The keys must differ, since a map would keep just one outcome per key and the count would
    // fall short of 1,200.
    for (std::int64_t i = 0; i < 1200; ++i)
        outcomes[i] = RestoreOutcome{RestoreOutcome::Unavailable{"gone"}};
    EXPECT_EQ(CleanupTexts::restoreSummary(outcomes),
              "Restored 0 items. 1,200 could not be restored; see each item.");
}

TEST(CleanupViewTexts, EachEntryHasTheStatusOfItsOutcome) {
    const RestoreOutcome back{RestoreOutcome::Restored{RawPath("/home/tester/a")}};
    const RestoreOutcome refused{RestoreOutcome::Unavailable{"It is gone."}};
    // The outcome of the move is looked at first, and the restores refine it only for an item that
    // was moved. A refused restore therefore leaves "Not reached" and "In the Trash" as they are,
    // while a later success after a refusal gives "then restored". Two Unavailable restores can
    // differ in status: the sentence goneFromTrash marks the item as no longer there, whereas "It
    // is gone." doesn't.
    struct Case {
        const char* name;
        CleanupReceipt::Entry entry;
        Status status;
    } cases[] = {
        {"not reached", entry(0, "/a", std::nullopt, {refused}), {"minus.circle", "Not reached"}},
        {"in the Trash", entry(0, "/a", movedTo("a"), {refused}), {"trash", "In the Trash"}},
        {"restored",
         entry(0, "/a", movedTo("a"), {refused, back}),
         {"arrow.uturn.backward.circle", "Moved to the Trash, then restored"}},
        {"found gone from the Trash",
         entry(0, "/a", movedTo("a"),
               {RestoreOutcome{RestoreOutcome::Unavailable{std::string(RestoreOutcome::goneFromTrash)}}}),
         {"trash.slash", "Moved to the Trash, no longer there"}},
        {"deselected",
         entry(0, "/a", ItemOutcome{ItemOutcome::Skipped{SkipReason::deselected, "Left out."}}),
         {"circle", "Deselected"}},
        {"skipped otherwise",
         entry(0, "/a", ItemOutcome{ItemOutcome::Skipped{SkipReason::missing, "Gone."}}),
         {"arrow.uturn.left.circle", "No longer exists"}},
        {"failed",
         entry(0, "/a", ItemOutcome{ItemOutcome::Failed{EACCES, "Denied."}}),
         {"xmark.octagon", "Failed"}},
        {"unknown",
         entry(0, "/a", ItemOutcome{ItemOutcome::Unknown{"Lost."}}),
         {"questionmark.circle", "Unknown"}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure's message, as all rows share the same check.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(status(c.entry), c.status);
    }
}

TEST(CleanupViewTexts, AnEntrysDetailsAreItsOutcomeItsSettlingAndEachRestore) {
    // The name in the Trash, "a 2", differs from the original "/a", so the first line shows which
    // of the two is used. The restores must come out in the order they were tried.
    CleanupReceipt::Entry moved = entry(0, "/a", movedTo("a 2"),
                                        {RestoreOutcome{RestoreOutcome::Unavailable{"It is gone."}},
                                         RestoreOutcome{RestoreOutcome::Restored{RawPath("/a")}}});
    moved.reconciled = true;
    // The extra parentheses keep the macro from taking the commas between the braces as separators
    // of its own arguments; a list of one string needs none.
    EXPECT_EQ(entryDetails(moved), (QStringList{"As a 2 in /home/tester/.local/share/Trash/files",
                                                "Settled after the app stopped during the cleanup.",
                                                "Not restored: It is gone.", "Restored to /a"}));
    // Without an outcome only the restores are said, reconciled or not.
    CleanupReceipt::Entry unreached =
        entry(0, "/a", std::nullopt, {RestoreOutcome{RestoreOutcome::Unavailable{"No."}}});
    unreached.reconciled = true;
    EXPECT_EQ(entryDetails(unreached), QStringList{"Not restored: No."});
}

TEST(CleanupViewTexts, TheLinuxWordingNamesTheFileManagerAndTheSystem) {
    EXPECT_TRUE(shown(trashStillUsesSpace).contains(QStringLiteral("empty the Trash in your file manager")));
    // The other platform's text is read directly, past shown, so its wording is checked in a Linux
    // build too.
    EXPECT_TRUE(
        QString::fromUtf8(trashStillUsesSpace.darwinText.data()).contains(QStringLiteral("in the Finder")));
    EXPECT_TRUE(shown(recheckTooltip)
                    .startsWith(QStringLiteral(
                        "Read the volume again after you emptied the Trash in your file manager")));
    // The rows are reached by position: home folder first, then app data, then whole applications.
    // Moving or inserting a row means changing these indexes.
    EXPECT_EQ(shown(scopeRows[1].label), QStringLiteral("App data"));
    EXPECT_EQ(
        shown(scopeRows[1].value),
        QStringLiteral("App caches, settings, support files and logs in ~/.cache, ~/.config and ~/.local"));
    EXPECT_EQ(
        shown(scopeRows[2].value),
        QStringLiteral("Whole applications installed in your home folder; never those of a package manager"));
    EXPECT_EQ(shown(scopeRows[0].label), QStringLiteral("Your home folder"));
}

} // namespace
} // namespace brevanto::test
