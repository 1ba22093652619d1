/*
 * Wording for the page as inline constexpr constants, so including files share one object per
 * text. An entry with two strings holds the other platform's wording first and Linux's second; an
 * entry with one string has a single wording. ApplicationsView converts them to QStrings while
 * building its widgets and again when its state changes.
 */
#pragma once
// The Applications page's own texts, the other platform's wording kept beside Linux's.

#include "StorageAccounting/PlatformText.h"

namespace brevanto::ApplicationsTexts {

inline constexpr PlatformText title{"Applications"};
inline constexpr PlatformText reading{"Reading applications…"};
// Linux's wording leaves out signatures, in step with hasCodeSignatures being false there.
inline constexpr PlatformText readingContent{"Reading applications, signatures and installer receipts…",
                                             "Reading applications and installer receipts…"};
/// Whether applications carry code signatures, and so a "Signed by" line; Linux's do not.
#ifdef __linux__
inline constexpr bool hasCodeSignatures = false;
#else
inline constexpr bool hasCodeSignatures = true;
#endif
inline constexpr PlatformText notRead{"Applications have not been read yet."};
inline constexpr PlatformText refresh{"Refresh"};
inline constexpr PlatformText refreshHelp{"Read installed applications again"};
inline constexpr PlatformText showTitle{"Show"};
inline constexpr PlatformText scopeTitle{"Scope"};
inline constexpr PlatformText scopeAll{"All"};
inline constexpr PlatformText scopeInstalled{"Installed"};
// Only a label: the scope picker stores the Scope value as item data, so rewording this does not
// change what is chosen.
inline constexpr PlatformText scopeSystem{"macOS", "System"};
// The last two literals join into one Linux string, hence the space that ends the first of them.
inline constexpr PlatformText scopeHelp{
    "Installed: apps you can remove. macOS: apps that ship with macOS (protected).",
    "Installed: apps added to this computer; those a package manager installed are removed with it. "
    "System: apps of the base system (protected)."};
inline constexpr PlatformText sectionApplications{"Applications"};
inline constexpr PlatformText sectionLeftovers{"Leftovers"};
// The header limits its caption to two lines, so keep this and the leftovers caption short.
inline constexpr PlatformText applicationsCaption{
    "Uninstalling moves the app and the data you confirm to the Trash. Sizes are space on disk."};
inline constexpr PlatformText leftoversCaption{
    "Data named after apps that are no longer installed. Review each item; nothing is selected or removed."};
inline constexpr PlatformText selectApp{"Select an App"};
inline constexpr PlatformText selectAppHelp{
    "See its files and review what an uninstall would move to the Trash."};
inline constexpr PlatformText selectItem{"Select an Item"};
inline constexpr PlatformText selectItemHelp{"See why this item may belong to an app you removed."};

} // namespace brevanto::ApplicationsTexts
