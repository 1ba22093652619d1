#pragma once
// The texts and figures of the "All locations" browser, worked out from the report
// alone so that every rule can be checked without a window: the pane widths, the
// subtitle, the header tiles and banners, the opportunity totals, and the size and
// estimate texts of rows and of the detail pane.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/RecoveryModels.h"
#include "StorageDomain/SystemDataItem.h"
#include "StorageDomain/SystemDataReport.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::LocationsTexts {

inline constexpr double detailShare = 0.36;
inline constexpr int detailMinimum = 260;
inline constexpr int detailMaximum = 360;
/// Entries of one temporary folder shown; the rest are left out.
inline constexpr std::size_t temporaryEntriesShown = 60;

/// A UTF-8 text of the core as the widgets take it.
QString text(std::string_view utf8);
/// A text that holds names from the machine (a file's or a process's), as the page
/// shows it: control characters, bytes that are no UTF-8 and bidirectional controls
/// escaped, so that a command with a newline stays on one line; the values a sentence
/// marks keep their isolates, so that each shows in its own direction.
QString machineText(std::string_view bytes);
/// A byte count in the unit style.
QString bytes(std::int64_t count, ByteUnitStyle style);

/// The detail pane's width in a browser `width` wide: 36 % rounded half away from zero,
/// within 260 and 360.
int detailWidth(int width);
/// What the detail pane and its one-point divider leave to the left column.
int leftWidth(int width);

/// The line under the title: "Reading…" without a report, otherwise what the report's
/// scan is.
QString subtitle(const SystemDataReport* report);

/// "Unknown" when a bound is missing, one figure when they are equal, else both joined
/// by " – ".
QString range(std::optional<std::int64_t> lower, std::optional<std::int64_t> upper, ByteUnitStyle style);

/// One figure tile of the header.
struct Tile {
    QString title;
    QString value;
    QString help;
};

/// The header's figure tiles, in order. The tile of the figure a user copies from the
/// system's storage settings is not among them: no Linux desktop shows such a figure.
std::vector<Tile> tiles(const SystemDataReport& report, ByteUnitStyle style);

/// "Since the previous scan (…): …", or absent when no folder changed its state.
std::optional<QString> comparisonText(const SystemDataReport& report);
/// "Some sources could not be read: " and the first three problems; absent without any.
std::optional<QString> problemsText(const SystemDataReport& report);

// Opportunities.
QString groupTitle(RecoveryOpportunityGroup group);
QString confidenceWord(EvidenceConfidence confidence);
/// "Unknown", or "up to " and the opportunity's largest recovery.
QString opportunityFigure(const RecoveryOpportunity& opportunity, ByteUnitStyle style);
/// The sum of the maxima that are known.
std::int64_t maximumBytes(const std::vector<RecoveryOpportunity>& items);
/// "up to " and the sum of the maxima that are known.
QString groupBytes(const std::vector<RecoveryOpportunity>& items, ByteUnitStyle style);
/// Whether the user may tick the opportunity.
bool canTick(const RecoveryOpportunity& opportunity);
/// The report's opportunities whose id is ticked, in the report's order.
std::vector<RecoveryOpportunity> tickedSelection(const SystemDataReport* report,
                                                 const std::set<std::string>& ticked);
/// The sum of the known maxima of `tickedSelection`.
std::int64_t tickedBytes(const SystemDataReport* report, const std::set<std::string>& ticked);

// Items.
/// The outline row's size: one figure for equal bounds, "≥ " only when a partial item
/// has bounded evidence.
QString rowSize(const SystemDataItem& item, ByteUnitStyle style);
/// "<title>, <size>, <disposition>": what assistive technology reads for a row.
QString rowAccessibleName(const SystemDataItem& item, ByteUnitStyle style);
/// The detail pane's size: both bounds always, "at least " before every partial size.
QString detailSize(const SystemDataItem& item, ByteUnitStyle style);
/// What a removal would give back: "Unknown", "None (review only)" or "0 – <max>".
QString estimateText(const RecoveryEstimate& estimate, ByteUnitStyle style);

// Snapshots.
/// "Volume <id>", and " · <uuid>" when known.
QString snapshotVolumeLine(const SnapshotMeasurement& snapshot);
/// "Purpose: <kind> · <size note>".
QString snapshotPurposeLine(const SnapshotMeasurement& snapshot);

} // namespace brevanto::LocationsTexts
