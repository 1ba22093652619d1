/*
 * Compares two size snapshots of one scope and sums what cleanup jobs gave back per calendar week.
 * The comparison puts the snapshots in time order, joins their entries by path, treats a path
 * missing from one as a range from 0 to that snapshot's threshold, and keeps the rows whose change
 * is certain, largest first. The weekly summary lays out its weeks first and then adds each
 * receipt to the week of its local start day. Byte sums and differences saturate instead of
 * overflowing.
 */
#include "StorageDomain/HistoryModels.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace brevanto {

namespace {

// The size of a change without overflow for the most negative value.
std::uint64_t magnitude(std::int64_t v) {
    // The cast comes before the subtraction, so it wraps in unsigned arithmetic: -5 gives 5 and
    // the most negative value gives 2^63.
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

} // namespace

// MARK: Size snapshots

std::int64_t StorageSnapshot::thresholdForTotal(std::int64_t total) {
    // Both branches meet at the limit, as 20,000,000,000 / 2,000 is 10,000,000, so the threshold
    // never jumps. A total of 1,000,000,000,000 gives 500,000,000.
    if (total < 20'000'000'000)
        return 10'000'000;
    return total / 2'000;
}

Int64Range SnapshotComparison::Row::changeRange() const {
    // The smallest change pairs the smallest size after with the largest before, and the other
    // bound does the reverse. An unrecorded path with threshold 10,000,000 that is later recorded
    // at 50,000,000 gives 40,000,000 to 50,000,000.
    return Int64Range{saturatingSubtract(after.lower(), before.upper()),
                      saturatingSubtract(after.upper(), before.lower())};
}

std::int64_t SnapshotComparison::Row::certainChange() const {
    // Takes the bound nearer to zero, and 0 when the range touches or crosses zero. With a
    // threshold of 10,000,000 before and 4,000,000 recorded after, the range is -6,000,000 to
    // 4,000,000, so nothing is certain.
    auto range = changeRange();
    if (range.lower > 0)
        return range.lower;
    if (range.upper < 0)
        return range.upper;
    return 0;
}

std::int64_t SnapshotComparison::totalChange() const {
    return saturatingSubtract(newer.allocatedBytes, older.allocatedBytes);
}

std::optional<SnapshotComparison> SnapshotComparison::make(const StorageSnapshot& first,
                                                           const StorageSnapshot& second,
                                                           std::int64_t minimumChange, std::int64_t limit) {
    if (first.scopeKey != second.scopeKey)
        return std::nullopt;
    // Snapshots taken at the same time keep the order they were given in.
    bool inOrder = !(second.takenAt < first.takenAt);
    SnapshotComparison comparison;
    comparison.older = inOrder ? first : second;
    comparison.newer = inOrder ? second : first;
    const auto& older = comparison.older;
    const auto& newer = comparison.newer;

    // A path held twice by one snapshot counts with its first entry.
    auto index = [](const StorageSnapshot& snapshot) {
        // The map points into the snapshot's own entries, so these must not change or move while
        // it is in use.
        std::unordered_map<RawPath, const StorageSnapshot::Entry*> byPath;
        for (const auto& entry : snapshot.entries)
            byPath.try_emplace(entry.path, &entry);
        return byPath;
    };
    auto olderByPath = index(older);
    auto newerByPath = index(newer);

    std::vector<RawPath> allPaths;
    for (const auto* snapshot : {&older, &newer})
        for (const auto& entry : snapshot->entries)
            allPaths.push_back(entry.path);
    // unique drops only neighbouring duplicates, so the sort has to come first; each path then
    // gives one row at most.
    std::sort(allPaths.begin(), allPaths.end());
    allPaths.erase(std::unique(allPaths.begin(), allPaths.end()), allPaths.end());

    std::vector<Row> kept;
    bool keptRange = false;
    for (const auto& path : allPaths) {
        auto before = olderByPath.find(path);
        auto after = newerByPath.find(path);
        bool inOlder = before != olderByPath.end();
        bool inNewer = after != newerByPath.end();
        // Every path came from at least one snapshot, so when `before` is at its end `after` is
        // valid. The older depth wins when both have one.
        Row row{
            path, inOlder ? before->second->depth : after->second->depth,
            inOlder ? Value::recorded(before->second->allocatedBytes) : Value::notRecorded(older.threshold),
            inNewer ? Value::recorded(after->second->allocatedBytes) : Value::notRecorded(newer.threshold)};
        auto change = row.certainChange();
        if (change == 0)
            continue;
        // A minimum of 0 or less switches this filter off, and testing that first keeps a negative
        // value from turning into a huge unsigned one.
        if (minimumChange > 0 && magnitude(change) < static_cast<std::uint64_t>(minimumChange))
            continue;
        keptRange = keptRange || !row.isExact();
        kept.push_back(std::move(row));
    }

    // Paths are unique here, so breaking ties by path makes the order fully determined.
    std::stable_sort(kept.begin(), kept.end(), [](const Row& a, const Row& b) {
        auto ma = magnitude(a.certainChange());
        auto mb = magnitude(b.certainChange());
        if (ma != mb)
            return ma > mb;
        return a.path < b.path;
    });
    // A limit of 0 or less keeps no rows; the caveats below are still added.
    std::size_t count = limit > 0 ? static_cast<std::size_t>(limit) : 0;
    if (kept.size() > count)
        kept.resize(count);
    comparison.rows = std::move(kept);

    if (!older.isComplete || !newer.isComplete)
        comparison.caveats.push_back(
            "One of the scans stopped early, so part of the difference is what it did not reach.");
    if (older.coverageGaps != newer.coverageGaps)
        comparison.caveats.push_back("The scans could not read the same folders (" +
                                     std::to_string(older.coverageGaps) + " vs " +
                                     std::to_string(newer.coverageGaps) +
                                     " unreadable), which changes the totals without any real growth.");
    if (keptRange)
        comparison.caveats.push_back(
            "Folders below the recording threshold are shown as ranges: only the part of the change that is "
            "certain is counted.");
    return comparison;
}

// MARK: Given-back weeks

std::vector<GivenBackWeek> GivenBackWeek::summarize(const std::vector<CleanupReceipt>& receipts,
                                                    std::int64_t weeks, Date now,
                                                    const WeekCalendar& calendar) {
    std::vector<GivenBackWeek> result;
    if (weeks <= 0)
        return result;
    weeks = std::min(weeks, maximumWeeks);
    auto today = WeekCalendar::localDay(now);
    if (!today)
        return result;
    auto current = calendar.firstDayOfWeek(*today);
    if (!current)
        return result;
    // Receipts are matched to weeks by the local date they started on: an instant
    // compared with a week's start would misplace the receipts of a repeated hour.
    std::vector<std::int64_t> firstDays;
    // Runs from the oldest week to the current one: 3 weeks give the first days current - 14,
    // current - 7 and current.
    for (std::int64_t k = -(weeks - 1); k <= 0; ++k) {
        std::int64_t firstDay = *current + 7 * k;
        // A week whose start cannot be found is left out of both lists, so equal indexes keep
        // meaning the same week, which the receipt loop relies on.
        if (auto start = WeekCalendar::startOfLocalDay(firstDay)) {
            result.push_back(GivenBackWeek{.weekStart = *start});
            firstDays.push_back(firstDay);
        }
    }

    for (const auto& receipt : receipts) {
        auto day = WeekCalendar::localDay(receipt.startedAt);
        if (!day)
            continue;
        auto firstDay = calendar.firstDayOfWeek(*day);
        auto found = std::find(firstDays.begin(), firstDays.end(), *firstDay);
        // Receipts from before the first listed week or after the current one are not counted.
        if (found == firstDays.end())
            continue;
        auto week = result.begin() + (found - firstDays.begin());
        std::int64_t count = 0;
        std::unordered_set<FileIdentity> seen;
        for (const auto& entry : receipt.entries) {
            // An entry without an outcome does not count as moved, and one successful restore
            // takes an entry out altogether.
            bool moved = entry.outcome && entry.outcome->isMoved();
            bool restored = std::any_of(entry.restores.begin(), entry.restores.end(),
                                        [](const RestoreOutcome& r) { return r.didRestore(); });
            if (!moved || restored)
                continue;
            // Counted before the identity check, so two hard links of a 5,000-byte object add 2
            // items but 5,000 bytes once.
            ++count;
            // Hard links of one object are one object's bytes, counted once per job.
            if (!seen.insert(entry.item.expected.identity).second)
                continue;
            // A missing measurement adds 0 bytes and marks the week as a lower bound; an
            // incomplete one adds what it has and marks it too.
            week->bytes = saturatingAdd(week->bytes, entry.item.measuredBytes.value_or(0));
            if (!entry.item.measurementComplete || !entry.item.measuredBytes)
                week->isLowerBound = true;
        }
        // A job whose entries were all restored or never moved leaves the week untouched.
        // Scheduled jobs are counted in `jobs` as well.
        if (count > 0) {
            week->items += count;
            week->jobs += 1;
            if (receipt.isScheduled)
                week->scheduledJobs += 1;
        }
    }
    return result;
}

} // namespace brevanto
