#pragma once
// The inventory's sentences that name a facility of the other platform, with the
// wording this platform shows beside them.

#include "StorageAccounting/PlatformText.h"

namespace brevanto::InventoryTexts {

inline constexpr PlatformText unknownIdentifier{
    "Launch Services does not know an app with this identifier.",
    "No desktop entry or Flatpak installation has this identifier."};
/// Followed by the application's name and ".".
inline constexpr PlatformText unknownApplication{"Launch Services does not know ",
                                                 "No desktop entry or Flatpak installation has "};
inline constexpr PlatformText elsewhere{
    "It may belong to an app on a disconnected drive or in another user's Applications folder.",
    "It may belong to an app on a disconnected drive or in another user's home folder."};
inline constexpr PlatformText restartingJob{"macOS keeps trying to start this job until it is removed.",
                                            "It starts again at every login until it is removed."};
inline constexpr PlatformText partOfSystem{"Part of macOS.", "Part of the system."};
inline constexpr PlatformText protectedLocation{"It ships with macOS in a protected system location.",
                                                "It belongs to a package the system needs."};
inline constexpr PlatformText signedAsSystem{"It is signed as part of macOS.",
                                             "It is signed as part of the system."};
inline constexpr PlatformText systemExtensionsRemoval{
    "Its system extensions are removed by macOS when the app removes them, or in System Settings → General → "
    "Login Items & Extensions.",
    "Its system extensions are removed by the system when the app removes them."};

} // namespace brevanto::InventoryTexts
