#pragma once
// The figures the overview and the explorer's side views are built from: space per file
// type, space by age of last modification, and the short list of easy places to win
// space back.

#include "StorageDomain/Date.h"
#include "StorageDomain/FileTypeGroup.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string_view>

namespace brevanto {

/// The allocated bytes and number of a scan's files of one type.
struct FileTypeTotal {
    FileTypeGroup group = FileTypeGroup::other;
    std::int64_t bytes = 0;
    std::int64_t files = 0;

    bool operator==(const FileTypeTotal&) const = default;
};

/// One easy place to win space back. A list holds each kind at most once.
struct QuickWin {
    enum class Kind {
        downloads,
        trash,
        cachesAndLogs,
        simulators,
        derivedData,
        largeFiles,
    };

    Kind kind = Kind::downloads;
    std::int64_t bytes = 0;
    std::int64_t items = 0;
    std::optional<std::int64_t> nodeID{}; // the first location found; absent for large files
    /// The figure may be low: a location was only partly measured, or the large-file
    /// list reached its cap.
    bool partial = false;
    /// The part of `bytes` that lies in the place of another win of the same list (a
    /// large file in the Downloads folder): that win counts it.
    std::int64_t overlapBytes = 0;

    Kind id() const { return kind; }
    bool operator==(const QuickWin&) const = default;
};

/// What the wins of one list free together, each file counted once.
std::int64_t quickWinsTotal(std::span<const QuickWin> wins);

template <>
struct EnumNames<QuickWin::Kind> {
    static constexpr std::array<std::pair<QuickWin::Kind, std::string_view>, 6> values{{
        {QuickWin::Kind::downloads, "downloads"},
        {QuickWin::Kind::trash, "trash"},
        {QuickWin::Kind::cachesAndLogs, "cachesAndLogs"},
        {QuickWin::Kind::simulators, "simulators"},
        {QuickWin::Kind::derivedData, "derivedData"},
        {QuickWin::Kind::largeFiles, "largeFiles"},
    }};
};

/// Allocated bytes of files by the age of their last modification: in six bands and
/// per calendar month. Files without a usable time count in the total and as undated.
struct AgeHistogram {
    enum class Band : int {
        week = 0,
        month = 1,
        quarter = 2,
        year = 3,
        twoYears = 4,
        older = 5,
    };

    struct Month {
        int year = 0;
        int month = 0; // 1 to 12

        auto operator<=>(const Month&) const = default;
        bool operator==(const Month&) const = default;
    };

    /// Gives the year and month of an instant, or nothing when it cannot.
    using Calendar = std::function<std::optional<Month>(Date)>;

    static constexpr std::array<Band, 6> allBands{Band::week, Band::month,    Band::quarter,
                                                  Band::year, Band::twoYears, Band::older};

    /// The band of the integer value 0 to 5; nothing for any other.
    static std::optional<Band> bandFromRaw(int raw);
    /// The inclusive upper bound of the band's age in days; none for `older`.
    static std::optional<double> upperBoundDays(Band band);
    /// "Last 7 days", "8–30 days", ... (with the en dash).
    static std::string_view title(Band band);
    /// The first band whose upper bound is at least `ageDays`; `older` when none is.
    static Band bandOf(double ageDays);

    /// The Gregorian year and month in UTC.
    static std::optional<Month> utcMonth(Date date);
    /// The Gregorian year and month in the local time zone.
    static std::optional<Month> localMonth(Date date);

    std::map<Band, std::int64_t> bands{};   // bands without a file are absent
    std::map<Month, std::int64_t> months{}; // months without a file are absent
    std::int64_t undatedBytes = 0;
    std::int64_t totalBytes = 0;

    bool operator==(const AgeHistogram&) const = default;
};

constexpr int rawValue(AgeHistogram::Band band) {
    return static_cast<int>(band);
}

} // namespace brevanto

template <>
struct std::hash<brevanto::FileTypeTotal> {
    size_t operator()(const brevanto::FileTypeTotal& t) const noexcept {
        return brevanto::hashValues(t.group, t.bytes, t.files);
    }
};
template <>
struct std::hash<brevanto::QuickWin> {
    size_t operator()(const brevanto::QuickWin& w) const noexcept {
        return brevanto::hashValues(w.kind, w.bytes, w.items, w.nodeID, w.partial);
    }
};
template <>
struct std::hash<brevanto::AgeHistogram::Month> {
    size_t operator()(const brevanto::AgeHistogram::Month& m) const noexcept {
        return brevanto::hashValues(m.year, m.month);
    }
};
template <>
struct std::hash<brevanto::AgeHistogram> {
    size_t operator()(const brevanto::AgeHistogram& h) const noexcept {
        return brevanto::hashValues(h.bands, h.months, h.undatedBytes, h.totalBytes);
    }
};
