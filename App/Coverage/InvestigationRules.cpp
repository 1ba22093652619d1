/*
 * Turns a scan's figures into the texts and rows of the investigation panel, with functions that
 * keep nothing between calls. Byte figures go through ByteFormatting in the caller's unit style
 * and then through qt into a QString. summaryRows derives the measured range from the space in use
 * and the gap, while retryOutcome sorts a retry into unavailable, partial or measured.
 */
#include "Coverage/InvestigationRules.h"

#include "Design/ByteRange.h"

#include <algorithm>

namespace brevanto::InvestigationRules {

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

/// What is left after taking `part` from `whole`, without overflowing.
int64_t minus(int64_t whole, int64_t part) {
    // Saturates at the end that was passed: a positive part can only overflow downwards and a
    // negative one upwards, so INT64_MIN minus 1 stays INT64_MIN.
    int64_t left = 0;
    if (__builtin_sub_overflow(whole, part, &left))
        return part > 0 ? INT64_MIN : INT64_MAX;
    return left;
}

} // namespace

QString rangeText(Int64Range range, ByteUnitStyle style) {
    return qt(ByteFormatting::range(range.lower, range.upper, style));
}

std::vector<SummaryRow> summaryRows(const OverviewUsage& usage, const std::optional<Int64Range>& previousGap,
                                    ByteUnitStyle style) {
    std::vector<SummaryRow> rows;
    auto notFound = std::find_if(usage.segments.begin(), usage.segments.end(), [](const auto& segment) {
        return segment.kind.value == OverviewUsage::Segment::Kind::Case::notFound;
    });
    if (notFound != usage.segments.end()) {
        // A segment without a range counts as exact: its bytes become both bounds, and rangeText
        // then shows one figure.
        Int64Range gap = notFound->range.value_or(Int64Range{notFound->bytes, notFound->bytes});
        int64_t inUse = usage.volumeInUseBytes;
        rows.push_back(
            {QStringLiteral("In use on scanned volumes"), qt(ByteFormatting::string(inUse, style))});
        // The bounds swap, because the largest gap leaves the smallest measured amount: 100 bytes
        // in use with a gap of 10 to 30 give 70 to 90 measured.
        rows.push_back({usage.scanIsComplete ? QStringLiteral("Measured files")
                                             : QStringLiteral("Measured files so far"),
                        rangeText({minus(inUse, gap.upper), minus(inUse, gap.lower)}, style)});
        rows.push_back({QStringLiteral("Unexplained at this scan"), rangeText(gap, style),
                        SummaryRow::Look::emphasised});
    }
    // Does not depend on the not-found segment, so this row can stand alone; with neither, the
    // result is empty.
    if (previousGap)
        rows.push_back({QStringLiteral("Unexplained at the previous scan of these volumes"),
                        rangeText(*previousGap, style), SummaryRow::Look::secondary});
    return rows;
}

QString header(int64_t gaps, int64_t limit, std::optional<int64_t> scanGapCount) {
    // With 12 gaps, a limit of 5 and a scan count of 40 this ends in "5 of 40"; without a scan
    // count, in "5 of 12".
    return QStringLiteral("Unreadable paths \u00B7 showing ") + QString::number(std::min(gaps, limit)) +
           QStringLiteral(" of ") + QString::number(scanGapCount.value_or(gaps));
}

QString status(CoverageIssueKind kind) {
    switch (kind) {
    case CoverageIssueKind::permissionDenied:
        return QStringLiteral("Access denied \u00B7 size unknown");
    case CoverageIssueKind::vanished:
        return QStringLiteral("No longer present");
    case CoverageIssueKind::changedDuringScan:
        return QStringLiteral("Changed during the scan");
    case CoverageIssueKind::timedOut:
        return QStringLiteral("Timed out \u00B7 size unknown");
    // Also takes any kind added later without a case of its own.
    default:
        return QStringLiteral("Read failed \u00B7 size unknown");
    }
}

QString retryOutcome(const CoverageIssue& issue, const std::optional<ScanSummary>& summary,
                     ByteUnitStyle style) {
    static const QString unavailable = QStringLiteral("Still unavailable \u00B7 size unknown");
    // A retry that did not complete, or that counted no directory, measured nothing worth showing,
    // so its total is not reported.
    if (!summary || summary->state != ScanState::completed || summary->totals.directories == 0)
        return unavailable;
    bool gapInside = false;
    for (const CoverageIssue& found : summary->issues) {
        if (!isGap(found.kind))
            continue;
        // The folder itself still cannot be read.
        if (found.path == issue.path)
            return unavailable;
        gapInside = true;
    }
    QString bytes = qt(ByteFormatting::string(summary->totals.allocatedBytes, style));
    // Dropped issues are missing from the list just searched and may have been gaps, so their
    // presence alone makes the result partial.
    if (summary->droppedIssueCount > 0 || gapInside)
        return QStringLiteral("Partial retry \u00B7 ") + bytes + QStringLiteral(" measured");
    return QStringLiteral("Retry measured ") + bytes;
}

} // namespace brevanto::InvestigationRules
