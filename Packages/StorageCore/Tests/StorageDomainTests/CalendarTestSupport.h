#pragma once
// Shared helpers of the calendar tests: instants written as UTC dates, local dates read
// by the C library alone, and whether the zone database holds a zone.

#include "StorageDomain/Date.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace brevanto::test {

/// The instant of a UTC date and time.
inline Date utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return Date::fromSecondsSince1970(static_cast<double>(timegm(&tm)));
}

/// A local date: days since 1970-01-01 and the weekday (0 = Sunday).
struct LocalDate {
    std::int64_t day;
    int weekday;
};

/// The local date of an instant in whole seconds, as the C library gives it.
inline LocalDate localDate(std::int64_t seconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&time, &tm);
    std::tm date{};
    date.tm_year = tm.tm_year;
    date.tm_mon = tm.tm_mon;
    date.tm_mday = tm.tm_mday;
    return {static_cast<std::int64_t>(timegm(&date)) / 86'400, tm.tm_wday};
}

inline LocalDate localDate(Date date) {
    return localDate(static_cast<std::int64_t>(date.secondsSince1970));
}

/// Whether the zone database holds the zone; tests that need one are skipped without it.
inline bool haveZone(const char* name) {
    return std::filesystem::exists(std::string("/usr/share/zoneinfo/") + name);
}

} // namespace brevanto::test
