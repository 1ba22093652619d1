#pragma once
// The texts of the cleanup sheet, its review list, the receipt view and the Cleanup
// settings pane: the counts and sizes built from fixed pieces with plain digits, the
// line of each item's state, and the sentences that name what differs on Linux, each
// beside the other platform's wording.

#include "Cleanup/CleanupSession.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/RecoveryModels.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brevanto::CleanupViewTexts {

/// The wording of this platform, as a Qt text.
QString shown(const PlatformText& text);
/// A fixed text of these views, as a Qt text.
QString shown(std::string_view text);

// MARK: The sheet

inline constexpr std::string_view safeModeBanner =
    "Safe mode is on: nothing can be moved. Turn on \u201CAllow moving items to the Trash\u201D in "
    "Settings \u203A Cleanup.";
inline constexpr std::string_view fixtureNote = "Test mode: only the test fixture folder can change.";
inline constexpr std::string_view willMoveHeader = "Will be moved to the Trash";
inline constexpr std::string_view willNotMoveHeader = "Will not be moved";
inline constexpr std::string_view nothingToMove = "Nothing to move.";

/// "Move 1 Item to Trash", "Move 12 Items to Trash".
QString moveButtonTitle(std::int64_t selected);
/// "2 of 3 selected · at least 1.2 GB".
QString selectionSummary(const CleanupSession& session, ByteUnitStyle style);
/// The item being moved: one past those handled, never past the total.
std::int64_t currentItem(std::int64_t done, std::int64_t total);
/// "Moving item 5 of 5 to the Trash…".
QString progressLine(std::int64_t done, std::int64_t total);
/// The progress bar's total: the plan's items when there are two or more, else 1.
std::int64_t progressTotal(std::int64_t total);

// Quitting while a job runs: asked first, then the job stops after the item it is moving
// and its end is written before the application goes.
inline constexpr std::string_view quitQuestion = "Quit while the cleanup is running?";
inline constexpr std::string_view quitExplanation =
    "Brevanto stops after the item it is moving, records the end of the job and then quits. Items "
    "already moved stay in the Trash and can be put back from Cleanup History.";
inline constexpr std::string_view stopAndQuitTitle = "Stop and Quit";
inline constexpr std::string_view keepCleaningTitle = "Keep Cleaning";
inline constexpr std::string_view stoppingToQuitLine = "Stopping after this item, then quitting\u2026";

/// "Size unknown", "At least 12 KB" or "12 KB".
QString sizeLine(const CleanupItem& item, ByteUnitStyle style);
/// "Temporary", "Rebuilt when needed", "Review", "Protected".
QString riskLine(RiskLevel risk);

// MARK: The receipt

inline constexpr std::string_view interruptedLine =
    "This cleanup was interrupted; each item's state was checked afterwards.";
inline constexpr std::string_view cancelledLine = "Stopped before every item was handled.";
inline constexpr PlatformText trashStillUsesSpace{
    "Items in the Trash still use space. It is freed when you empty the Trash in the Finder; Brevanto never "
    "empties it. Other apps also write to the disk, so the observed change is not only this cleanup.",
    "Items in the Trash still use space. It is freed when you empty the Trash in your file manager; Brevanto "
    "never empties it. Other apps also write to the disk, so the observed change is not only this cleanup."};
inline constexpr std::string_view recheckTitle = "Recheck Free Space After Emptying Trash";
inline constexpr PlatformText recheckTooltip{
    "Read the volume again after you emptied the Trash in the Finder; the observed change is shown as-is",
    "Read the volume again after you emptied the Trash in your file manager; the observed change is shown "
    "as-is"};
inline constexpr std::string_view readingsNote =
    "These are OS capacity readings, not an assertion that Brevanto freed exactly that amount; other "
    "processes write to the disk at the same time.";
inline constexpr std::string_view settledLine = "Settled after the app stopped during the cleanup.";
inline constexpr std::string_view restoredLine = "Moved to the Trash, then restored";
inline constexpr std::string_view goneLine = "Moved to the Trash, no longer there";

/// "3 of 4 items · 1.2 GB measured before the move"; "items" whatever the count.
QString movedSummary(const CleanupReceipt& receipt, ByteUnitStyle style);
/// "Free space on /home".
QString freeSpaceLabel(const SpaceObservation& observation);
/// "+1.2 GB observed", "−3 MB observed" (U+2212), "Unknown" without both figures.
QString observedChange(const SpaceObservation& observation, ByteUnitStyle style);
/// A difference with its sign: "+" from 0 up, "−" (U+2212) below.
QString signedSize(std::int64_t difference, ByteUnitStyle style);
/// "Restore All 1 Item", "Restore All 4 Items".
QString restoreAllTitle(std::int64_t inTrash);
/// The entries still in the Trash.
std::int64_t inTrashCount(const CleanupReceipt& receipt);

/// The first line under an entry's path: its symbol and a few words.
struct Status {
    std::string_view symbol;
    QString text;
    bool operator==(const Status&) const = default;
};
Status status(const CleanupReceipt::Entry& entry);
/// The lines under the status: the outcome's detail, the settling note, then each
/// attempt to put it back.
QStringList entryDetails(const CleanupReceipt::Entry& entry);

// MARK: Cleanup History

inline constexpr std::string_view historyTitle = "Cleanup History";
inline constexpr std::string_view historyDescription =
    "Every cleanup is recorded before and after each item moves. Restore puts items back where they were, "
    "never over an existing item; if the name is taken it gets a new one.";
inline constexpr std::string_view noCleanupsTitle = "No cleanups yet";
inline constexpr std::string_view noCleanupsMessage =
    "Items you move to the Trash with Brevanto are listed here.";
inline constexpr std::string_view selectCleanupTitle = "Select a cleanup";

/// One job's line in the list: "Dec 29, 2026, 6:22 AM · 3 moved · 2 still in Trash ·
/// interrupted", the Trash part only while it differs from the moved count.
QString historySubtitle(const CleanupReceipt& receipt);

// MARK: The settings pane

inline constexpr std::string_view allowMovingTitle = "Allow moving items to the Trash";
inline constexpr std::string_view allowMovingFooter =
    "Off by default (safe mode): Brevanto only shows what could be removed. When on, items you review and "
    "confirm are moved to the Trash \u2014 never deleted. Restoring from Cleanup History always works.";

/// One row of "What can change".
struct ScopeRow {
    PlatformText label;
    PlatformText value;
};
inline constexpr std::array<ScopeRow, 4> scopeRows{{
    {{"Your home folder"}, {"Except protected folders, credentials and libraries"}},
    {{"Library", "App data"},
     {"App caches, support files, containers, preferences, logs",
      "App caches, settings, support files and logs in ~/.cache, ~/.config and ~/.local"}},
    {{"Applications"},
     {"Whole app bundles; never apps that are part of macOS",
      "Whole applications installed in your home folder; never those of a package manager"}},
    {{"Other disks and system folders"}, {"Never"}},
}};
inline constexpr std::string_view fixtureRowLabel = "Test fixture only";
inline constexpr std::string_view permanentDeletionLabel = "Permanent deletion";
inline constexpr std::string_view permanentDeletionValue = "Never; the Trash is never emptied";
inline constexpr std::string_view recordsLabel = "Records";

} // namespace brevanto::CleanupViewTexts
