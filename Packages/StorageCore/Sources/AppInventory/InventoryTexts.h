/*
 * Holds pairs of wordings, the first for macOS and the second for this platform. Some are whole
 * sentences; others are fragments that a caller joins with a name or identifier, so their spaces
 * and punctuation at the ends are part of the text.
 */
#pragma once
// The inventory's sentences that name a facility of the other platform, with the
// wording this platform shows beside them.

#include "StorageAccounting/PlatformText.h"

namespace brevanto::InventoryTexts {

/// Around the identifier of a leftover found by its name.
inline constexpr PlatformText namedByIdentifier{"Named by the bundle identifier ",
                                                "Named by the identifier "};
// Opens with a comma to follow the identifier directly: "Named by the identifier org.example.App,
// which no installed app or desktop entry has."
inline constexpr PlatformText namedByIdentifierEnd{", which no installed app or bundle inside one has.",
                                                   ", which no installed app or desktop entry has."};
// A complete sentence that needs no name, unlike `unknownApplication`, which ends in a space for
// the name to follow.
inline constexpr PlatformText unknownIdentifier{
    "Launch Services does not know an app with this identifier.",
    "No desktop entry or Flatpak installation has this identifier."};
/// Followed by the application's name and ".".
inline constexpr PlatformText unknownApplication{"Launch Services does not know ",
                                                 "No desktop entry or Flatpak installation has "};
inline constexpr PlatformText elsewhere{
    "It may belong to an app on a disconnected drive or in another user's Applications folder.",
    "It may belong to an app on a disconnected drive or in another user's home folder."};
// The two wordings differ in substance: the first speaks of a job started again and again, the
// second of one started at each login.
inline constexpr PlatformText restartingJob{"macOS keeps trying to start this job until it is removed.",
                                            "It starts again at every login until it is removed."};
inline constexpr PlatformText partOfSystem{"Part of macOS.", "Part of the system."};
// The grounds differ as well: a protected place in the first wording, ownership by a needed
// package in the second.
inline constexpr PlatformText protectedLocation{"It ships with macOS in a protected system location.",
                                                "It belongs to a package the system needs."};
inline constexpr PlatformText signedAsSystem{"It is signed as part of macOS.",
                                             "It is signed as part of the system."};
/// The bundle's step when another procedure removes the application.
inline constexpr PlatformText removeOtherwise{"Remove it with the vendor's workflow.",
                                              "Remove it the way it was installed."};
inline constexpr PlatformText systemWide{
    "System-wide; needs administrator rights or the vendor's uninstaller.",
    "System-wide; needs administrator rights or its package manager."};
// Only the first wording gives a path through System Settings, which is a macOS application. Its
// two adjacent literals form one string, so the space after the last arrow must stay.
inline constexpr PlatformText systemExtensionsRemoval{
    "Its system extensions are removed by macOS when the app removes them, or in System Settings → General → "
    "Login Items & Extensions.",
    "Its system extensions are removed by the system when the app removes them."};

} // namespace brevanto::InventoryTexts
