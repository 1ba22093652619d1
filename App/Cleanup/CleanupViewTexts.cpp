/*
 * Builds the strings and status symbols for the cleanup sheet, the receipt and the history list
 * out of fixed words, grouped counts and formatted byte sizes. The functions keep no state: each
 * reads the session, receipt, entry or count it is given and returns a new value. What became of
 * an item or a restore is worded by CleanupTexts, and this code adds the counts, signs, symbols
 * and separators around it. Fixed texts from the header become Qt texts through the shown
 * overloads.
 */
#include "Cleanup/CleanupViewTexts.h"

#include "Cleanup/CleanupTexts.h"
#include "Design/DateFormatting.h"
#include "Model/ModelTexts.h"

#include <algorithm>
#include <variant>

namespace brevanto::CleanupViewTexts {

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

QString bytes(std::int64_t count, ByteUnitStyle style) {
    return qtText(ByteFormatting::string(count, style));
}

/// "Move 1 Item", "Restore All 4 Items": the count grouped, the noun singular only for one.
QString countedItems(std::int64_t count) {
    // Only exactly 1 takes the singular, so an empty count reads "0 Items".
    return grouped(count) + (count == 1 ? QStringLiteral(" Item") : QStringLiteral(" Items"));
}

} // namespace

QString shown(const PlatformText& text) {
    return shown(text.shown());
}

QString shown(std::string_view text) {
    // The length is passed along because a string_view need not end in a null byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString moveButtonTitle(std::int64_t selected) {
    return QStringLiteral("Move ") + countedItems(selected) + QStringLiteral(" to Trash");
}

QString selectionSummary(const CleanupSession& session, ByteUnitStyle style) {
    const auto selected = static_cast<std::int64_t>(session.selectedItems().size());
    // The second number counts the whole plan, whether or not an item is selected.
    QString text = grouped(selected) + QStringLiteral(" of ") +
                   grouped(static_cast<std::int64_t>(session.plan.items.size())) +
                   QStringLiteral(" selected") + separator;
    if (session.selectedBytesIsLowerBound())
        text += QStringLiteral("at least ");
    return text + bytes(session.selectedBytes(), style);
}

std::int64_t currentItem(std::int64_t done, std::int64_t total) {
    // Once the last item is done, done + 1 would pass the end: with 5 items, done 4 gives 5 and
    // done 5 still gives 5.
    return std::min(done + 1, total);
}

QString progressLine(std::int64_t done, std::int64_t total) {
    return QStringLiteral("Moving item ") + grouped(currentItem(done, total)) + QStringLiteral(" of ") +
           grouped(total) + QStringLiteral(" to the Trash\u2026");
}

std::int64_t progressTotal(std::int64_t total) {
    // Totals of 0 and 1 both give 1, so the bar never gets an empty range.
    return total >= 2 ? total : 1;
}

QString sizeLine(const CleanupItem& item, ByteUnitStyle style) {
    // Tests for a missing figure, not for zero: an item measured at 0 bytes still shows its size.
    if (!item.measuredBytes)
        return QStringLiteral("Size unknown");
    const QString size = bytes(*item.measuredBytes, style);
    return item.measurementComplete ? size : QStringLiteral("At least ") + size;
}

QString riskLine(RiskLevel risk) {
    switch (risk) {
    case RiskLevel::lowRiskTransient:
        return QStringLiteral("Temporary");
    case RiskLevel::rebuildable:
        return QStringLiteral("Rebuilt when needed");
    case RiskLevel::reviewRequired:
        return QStringLiteral("Review");
    case RiskLevel::protected_:
        return QStringLiteral("Protected");
    }
    // Reached only by a value outside the four levels, which then shows as an empty text.
    return {};
}

QString movedSummary(const CleanupReceipt& receipt, ByteUnitStyle style) {
    // The move is set against all entries of the receipt, so skipped, failed and unreached items
    // count in the second number.
    return grouped(receipt.movedCount()) + QStringLiteral(" of ") +
           grouped(static_cast<std::int64_t>(receipt.entries.size())) + QStringLiteral(" items") + separator +
           bytes(receipt.bytesMovedToTrash(), style) + QStringLiteral(" measured before the move");
}

