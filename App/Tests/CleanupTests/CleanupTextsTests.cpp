// The texts of item outcomes, restore outcomes, a restore's summary, interrupted jobs and
// the free-space re-check.

#include "Cleanup/CleanupTexts.h"

#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

// Gives every reason the same sentence, so a text that depends on the reason can only have come
// from the reason, and a text that repeats the sentence shows it was taken from the outcome
// itself.
ItemOutcome skipped(SkipReason reason) {
    return ItemOutcome{ItemOutcome::Skipped{reason, "Its own sentence."}};
}

TEST(CleanupTexts, EachItemOutcomeHasItsLabel) {
    // No sentence stored in an outcome equals its expected label, so a label that returned the
    // stored sentence would fail here. The table is written by hand: a reason added to SkipReason
    // is covered only once it gets a row.
    const std::pair<ItemOutcome, const char*> cases[] = {
        {ItemOutcome{ItemOutcome::MovedToTrash{}}, "In the Trash"},
        {ItemOutcome{ItemOutcome::Failed{13, "Permission denied."}}, "Failed"},
        {ItemOutcome{ItemOutcome::Unknown{"Lost."}}, "Unknown"},
        {skipped(SkipReason::deselected), "Deselected"},
        {skipped(SkipReason::cancelled), "Stopped before this item"},
        {skipped(SkipReason::outsideScope), "Outside the allowed folders"},
        {skipped(SkipReason::protectedLocation), "Protected"},
        {skipped(SkipReason::missing), "No longer exists"},
        {skipped(SkipReason::parentChanged), "Its folder changed"},
        {skipped(SkipReason::identityChanged), "Replaced by another item"},
        {skipped(SkipReason::contentChanged), "Modified after review"},
        {skipped(SkipReason::protectedFlags), "Locked or protected"},
        {skipped(SkipReason::running), "App is running"},
        {skipped(SkipReason::trashUnavailable), "No usable Trash"},
        {skipped(SkipReason::changedDuringMove), "Changed during the move"},
        {skipped(SkipReason::stoppedAfterError), "Not moved (job stopped)"},
    };
    for (const auto& [outcome, label] : cases)
        EXPECT_EQ(CleanupTexts::label(outcome), QString::fromUtf8(label));
}

TEST(CleanupTexts, AnItemsDetailSaysWhereItWentOrGivesItsOwnSentence) {
    // The byte 0xFF can't occur in valid UTF-8, yet a file name on Linux may hold it. The detail
    // has to spell it out as the four visible characters \xFF instead of losing it in the
    // conversion to QString.
    ItemOutcome moved{
        ItemOutcome::MovedToTrash{RawPath("/home/u/.local/share/Trash/files"), {}, "r\xff.txt"}};
    EXPECT_EQ(CleanupTexts::detail(moved),
              QStringLiteral("As r\\xFF.txt in /home/u/.local/share/Trash/files"));
    // Skipped, failed and unknown outcomes give back their stored sentence unchanged; the error
    // number 13 of the failure doesn't show up in the text.
    EXPECT_EQ(CleanupTexts::detail(skipped(SkipReason::missing)), QStringLiteral("Its own sentence."));
    EXPECT_EQ(CleanupTexts::detail(ItemOutcome{ItemOutcome::Failed{13, "Permission denied."}}),
              QStringLiteral("Permission denied."));
    EXPECT_EQ(CleanupTexts::detail(ItemOutcome{ItemOutcome::Unknown{"Lost."}}), QStringLiteral("Lost."));
}

TEST(CleanupTexts, EachRestoreOutcomeHasItsLabel) {
    EXPECT_EQ(CleanupTexts::label(RestoreOutcome{RestoreOutcome::Restored{RawPath("/home/u/a")}}),
              QStringLiteral("Restored to /home/u/a"));
    // The first "(restored)" belongs to the path itself; only the second bracket is added by the
    // label.
    EXPECT_EQ(
        CleanupTexts::label(RestoreOutcome{RestoreOutcome::RestoredAs{RawPath("/home/u/a (restored)")}}),
        QStringLiteral("Restored as /home/u/a (restored) (the original name was taken)"));
    EXPECT_EQ(CleanupTexts::label(RestoreOutcome{RestoreOutcome::Unavailable{"It is gone."}}),
              QStringLiteral("Not restored: It is gone."));
    EXPECT_EQ(CleanupTexts::label(RestoreOutcome{RestoreOutcome::Failed{5, "Input/output error."}}),
              QStringLiteral("Restore failed: Input/output error."));
}

