#pragma once
// The words and figures of an application's detail and of its leftovers, made from the
// inventory's records and the page model's measurements: the name and icon of each kind
// of item, the labels of ownership evidence and of shares, the size texts of items, the
// footprint's summary and bar, a receipt's line, an uninstall blocker, a step's caption
// and the leftover detail's size. Plain functions; the views only lay them out.

#include "Design/StackedBar.h"
#include "Design/Theme.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/ByteFormatting.h"

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace brevanto::FootprintTexts {

/// The shown text of a platform text.
QString shown(const PlatformText& text);

/// The name of a kind of item, the other platform's kept beside.
PlatformText kindLabel(AssociatedItemKind kind);
/// The icon of a kind of item.
std::string_view kindSymbol(AssociatedItemKind kind);
QString evidenceLabel(OwnershipEvidence::Source source);
QString shareLabel(FootprintItem::Share share);
DynamicColor shareColor(FootprintItem::Share share);

/// An item's size in the list of what belongs to an application: "…" while it is being
/// measured (whatever was measured before), "—" when never measured, else the measured
/// allocated bytes ("≥ " when incomplete, "Not readable" when nothing could be read).
QString itemSizeText(const RawPath& path, const std::set<RawPath>& measuring,
                     const std::map<RawPath, ItemMeasurement>& measurements, ByteUnitStyle style);
/// The leftover detail's size: "Measuring…" first, "Unknown" when never measured.
QString leftoverSizeText(const RawPath& path, const std::set<RawPath>& measuring,
                         const std::map<RawPath, ItemMeasurement>& measurements, ByteUnitStyle style);

// MARK: The footprint's summary

/// A size of the summary: "≥ " before it when the totals are a lower bound.
QString summarySize(std::int64_t bytes, const ApplicationFootprint::Totals& totals, ByteUnitStyle style);
/// One share's size, "—" when none of its items is measured.
QString shareValue(const ApplicationFootprint::Totals& totals, FootprintItem::Share share,
                   ByteUnitStyle style);
/// "3 item(s) could not be measured." once measuring has stopped; empty otherwise.
QString unmeasuredNote(const ApplicationFootprint::Totals& totals, bool measuring);
inline constexpr std::string_view lowerBoundNote =
    "Some folders could not be read, so sizes are at least the amounts shown.";
inline constexpr std::string_view sharedNote =
    "Shared data is used by other software as well; uncertain data matches only by name.";
/// The bar's segments: the bundle, the rest of the application's own data, what matches
/// only by name and what is shared, each only when it has bytes. `series` is the chart
/// colours (the theme's).
std::vector<StackSegment> barSegments(const ApplicationFootprint::Totals& totals, std::int64_t bundleBytes,
                                      std::span<const DynamicColor> series);

// MARK: Receipts, blockers and steps

/// "Version 2.1, installed Dec 29, 2026, lists the app at this location".
QString receiptDetail(const PackageReceipt& receipt, EvidenceStrength strength);
QString blockerText(const UninstallBlocker& blocker);
/// The kind's label, " · selected by default" when it is, then ". " and the reason.
QString stepCaption(const UninstallStep& step);
/// The footprint's cache items that belong to the application alone, in their order.
std::vector<FootprintItem> cacheItems(const ApplicationFootprint& footprint);

/// The verdict of a plan that needs another way of removing: "Use the vendor's
/// uninstaller"; on Linux the package manager's command ("Remove it with apt remove vim")
/// or, for an application installed outside the home by hand, "Remove it the way it was
/// installed".
QString vendorVerdict(const UninstallPlan& plan);

inline constexpr PlatformText reveal{"Reveal in Finder", "Show in File Manager"};
inline constexpr PlatformText receiptsFooter{
    "Receipts are kept by macOS as installation records; Brevanto only reads them.",
    "Receipts are the package manager's installation records; Brevanto only reads them."};
inline constexpr PlatformText notRemovable{"Part of macOS; cannot be removed",
                                           "Part of the system; cannot be removed"};

} // namespace brevanto::FootprintTexts