QString freeSpaceLabel(const SpaceObservation& observation) {
    return QStringLiteral("Free space on ") + qtText(observation.mountPath.displayString());
}

QString observedChange(const SpaceObservation& observation, ByteUnitStyle style) {
    std::optional<std::int64_t> change = observation.change();
    // A missing change is kept apart from a change of 0, which is a real reading and is shown with
    // a plus sign.
    if (!change)
        return QStringLiteral("Unknown");
    return signedSize(*change, style) + QStringLiteral(" observed");
}

QString signedSize(std::int64_t difference, ByteUnitStyle style) {
    // The sign is written here and the size comes unsigned from magnitude, so the difference is
    // never negated in this function.
    return (difference < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
           CleanupTexts::magnitude(difference, style);
}

QString restoreAllTitle(std::int64_t inTrash) {
    return QStringLiteral("Restore All ") + countedItems(inTrash);
}

std::int64_t inTrashCount(const CleanupReceipt& receipt) {
    // Counts by the present state of each entry, so the number falls below movedCount once items
    // are restored or found gone.
    return std::count_if(receipt.entries.begin(), receipt.entries.end(),
                         [](const CleanupReceipt::Entry& entry) { return entry.isInTrash(); });
}

QString historySubtitle(const CleanupReceipt& receipt) {
    const std::int64_t moved = receipt.movedCount();
    const std::int64_t inTrash = inTrashCount(receipt);
    QString text =
        DateFormatting::dateTime(receipt.startedAt) + separator + grouped(moved) + QStringLiteral(" moved");
    // With 3 moved and 1 restored this adds "2 still in Trash"; with all 3 restored it adds "0
    // still in Trash".
    if (inTrash != moved)
        text += separator + grouped(inTrash) + QStringLiteral(" still in Trash");
    if (receipt.wasInterrupted)
        text += separator + QStringLiteral("interrupted");
    return text;
}

Status status(const CleanupReceipt::Entry& entry) {
    // Must come first, since everything below reads the outcome.
    if (!entry.outcome)
        return {"minus.circle", QStringLiteral("Not reached")};
    const ItemOutcome& outcome = *entry.outcome;
    const QString label = CleanupTexts::label(outcome);
    if (outcome.isMoved()) {
        if (entry.isInTrash())
            return {"trash", label};
        // A restore found the Trash emptied of it: nothing is left to put back.
        if (entry.isGoneFromTrash())
            return {"trash.slash", shown(goneLine)};
        // The remaining case: a moved entry that is neither in the Trash nor gone from it reads as
        // restored.
        return {"arrow.uturn.backward.circle", shown(restoredLine)};
    }
    // Only an item the user deselected gets the plain circle; every other skip reason shares the
    // arrow.
    if (const auto* skipped = std::get_if<ItemOutcome::Skipped>(&outcome.value))
        return {skipped->reason == SkipReason::deselected ? "circle" : "arrow.uturn.left.circle", label};
    if (std::holds_alternative<ItemOutcome::Failed>(outcome.value))
        return {"xmark.octagon", label};
    return {"questionmark.circle", label};
}

QStringList entryDetails(const CleanupReceipt::Entry& entry) {
    QStringList lines;
    if (entry.outcome) {
        QString detail = CleanupTexts::detail(*entry.outcome);
        if (!detail.isEmpty())
            lines.push_back(std::move(detail));
        // The settling note needs an outcome to refer to, while the restore attempts below are
        // listed with or without one.
        if (entry.reconciled)
            lines.push_back(shown(settledLine));
    }
    for (const RestoreOutcome& restore : entry.restores)
        lines.push_back(CleanupTexts::label(restore));
    return lines;
}

} // namespace brevanto::CleanupViewTexts
