#pragma once
// The rules of the investigation panel, Qt Core only: the range text of an unexplained
// remainder, the rows that set what a scan measured against the space in use, the
// header and status texts of the unreadable folders, and the outcome of measuring one
// of them again.

#include "StorageAccounting/OverviewUsage.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/Int64Range.h"
#include "StorageDomain/ScanModels.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brevanto::InvestigationRules {

/// The gaps listed at first, and how many more each "Show more paths" lists.
inline constexpr int64_t initialLimit = 5;
inline constexpr int64_t limitStep = 20;

/// Both bounds formatted; one figure when they format alike, else joined by an en dash.
QString rangeText(Int64Range range, ByteUnitStyle style);

/// One labelled row of the summary.
struct SummaryRow {
    enum class Look { plain, emphasised, secondary };

    QString label;
    QString value;
    Look look = Look::plain;

    bool operator==(const SummaryRow&) const = default;
};

/// The rows above the summary's caveat: in use, measured and unexplained when the usage
/// has a not-found segment, then the previous scan's remainder when there is one.
std::vector<SummaryRow> summaryRows(const OverviewUsage& usage, const std::optional<Int64Range>& previousGap,
                                    ByteUnitStyle style);

inline constexpr std::string_view caveat =
    "These clues can overlap. A change in the gap can reflect better coverage or disk activity. It "
    "doesn\u2019t measure space you can free.";

/// "Unreadable paths · showing N of T": N the gaps listed, T the scan's gap count, or the
/// number of gaps without a scan; plain digits.
QString header(int64_t gaps, int64_t limit, std::optional<int64_t> scanGapCount);
/// What a gap's row says before it is retried.
QString status(CoverageIssueKind kind);
/// What a retry of `issue` that answered `summary` found.
QString retryOutcome(const CoverageIssue& issue, const std::optional<ScanSummary>& summary,
                     ByteUnitStyle style);

inline constexpr std::string_view retryNote =
    "Retries measure a folder separately. Rescan the original location to update the breakdown.";
inline constexpr std::string_view cleanupNote =
    "Cleanup reviews known files separately. Unexplained space can\u2019t be selected for removal.";

} // namespace brevanto::InvestigationRules
