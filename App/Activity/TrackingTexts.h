#pragma once
// The texts change tracking shows: its status lines and the low-space notification,
// with the other platform's wording beside the Linux one where they differ.

#include "StorageAccounting/PlatformText.h"

#include <string_view>

namespace brevanto::TrackingTexts {

inline constexpr std::string_view couldNotStart = "Tracking could not start watching the folders.";
/// Followed by the reason and ".".
inline constexpr std::string_view postponedPrefix = "Rescan postponed: ";
inline constexpr std::string_view anotherScanRunning = "Rescan postponed: another scan is running.";

/// "Tracking watches only part of <names>: the system allows <n> folder watches
/// (<setting>).", the setting that bound (fs.inotify.max_user_watches, or the user
/// namespace's user.max_inotify_watches); the other platform's watcher has no such limit.
inline constexpr std::string_view partlyWatchedPrefix = "Tracking watches only part of ";
inline constexpr std::string_view partlyWatchedLimit = ": the system allows ";
inline constexpr std::string_view partlyWatchedSetting = " folder watches (";
inline constexpr std::string_view partlyWatchedSuffix = ").";
/// When the limit cannot be read.
inline constexpr std::string_view partlyWatchedUnknownLimit =
    ": the system's limit of folder watches (fs.inotify.max_user_watches) was reached.";

/// "The tracked folder <name> is missing. Tracking resumes when it is back.", or for
/// several "The tracked folders <names> are missing. Tracking resumes when they are
/// back."
inline constexpr std::string_view missingOnePrefix = "The tracked folder ";
inline constexpr std::string_view missingOneSuffix = " is missing. Tracking resumes when it is back.";
inline constexpr std::string_view missingManyPrefix = "The tracked folders ";
inline constexpr std::string_view missingManySuffix = " are missing. Tracking resumes when they are back.";

inline constexpr PlatformText lowSpaceTitle{"Your Mac is low on space", "Your computer is low on space"};
/// The free figure, then this, then the volume's name, then `lowSpaceBodyEnd`.
inline constexpr std::string_view lowSpaceBodyMiddle = " is available on ";
inline constexpr std::string_view lowSpaceBodyEnd = ". Open Brevanto to see what can go.";

} // namespace brevanto::TrackingTexts
