#pragma once
// The texts of the Activity page, with the other platform's wording beside the Linux one
// where they differ, and the one writer of its signed byte figures.

#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/ByteFormatting.h"

#include <QString>
#include <cstdint>
#include <string_view>

namespace brevanto::ActivityTexts {

inline constexpr std::string_view pageTitle = "Activity";
inline constexpr std::string_view historyButton = "Cleanup History & Restore";
inline constexpr std::string_view historyButtonHelp = "Review receipts and restore items from the Trash";

// Moved to Trash.
inline constexpr std::string_view givenBackTitle = "Moved to Trash";
inline constexpr std::string_view givenBackSubtitle =
    "Items moved to the Trash by cleanups in the last 12 weeks and still there. Restored items are not "
    "counted.";
/// Before a total that some unmeasured item makes too small.
inline constexpr std::string_view lowerBoundMark = "\u2265 ";
inline constexpr std::string_view lowerBoundFootnote =
    "\u2265 marks weeks where some sizes could not be measured completely.";
inline constexpr std::string_view nothingMovedYet =
    "Nothing yet. Cleanups you confirm on the Cleanup page appear here week by week.";

// Free space. Linux has no space the system frees on demand: its figure is the space
// available.
inline constexpr std::string_view freeSpaceTitle = "Free space on the startup disk";
inline constexpr PlatformText freeSpaceSubtitle{
    "Sampled at most once an hour while Brevanto runs. Includes space macOS can free on demand.",
    "Sampled at most once an hour while Brevanto runs."};
inline constexpr std::string_view since = " since ";
/// Followed by the free figure, then `oneSampleEnd`.
inline constexpr std::string_view oneSampleStart = "One sample so far (";
inline constexpr std::string_view oneSampleEnd = " free). The trend appears after the next one.";
inline constexpr std::string_view noSamples = "No samples yet.";

// Tracking.
inline constexpr std::string_view trackingTitle = "Tracking";
inline constexpr std::string_view trackingSubtitle =
    "Rescans folders that changed, in the background, at low priority.";
inline constexpr PlatformText trackingOff{"Off. When on, Brevanto notes which folders change and rescans "
                                          "them every few hours, never on battery or in "
                                          "Low Power Mode.",
                                          "Off. When on, Brevanto notes which folders change and rescans "
                                          "them every few hours, never on battery or in "
                                          "power saver mode."};
inline constexpr std::string_view turnOn = "Turn On in Settings\u2026";
inline constexpr std::string_view watching = "Watching";
inline constexpr std::string_view changesNoted = "Changes noted";
inline constexpr std::string_view lastRescan = "Last rescan";
inline constexpr std::string_view took = "Took";
inline constexpr std::string_view peakMemory = "Peak memory";
inline constexpr std::string_view sinceLastRescan = " since the last rescan";
inline constexpr std::string_view fullRescanNeeded = " \u00B7 full rescan needed";
inline constexpr std::string_view noChanges = "None since the last rescan";
inline constexpr std::string_view notYet = "Not yet";
inline constexpr std::string_view underASecond = "Under a second";
inline constexpr std::string_view busiestFolders = "Busiest folders";
inline constexpr std::string_view rescanning = "Rescanning\u2026";
inline constexpr std::string_view rescanNow = "Rescan Changed Folders Now";

// The comparison of two scans.
inline constexpr std::string_view comparisonTitle = "What changed between scans";
inline constexpr std::string_view comparisonSubtitle =
    "Compares two scans of the same place. Folders smaller than a scan's threshold were not recorded, so "
    "their "
    "change is shown as a range.";
inline constexpr std::string_view noScans = "No scans recorded yet. Each finished scan is added here.";
inline constexpr std::string_view scanAgain = "Scan the same place again to compare.";
inline constexpr std::string_view newer = "Newer";
inline constexpr std::string_view older = "Older";
inline constexpr std::string_view total = "Total ";
inline constexpr std::string_view noFolderChanged = "No folder changed by more than 1 MB.";
/// In place of `noFolderChanged` when the total itself changed by 1 MB or more: the
/// folders that changed lie below the scans' threshold. The threshold's size goes
/// between the two.
inline constexpr std::string_view belowThresholdStart =
    "No recorded folder changed by more than 1 MB. Folders smaller than ";
inline constexpr std::string_view belowThresholdEnd =
    " are not recorded, so the folders that make up the change of the total are not listed.";

QString text(std::string_view text);
QString text(const PlatformText& text);

/// A count with its digits grouped as the user's locale groups them ("220,001"): every
/// count of the page is written so.
QString count(std::int64_t value);

/// How a change of nothing is signed: "+" where nothing is no loss of free space, "±"
/// where it is neither growth nor shrinkage.
enum class ZeroSign { plus, plusMinus };

/// The sign ("+" above 0, U+2212 below, the zero sign at 0) and the formatted size of
/// the change.
QString signedBytes(std::int64_t change, ByteUnitStyle style, ZeroSign zero);

} // namespace brevanto::ActivityTexts
