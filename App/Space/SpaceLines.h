#pragma once
// How one line of the space breakdown reads, for its row and for the detail pane: its
// size text with lower bounds and ranges, its symbol by kind, where its figure comes
// from, the guidance of its category, and whether the guidance filter lists it.

#include "StorageAccounting/PlatformText.h"
#include "StorageAccounting/SpaceLine.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SpaceCategory.h"

#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace brevanto::SpaceLines {

/// The size of a line: "≥ " and the lower bound (or the bytes) when the figure is a
/// lower bound; else the bytes, or the range's two bounds joined by "–", or one of them
/// when they print alike.
QString formattedBytes(const SpaceLine& line, ByteUnitStyle style);

/// The symbol of a line by its kind ("internaldrive" for a disk, "folder" for a category).
std::string_view symbolName(SpaceLine::Kind kind);
inline std::string_view symbolName(const SpaceLine& line) {
    return symbolName(line.kind);
}
/// The space the scan did not find and what it counted above the report: their symbol
/// is drawn in the secondary style.
bool hasSecondarySymbol(SpaceLine::Kind kind);

/// Where a figure comes from, as the tag and the detail pane say it.
struct SourceInfo {
    SpaceLine::Source source;
    PlatformText label;
    PlatformText explanation;
};
inline constexpr std::array<SourceInfo, 3> sources{{
    {SpaceLine::Source::diskutil,
     {"macOS", "System"},
     {"Reported by macOS (diskutil).", "Reported by the system (sysfs, statvfs)."}},
    {SpaceLine::Source::scan, {"Scan"}, {"Measured by Brevanto's scan of file metadata."}},
    {SpaceLine::Source::derived,
     {"Calculated"},
     {"Calculated: the difference between figures macOS reports and what the scan measured.",
      "Calculated: the difference between figures the system reports and what the scan measured."}},
}};
QString sourceLabel(SpaceLine::Source source);
QString sourceExplanation(SpaceLine::Source source);

/// What assistive technologies read for a row: "Caches, 2.00 GB, Scan", with
/// ", protected" for a protected line.
QString accessibleLabel(const SpaceLine& line, ByteUnitStyle style);

/// The labels of a removal guidance in the picker and the totals ("Review item by
/// item"), and in the short totals ("Review").
QString guidanceLabel(SpaceCategoryPolicy policy, bool shortForm);
/// What the detail pane advises for a category of the guidance ("Review item by item").
QString guidanceAdvice(SpaceCategoryPolicy policy);
/// Every guidance, in the picker's order.
inline constexpr std::array<SpaceCategoryPolicy, 3> policies{SpaceCategoryPolicy::protected_,
                                                             SpaceCategoryPolicy::reviewRequired,
                                                             SpaceCategoryPolicy::usuallyRebuildable};

/// Whether the guidance filter lists the line (and so its children): every line but a
/// category line, whose category must have the chosen guidance; all without a filter.
bool isListed(const SpaceLine& line, std::optional<SpaceCategoryPolicy> guidance);

} // namespace brevanto::SpaceLines
