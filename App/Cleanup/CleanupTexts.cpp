/*
 * Turns the outcomes of cleaning and restoring into the sentences the user reads, as free
 * functions that keep no state. An outcome is a variant, and the functions test its alternatives
 * one by one. For a cleaned item, label() gives the short status and detail() the explanation
 * beside it; a restore outcome has both in one line. The remaining functions put counts and
 * free-space differences into words.
 */
#include "Cleanup/CleanupTexts.h"

#include "Model/ModelTexts.h"
#include "StorageDomain/ByteFormatting.h"

#include <cstdlib>
#include <limits>
#include <variant>

namespace brevanto::CleanupTexts {

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a reason is added. The empty string after it is reached only by a value that none of the
// cases names.
QString skipLabel(SkipReason reason) {
    switch (reason) {
    case SkipReason::deselected:
        return QStringLiteral("Deselected");
    case SkipReason::cancelled:
        return QStringLiteral("Stopped before this item");
    case SkipReason::outsideScope:
        return QStringLiteral("Outside the allowed folders");
    case SkipReason::protectedLocation:
        return QStringLiteral("Protected");
    case SkipReason::missing:
        return QStringLiteral("No longer exists");
    case SkipReason::parentChanged:
        return QStringLiteral("Its folder changed");
    case SkipReason::identityChanged:
        return QStringLiteral("Replaced by another item");
    case SkipReason::contentChanged:
        return QStringLiteral("Modified after review");
    case SkipReason::protectedFlags:
        return QStringLiteral("Locked or protected");
    case SkipReason::running:
        return QStringLiteral("App is running");
    case SkipReason::trashUnavailable:
        return QStringLiteral("No usable Trash");
    case SkipReason::changedDuringMove:
        return QStringLiteral("Changed during the move");
    case SkipReason::stoppedAfterError:
        return QStringLiteral("Not moved (job stopped)");
    }
    return {};
}

QString pathText(const RawPath& path) {
    return qtText(path.displayString());
}

} // namespace

// Whatever is not moved, skipped or failed is reported as "Unknown", so an alternative added later
// would get that label until it has a branch of its own.
QString label(const ItemOutcome& outcome) {
    if (outcome.isMoved())
        return QStringLiteral("In the Trash");
    if (const auto* skipped = std::get_if<ItemOutcome::Skipped>(&outcome.value))
        return skipLabel(skipped->reason);
    if (std::holds_alternative<ItemOutcome::Failed>(outcome.value))
        return QStringLiteral("Failed");
    return QStringLiteral("Unknown");
}

QString detail(const ItemOutcome& outcome) {
    if (const auto* moved = std::get_if<ItemOutcome::MovedToTrash>(&outcome.value))
        return QStringLiteral("As ") + qtText(DisplayName::render(moved->trashName)) +
               QStringLiteral(" in ") + pathText(moved->trash);
    if (const auto* skipped = std::get_if<ItemOutcome::Skipped>(&outcome.value))
        return qtText(skipped->detail);
    if (const auto* failed = std::get_if<ItemOutcome::Failed>(&outcome.value))
        return qtText(failed->detail);
    // Only Unknown is expected to be left here. std::get throws std::bad_variant_access for any
    // other alternative, so a new one needs a branch above this line.
    return qtText(std::get<ItemOutcome::Unknown>(outcome.value).detail);
}

QString label(const RestoreOutcome& outcome) {
    if (const auto* restored = std::get_if<RestoreOutcome::Restored>(&outcome.value))
        return QStringLiteral("Restored to ") + pathText(restored->path);
    if (const auto* renamed = std::get_if<RestoreOutcome::RestoredAs>(&outcome.value))
        return QStringLiteral("Restored as ") + pathText(renamed->path) +
               QStringLiteral(" (the original name was taken)");
    if (const auto* unavailable = std::get_if<RestoreOutcome::Unavailable>(&outcome.value))
        return QStringLiteral("Not restored: ") + qtText(unavailable->detail);
    // The error number is for the journal, not for the user.
    return QStringLiteral("Restore failed: ") +
           qtText(std::get<RestoreOutcome::Failed>(outcome.value).detail);
}

// Renamed items are counted separately from restored ones, and what was not restored is the map's
// size less the restored. With five outcomes, three of them restored and one of those under a new
// name, the counts are 3, 1 and 2. The second and third sentences appear only when their count is
// above zero, so an empty map gives just the first, with 0.
QString restoreSummary(const std::map<std::int64_t, RestoreOutcome>& outcomes) {
    std::int64_t restored = 0;
    std::int64_t renamed = 0;
    for (const auto& [item, outcome] : outcomes) {
        if (outcome.didRestore())
            ++restored;
        if (std::holds_alternative<RestoreOutcome::RestoredAs>(outcome.value))
            ++renamed;
    }
    const auto notRestored = static_cast<std::int64_t>(outcomes.size()) - restored;
    QString text = QStringLiteral("Restored ") + counted(restored, "item") + QLatin1Char('.');
    if (renamed > 0)
        text += QLatin1Char(' ') + grouped(renamed) +
                QStringLiteral(" got a new name because the original name was taken.");
    if (notRestored > 0)
        text += QLatin1Char(' ') + grouped(notRestored) +
                QStringLiteral(" could not be restored; see each item.");
    return text;
}

// Only a count of exactly 1 takes the singular; 0 reads "cleanups were".
QString interruptedJobs(std::int64_t count) {
    return grouped(count) + (count == 1 ? QStringLiteral(" cleanup was") : QStringLiteral(" cleanups were")) +
           QStringLiteral(" interrupted. What happened to each item is shown in Cleanup History.");
}

QString recheckUnreadable(const RawPath& mountPath) {
    return QStringLiteral("Free space could not be read again for ") + pathText(mountPath) + QLatin1Char('.');
}

// Drops the sign, which the caller puts into words: -1500 is formatted as 1500. The smallest
// 64-bit value has no positive counterpart, so std::abs would overflow on it; the largest value,
// one less in size, stands in.
QString magnitude(std::int64_t difference, ByteUnitStyle style) {
    const std::int64_t size = difference == std::numeric_limits<std::int64_t>::min()
                                  ? std::numeric_limits<std::int64_t>::max()
                                  : std::abs(difference);
    return qtText(ByteFormatting::string(size, style));
}

QString recheckResult(const RecoveryMeasurement& measurement) {
    QString change = QStringLiteral("unknown");
    // A difference of -2000000 is shown as the size of 2000000 followed by "less free"; zero and
    // above take "more free". Decimal units are used here whatever unit style is set elsewhere.
    if (auto difference = measurement.observedChangeSinceRecheck())
        change = magnitude(*difference, ByteUnitStyle::decimal) +
                 (*difference < 0 ? QStringLiteral(" less free") : QStringLiteral(" more free"));
    return QStringLiteral("Free space rechecked: ") + change +
           QStringLiteral(" than before the cleanup (observed, not exclusive to Brevanto).");
}

} // namespace brevanto::CleanupTexts