TEST(CleanupTexts, ARestoresSummaryCountsWhatCameBackRenamedAndWhatDidNot) {
    const RestoreOutcome back{RestoreOutcome::Restored{RawPath("/a")}};
    const RestoreOutcome renamed{RestoreOutcome::RestoredAs{RawPath("/b (restored)")}};
    const RestoreOutcome gone{RestoreOutcome::Unavailable{"Gone."}};
    const RestoreOutcome failed{RestoreOutcome::Failed{5, "Broken."}};
    // A renamed item counts twice: among the restored ones and in the sentence on new names. So
    // back, renamed and gone give 2 restored, 1 renamed and 1 not restored. Unavailable and failed
    // outcomes share one count, and a sentence whose count is zero is left out, except the first.
    const std::pair<std::map<std::int64_t, RestoreOutcome>, const char*> cases[] = {
        {{}, "Restored 0 items."},
        {{{0, back}}, "Restored 1 item."},
        {{{0, back}, {1, renamed}, {2, gone}},
         "Restored 2 items. 1 got a new name because the original name was taken. 1 could not be restored; "
         "see "
         "each item."},
        {{{0, gone}, {1, failed}}, "Restored 0 items. 2 could not be restored; see each item."},
        {{{0, renamed}, {1, renamed}},
         "Restored 2 items. 2 got a new name because the original name was taken."},
    };
    for (const auto& [outcomes, text] : cases)
        EXPECT_EQ(CleanupTexts::restoreSummary(outcomes), QString::fromUtf8(text));
}

TEST(CleanupTexts, InterruptedJobsAreCountedInTheirNumber) {
    // Noun and verb change together: "cleanup was" for one, "cleanups were" for more.
    EXPECT_EQ(
        CleanupTexts::interruptedJobs(1),
        QStringLiteral("1 cleanup was interrupted. What happened to each item is shown in Cleanup History."));
    EXPECT_EQ(CleanupTexts::interruptedJobs(2),
              QStringLiteral(
                  "2 cleanups were interrupted. What happened to each item is shown in Cleanup History."));
}

TEST(CleanupTexts, ARecheckComparesWithTheFreeSpaceBeforeTheCleanupInDecimalUnits) {
    // With 1 as the figure after the job, a text that used it by mistake would stand out: a start
    // of 1,000,000,000 would read as about 1 GB less instead of 2.50 GB more.
    auto measured = [](std::optional<std::int64_t> before, std::optional<std::int64_t> after) {
        RecoveryMeasurement m;
        m.freeBefore = before;
        m.freeAfter = 1; // the figure after the job plays no part
        m.freeAfterRecheck = after;
        return CleanupTexts::recheckResult(m);
    };
    const QString end = QStringLiteral(" than before the cleanup (observed, not exclusive to Brevanto).");
    // One missing figure is enough to make the change unknown, even though the recheck itself gave
    // 5.
    EXPECT_EQ(measured(std::nullopt, 5), QStringLiteral("Free space rechecked: unknown") + end);
    // 3,500,000,000 - 1,000,000,000 = 2,500,000,000 bytes, which is 2.50 in units of 1000 and
    // would be 2.33 in units of 1024.
    EXPECT_EQ(measured(1'000'000'000, 3'500'000'000),
              QStringLiteral("Free space rechecked: 2.50 GB more free") + end);
    // The direction is told by the word "less", so the figure carries no sign.
    EXPECT_EQ(measured(3'500'000'000, 1'000'000'000),
              QStringLiteral("Free space rechecked: 2.50 GB less free") + end);
    EXPECT_EQ(measured(7, 7), QStringLiteral("Free space rechecked: 0 bytes more free") + end);
    // -1 minus the largest value is exactly the smallest 64-bit value. It still fits, but its
    // positive counterpart, 2^63 or about 9.22 EB, doesn't, so the size can't be had by plain
    // negation. The 31 characters end on the "l" of "less", which checks the direction too.
    EXPECT_EQ(measured(std::numeric_limits<std::int64_t>::max(), -1).left(31),
              QStringLiteral("Free space rechecked: 9.22 EB l"));
    EXPECT_EQ(CleanupTexts::recheckUnreadable(RawPath("/media/gone")),
              QStringLiteral("Free space could not be read again for /media/gone."));
}

} // namespace
} // namespace brevanto::test
