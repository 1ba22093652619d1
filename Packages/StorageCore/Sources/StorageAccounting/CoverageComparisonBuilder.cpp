/*
 * Splits the retained paths of two scans into resolved, added and persisting groups by set
 * difference and intersection, then reports the size of each group and the leading paths of the
 * first two. The gap counts are copied from the arguments, not derived from the lists, so they can
 * be larger than the groups add up to. Notes for the reader explain when the lists hold fewer
 * paths than were counted.
 */
#include "StorageAccounting/CoverageComparisonBuilder.h"

#include "StorageAccounting/ScanIssueRetention.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace brevanto::CoverageComparisonBuilder {

namespace {

// Needs sorted input for the samples to be the smallest paths. The minimum keeps the end iterator
// inside a vector shorter than the limit.
std::vector<RawPath> firstSamples(const std::vector<RawPath>& sorted) {
    return {sorted.begin(),
            sorted.begin() + static_cast<std::ptrdiff_t>(std::min(sorted.size(), sampleCount))};
}

} // namespace

CoverageComparison compare(std::int64_t olderScanID, std::optional<Date> olderFinishedAt,
                           std::int64_t olderGapCount, const std::vector<RawPath>& olderPaths,
                           std::int64_t newerScanID, std::optional<Date> newerFinishedAt,
                           std::int64_t newerGapCount, const std::vector<RawPath>& newerPaths,
                           std::int64_t olderDropped, std::int64_t newerDropped) {
    // Sets in byte order, so that the differences come out sorted as well.
    std::set<RawPath> older(olderPaths.begin(), olderPaths.end());
    std::set<RawPath> newer(newerPaths.begin(), newerPaths.end());
    std::vector<RawPath> resolved, added, persisting;
    // These algorithms need both ranges in the same order, which the sets provide, and a path
    // repeated within one list counts once. Older {a, a, b} against newer {b, c} gives resolved
    // {a}, added {c} and persisting {b}.
    std::ranges::set_difference(older, newer, std::back_inserter(resolved));
    std::ranges::set_difference(newer, older, std::back_inserter(added));
    std::ranges::set_intersection(older, newer, std::back_inserter(persisting));

    CoverageComparison comparison;
    comparison.olderScanID = olderScanID;
    comparison.newerScanID = newerScanID;
    comparison.olderFinishedAt = olderFinishedAt;
    comparison.newerFinishedAt = newerFinishedAt;
    comparison.olderGapCount = olderGapCount;
    comparison.newerGapCount = newerGapCount;
    comparison.resolvedCount = static_cast<std::int64_t>(resolved.size());
    comparison.newCount = static_cast<std::int64_t>(added.size());
    comparison.persistingCount = static_cast<std::int64_t>(persisting.size());
    comparison.resolvedSamples = firstSamples(resolved);
    comparison.newSamples = firstSamples(added);
    if (olderDropped > 0 || newerDropped > 0)
        comparison.notes.push_back(
            "The comparison reads at most " + std::to_string(ScanIssueRetention::sampleLimit) +
            " coverage issues per scan; " + std::to_string(saturatingAdd(olderDropped, newerDropped)) +
            " unreadable folders beyond that were counted in the totals but not compared by "
            "path.");
    // A positive count tells a scan whose paths are gone from one that had no gaps: zero gaps with
    // an empty list adds no note.
    if ((olderPaths.empty() && olderGapCount > 0) || (newerPaths.empty() && newerGapCount > 0))
        comparison.notes.push_back("One scan's paths were not retained, so only the totals are compared.");
    return comparison;
}

} // namespace brevanto::CoverageComparisonBuilder
