#pragma once
// History kept beyond the scan index: size snapshots of a scope and their comparison,
// free-space samples, and the space cleanups gave back per calendar week.

#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/Int64Range.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"
#include "StorageDomain/WeekCalendar.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

// MARK: Size snapshots

/// The totals of one finished scan of a scope and its largest folders and files, down
/// to a small depth: small enough to keep long after the scan itself is dropped.
struct StorageSnapshot {
    enum class Source {
        scan,     // made when a scan finished
        tracking, // made after a background rescan
    };

    /// One recorded folder or file.
    struct Entry {
        RawPath path;
        std::int64_t depth = 0; // 1 for a child of a root
        std::int64_t allocatedBytes = 0;

        bool operator==(const Entry&) const = default;
    };

    std::int64_t id = 0;
    std::string scopeKey{}; // only snapshots with equal keys are compared
    std::string title{};
    std::optional<std::string> volumeID{};
    Date takenAt{};
    std::optional<std::int64_t> scanID{};
    bool isComplete = false;
    std::int64_t coverageGaps = 0;
    std::int64_t allocatedBytes = 0;
    std::int64_t logicalBytes = 0;
    std::int64_t files = 0;
    /// Only entries of at least this many allocated bytes were recorded.
    std::int64_t threshold = 0;
    Source source = Source::scan;
    std::vector<Entry> entries{};

    /// 10,000,000 below a total of 20,000,000,000 bytes, else a two-thousandth of it.
    static std::int64_t thresholdForTotal(std::int64_t total);

    bool operator==(const StorageSnapshot&) const = default;
};

template <>
struct EnumNames<StorageSnapshot::Source> {
    static constexpr std::array<std::pair<StorageSnapshot::Source, std::string_view>, 2> values{{
        {StorageSnapshot::Source::scan, "scan"},
        {StorageSnapshot::Source::tracking, "tracking"},
    }};
};

/// The difference between two snapshots of one scope. A path a snapshot did not record
/// was only below its threshold, so every size is a range and only the certain part of
/// a change counts.
struct SnapshotComparison {
    /// The size of one path in one snapshot, as a range of possible sizes.
    struct Value {
        enum class Case {
            recorded,    // exactly `bytes`
            notRecorded, // somewhere from 0 to `bytes`, the snapshot's threshold
        };
        Case kind = Case::recorded;
        std::int64_t bytes = 0;

        static Value recorded(std::int64_t bytes) { return {Case::recorded, bytes}; }
        static Value notRecorded(std::int64_t below) { return {Case::notRecorded, below}; }

        std::int64_t lower() const { return kind == Case::recorded ? bytes : 0; }
        std::int64_t upper() const { return bytes; }

        bool operator==(const Value&) const = default;
    };

    /// One compared path. Identified by `path`.
    struct Row {
        RawPath path;
        std::int64_t depth = 0;
        Value before;
        Value after;

        const RawPath& id() const { return path; }
        /// From the smallest to the largest change the two ranges allow.
        Int64Range changeRange() const;
        bool isExact() const {
            return before.kind == Value::Case::recorded && after.kind == Value::Case::recorded;
        }
        /// Growth that is certain (positive), shrinkage that is certain (negative), or 0.
        std::int64_t certainChange() const;

        bool operator==(const Row&) const = default;
    };

    StorageSnapshot older{};
    StorageSnapshot newer{};
    std::vector<Row> rows{}; // largest certain change first
    std::vector<std::string> caveats{};

    /// Compares two snapshots of one scope, whichever order they are given in; absent
    /// when their scopes differ. Keeps rows whose certain change is at least
    /// `minimumChange` in size, at most `limit` of them.
    static std::optional<SnapshotComparison> make(const StorageSnapshot& older, const StorageSnapshot& newer,
                                                  std::int64_t minimumChange, std::int64_t limit);

    /// The exact change of the whole scope.
    std::int64_t totalChange() const;

    bool operator==(const SnapshotComparison&) const = default;
};

// MARK: Free space and given-back space

/// One reading of a volume's free space.
struct SpaceSample {
    std::string volumeID{};
    Date takenAt{};
    std::int64_t totalBytes = 0;
    std::int64_t availableBytes = 0;
    std::optional<std::int64_t> importantAvailableBytes{};

    bool operator==(const SpaceSample&) const = default;
};

/// The space cleanups gave back in one calendar week and that is still in the Trash.
/// Identified by `weekStart`.
struct GivenBackWeek {
    Date weekStart{};
    std::int64_t bytes = 0;
    std::int64_t items = 0;
    std::int64_t jobs = 0; // jobs that gave back at least one item
    std::int64_t scheduledJobs = 0;
    /// Some counted item had no complete measurement, so `bytes` understates.
    bool isLowerBound = false;

    const Date& id() const { return weekStart; }

    /// The most weeks a summary covers: the history keeps 366 days, and 54 calendar
    /// weeks hold every one of them whatever day the present is.
    static constexpr std::int64_t maximumWeeks = 54;

    /// The last `weeks` calendar weeks (at most `maximumWeeks`) up to the week of `now`,
    /// oldest first, with what the receipts' jobs gave back in each. Hard links of one
    /// object count once per job.
    static std::vector<GivenBackWeek> summarize(const std::vector<CleanupReceipt>& receipts,
                                                std::int64_t weeks, Date now, const WeekCalendar& calendar);

    bool operator==(const GivenBackWeek&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::StorageSnapshot::Entry> {
    size_t operator()(const brevanto::StorageSnapshot::Entry& e) const noexcept {
        return brevanto::hashValues(e.path, e.depth, e.allocatedBytes);
    }
};
template <>
struct std::hash<brevanto::StorageSnapshot> {
    size_t operator()(const brevanto::StorageSnapshot& s) const noexcept {
        return brevanto::hashValues(s.id, s.scopeKey, s.title, s.volumeID, s.takenAt, s.scanID, s.isComplete,
                                    s.coverageGaps, s.allocatedBytes, s.logicalBytes, s.files, s.threshold,
                                    std::string(brevanto::rawValue(s.source)), s.entries);
    }
};
template <>
struct std::hash<brevanto::SnapshotComparison::Value> {
    size_t operator()(const brevanto::SnapshotComparison::Value& v) const noexcept {
        return brevanto::hashValues(v.kind, v.bytes);
    }
};
template <>
struct std::hash<brevanto::SnapshotComparison::Row> {
    size_t operator()(const brevanto::SnapshotComparison::Row& r) const noexcept {
        return brevanto::hashValues(r.path, r.depth, r.before, r.after);
    }
};
template <>
struct std::hash<brevanto::SnapshotComparison> {
    size_t operator()(const brevanto::SnapshotComparison& c) const noexcept {
        return brevanto::hashValues(c.older, c.newer, c.rows, c.caveats);
    }
};
template <>
struct std::hash<brevanto::SpaceSample> {
    size_t operator()(const brevanto::SpaceSample& s) const noexcept {
        return brevanto::hashValues(s.volumeID, s.takenAt, s.totalBytes, s.availableBytes,
                                    s.importantAvailableBytes);
    }
};
template <>
struct std::hash<brevanto::GivenBackWeek> {
    size_t operator()(const brevanto::GivenBackWeek& w) const noexcept {
        return brevanto::hashValues(w.weekStart, w.bytes, w.items, w.jobs, w.scheduledJobs, w.isLowerBound);
    }
};
