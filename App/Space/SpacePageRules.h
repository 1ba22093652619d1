#pragma once
// The rules of the Space page that need no display: its subtitle, the figures and notes
// of its header, the totals by guidance, which lines start open, how wide the detail pane
// is, and the texts of the detail pane and of the category locations.

#include "Scanner/FullDiskAccessProbe.h"
#include "StorageAccounting/SpaceBreakdown.h"
#include "StorageAccounting/SpaceLine.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/Volume.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto::SpacePageRules {

/// "Disk layout only" without a scan, else "Scan of <first root> · <finish time>" (or
/// "unfinished scan").
QString basisDescription(const std::optional<ScanSession>& basis);

/// One figure of the header: its title, its value ("Unknown" when absent) and its help.
struct Figure {
    QString title;
    QString value;
    QString help;
    /// False for the reserved blocks of a volume that reserves none, and on Linux for the
    /// space available for important use, which it does not estimate.
    bool isShown = true;
    bool operator==(const Figure&) const = default;
};
/// Disk, Used, Reserved, Free and Available of the startup volume; none without one.
/// Used, Reserved and Free add up to the volume's size.
std::vector<Figure> figures(const std::optional<SpaceBreakdown>& breakdown,
                            const std::optional<StorageLayout>& layout,
                            const std::optional<Volume>& startupVolume, ByteUnitStyle style);
/// The line of the disk that holds the volume: through its file system or its container
/// in the layout, else the first disk line; null without disk lines.
const SpaceLine* diskOf(const SpaceBreakdown& breakdown, const std::optional<StorageLayout>& layout,
                        const Volume& volume);

/// The first note of the header that applies.
enum class BasisNote {
    none,
    /// The first reading is under way.
    reading,
    /// The scan has no per-volume figures.
    earlierVersion,
    /// There is no scan: the figures come from the layout alone.
    noScan,
};
BasisNote basisNote(bool isLoading, bool hasBreakdown, const std::optional<ScanSession>& basis);

/// The items the scan could not read, over all its volumes and categories; 0 without a
/// scan or its per-volume figures.
std::int64_t unreadableItems(const std::optional<ScanSession>& basis);
/// "<N> locations were not measured. " and what to do about it.
QString permissionGapText(std::int64_t unreadable, FullDiskAccessStatus access);

/// The measured bytes by guidance, "Protected 1.00 GB · Review ≥ 2.00 GB", in long or
/// short labels; "≥ " where the scan could not read items of the guidance.
QString guidanceTotalsText(const std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal>& totals,
                           bool shortForm, ByteUnitStyle style);

/// "Part of the layout could not be read: " and every problem; none without problems.
std::optional<QString> problemsText(const std::optional<StorageLayout>& layout);

/// The title of a scanned volume no line of the layout matches: the folder the scan
/// measured on it when a root of `roots` lies below its mount path, else its mount path,
/// else its device node, else "Unknown volume".
QString unmatchedVolumeTitle(const VolumeUsage& usage, const std::vector<ScanRoot>& roots = {});

/// The identifiers of the top-level lines: disks, disk-image containers, other containers.
std::vector<std::string> topLevelIDs(const std::optional<SpaceBreakdown>& breakdown);
/// The lines that start open: every disk, partition, container, volume and found-by-scan
/// line below a disk that has children. Nothing of the image and other-container sections.
std::set<std::string> defaultExpansion(const SpaceBreakdown& breakdown);
/// The line of that identifier, searched in the order of `allLines`.
std::optional<SpaceLine> selectedLine(const std::optional<SpaceBreakdown>& breakdown,
                                      const std::optional<std::string>& id);

/// The detail pane's width on a page `pageWidth` wide: 32 % of it, rounded, within 220...320.
int detailWidth(double pageWidth);

/// "1,234,567 bytes".
QString exactCount(std::int64_t bytes);
/// "Between 1.00 GB and 2.00 GB; the exact figure is not exposed by …".
QString rangeSentence(const Int64Range& range, ByteUnitStyle style);
/// Whether the detail pane offers the investigation on the Overview: for space the scan
/// did not find, while the scan on screen is the one the breakdown rests on.
bool offersInvestigation(const SpaceLine& line, const std::optional<ScanSession>& basis,
                         const std::optional<ScanSession>& shown);

/// The size of a location's node, "≥ " first when the folder holds more than was measured.
QString locationSize(const FileNode& node, ByteUnitStyle style);
/// "Could not be read (<count>)".
QString unreadableHeading(std::int64_t unreadable);
/// Whether the unreadable block ends with the pointer to Scan Coverage.
bool pointsToCoverage(bool more, std::size_t listed, std::int64_t unreadable);
/// How many unreadable places the detail lists.
inline constexpr std::int64_t unreadableLimit = 20;

} // namespace brevanto::SpacePageRules
