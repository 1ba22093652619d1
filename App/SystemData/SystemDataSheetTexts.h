#pragma once
// Texts of the System Data sheets that name a facility of macOS (its settings, its
// protections), with the wording Linux shows beside them.

#include "StorageAccounting/PlatformText.h"

#include <QString>

namespace brevanto::SystemDataSheetTexts {

inline QString shown(const PlatformText& text) {
    std::string_view view = text.shown();
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// The recorded figure. No Linux desktop shows a System Data figure of its own: the text
// asks for whatever figure the user compares with.
inline constexpr PlatformText figureTitle{"System Settings Figure", "Recorded System Data Figure"};
inline constexpr PlatformText figureExplanation{
    "Open System Settings \u2192 General \u2192 Storage, wait until the bar finishes calculating, then point "
    "at "
    "System Data and type the figure here. It is shown beside Brevanto's figures for comparison; it is never "
    "added to them, and it goes stale as files change.",
    "Type the System Data figure you want to compare with, in gigabytes. It is shown beside Brevanto's "
    "figures "
    "for comparison; it is never added to them, and it goes stale as files change."};
inline constexpr PlatformText figureField{"System Data"};
inline constexpr PlatformText figureUnit{"GB (as System Settings shows it, 1 GB = 1,000,000,000 bytes)",
                                         "GB (1 GB = 1,000,000,000 bytes)"};

// The coverage sheet.
inline constexpr PlatformText fullDiskAccessNote{
    "Full Disk Access reveals most privacy-protected folders; it does not reveal folders macOS protects with "
    "SIP."};
inline constexpr PlatformText startupLedgerNote{
    "Scan the startup disk to compare the scan with the volume's reported consumption."};

// The descendant browser.
inline constexpr PlatformText notInScanDetail{
    "This folder is not part of the scan on screen; reveal it in Finder to look inside.",
    "This folder is not part of the scan on screen; show it in your file manager to look inside."};

} // namespace brevanto::SystemDataSheetTexts
