/*
 * Holds the arithmetic behind the overview's records: the sum of quick wins without shared bytes,
 * the age bands with their bounds and titles, and the calendar months of a date. The bounds in
 * upperBoundDays decide the band; the titles are display text and must be kept in step by hand.
 */
#include "StorageIndex/OverviewRecords.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace brevanto {

namespace {

std::optional<AgeHistogram::Month> monthOf(Date date, bool local) {
    // Rounds down, not towards zero: -0.5 becomes -1, which is still December 1969 in UTC.
    double seconds = std::floor(date.secondsSince1970);
    // Outside what time_t and struct tm can hold the calendar gives no month.
    if (!std::isfinite(seconds) || seconds < -1e15 || seconds > 1e15)
        return std::nullopt;
    // Converted only after the range check, since casting NaN or an oversized double to an integer
    // is undefined.
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if ((local ? ::localtime_r(&t, &parts) : ::gmtime_r(&t, &parts)) == nullptr)
        return std::nullopt;
    // struct tm counts years from 1900 and months from 0: 124 and 0 mean January 2024.
    return AgeHistogram::Month{parts.tm_year + 1900, parts.tm_mon + 1};
}

} // namespace

std::int64_t quickWinsTotal(std::span<const QuickWin> wins) {
    std::int64_t total = 0;
    // Wins of 100 bytes and of 40 with 30 overlapping total 110. A negative difference counts as
    // 0.
    for (const QuickWin& win : wins)
        total = saturatingAdd(total, std::max<std::int64_t>(0, win.bytes - win.overlapBytes));
    return total;
}

std::optional<AgeHistogram::Band> AgeHistogram::bandFromRaw(int raw) {
    // The limit must follow the number of bands.
    if (raw < 0 || raw > 5)
        return std::nullopt;
    return static_cast<Band>(raw);
}

std::optional<double> AgeHistogram::upperBoundDays(Band band) {
    switch (band) {
    case Band::week:
        return 7;
    case Band::month:
        return 30;
    case Band::quarter:
        return 91;
    case Band::year:
        return 365;
    case Band::twoYears:
        return 730;
    case Band::older:
        return std::nullopt;
    }
    return std::nullopt;
}

std::string_view AgeHistogram::title(Band band) {
    switch (band) {
    case Band::week:
        return "Last 7 days";
    case Band::month:
        return "8\u201330 days";
    case Band::quarter:
        return "1\u20133 months";
    case Band::year:
        return "3\u201312 months";
    case Band::twoYears:
        return "1\u20132 years";
    case Band::older:
        return "Over 2 years";
    }
    return "";
}

AgeHistogram::Band AgeHistogram::bandOf(double ageDays) {
    // Takes the first band whose bound is not exceeded, so allBands must run from youngest to
    // oldest. Bounds are inclusive: 7.0 days is week, 7.5 is month.
    for (Band band : allBands)
        if (auto bound = upperBoundDays(band); bound && *bound >= ageDays)
            return band;
    return Band::older;
}

std::optional<AgeHistogram::Month> AgeHistogram::utcMonth(Date date) {
    return monthOf(date, false);
}

std::optional<AgeHistogram::Month> AgeHistogram::localMonth(Date date) {
    return monthOf(date, true);
}

} // namespace brevanto
