/*
 * Converts points in time between seconds since 1970 and their JSON forms, which are numbers or
 * ISO 8601 text. A per-thread style, set and put back by JsonDateStyleScope, decides what to_json
 * writes and from_json expects, so both must run under the same style. The time stamp helpers at
 * the end bypass that style. ISO text holds whole seconds, so a round trip through it drops the
 * fraction.
 */
#include "StorageDomain/Date.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace brevanto {

namespace {
thread_local JsonDateStyle currentStyle = JsonDateStyle::secondsSinceReferenceDate;
}

Date Date::now() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date{std::chrono::duration<double>(since).count()};
}

std::optional<std::string> Date::iso8601() const {
    // 0000-01-01T00:00:00Z up to, not including, 10000-01-01T00:00:00Z: the four-digit
    // years the reader takes back. Checked before the cast, which would be undefined
    // for a value beyond time_t (or NaN).
    constexpr double earliest = -62'167'219'200.0;
    constexpr double end = 253'402'300'800.0;
    // Rounds down, where the cast alone would round towards zero: -0.5 becomes -1 and gives
    // 1969-12-31T23:59:59Z, not midnight of 1970.
    double seconds = std::floor(secondsSince1970);
    // Negated as a whole because NaN fails both comparisons; testing for "too small or too large"
    // would let it through.
    if (!(seconds >= earliest && seconds < end))
        return std::nullopt;
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return std::nullopt;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

std::optional<Date> Date::fromIso8601(std::string_view text) {
    // Exactly "YYYY-MM-DDTHH:MM:SSZ": sscanf alone would take signs and spaces for digits.
    static constexpr std::string_view shape = "0000-00-00T00:00:00Z";
    if (text.size() != shape.size())
        return std::nullopt;
    // A '0' in the shape stands for any digit; every other character must match exactly.
    for (std::size_t i = 0; i < shape.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == '0' ? !digit : text[i] != shape[i])
            return std::nullopt;
    }
    int y, mo, d, h, mi, s;
    // sscanf needs a terminating NUL, which a string_view does not promise.
    std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6)
        return std::nullopt;
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Second 60 is accepted for leap seconds and timegm carries it over: 23:59:60 reads as
    // 00:00:00 of the next day.
    if (mo < 1 || mo > 12 || h > 23 || mi > 59 || s > 60)
        return std::nullopt;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Checked here because timegm would quietly turn 30 February into a day in March.
    if (d < 1 || d > monthDays[mo - 1] + (mo == 2 && leap ? 1 : 0))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return Date{static_cast<double>(timegm(&tm))};
}

// The old style is saved before it is overwritten, so scopes nest. They must end in reverse order,
// on the thread that made them.
JsonDateStyleScope::JsonDateStyleScope(JsonDateStyle style)
    : previous_(currentStyle) {
    currentStyle = style;
}
JsonDateStyleScope::~JsonDateStyleScope() {
    currentStyle = previous_;
}
JsonDateStyle JsonDateStyleScope::current() {
    return currentStyle;
}

void to_json(Json& j, const Date& date) {
    switch (currentStyle) {
    case JsonDateStyle::secondsSinceReferenceDate:
        j = json::finiteNumber(date.secondsSinceReferenceDate());
        break;
    case JsonDateStyle::secondsSince1970:
        j = json::finiteNumber(date.secondsSince1970);
        break;
    case JsonDateStyle::iso8601: {
        auto text = date.iso8601();
        if (!text)
            throw JsonWriteFailure("a date outside the years 0000 to 9999 has no ISO 8601 form");
        j = std::move(*text);
        break;
    }
    }
}

void from_json(const Json& j, Date& date) {
    if (currentStyle == JsonDateStyle::iso8601) {
        if (!j.is_string())
            throw JsonReadFailure("expected an ISO 8601 date");
        auto parsed = Date::fromIso8601(j.get_ref<const std::string&>());
        if (!parsed)
            throw JsonReadFailure("expected an ISO 8601 date");
        date = *parsed;
        return;
    }
    // The two numeric styles look alike in JSON: 0 is 2001-01-01 in one and 1970-01-01 in the
    // other, so a mismatched style goes unnoticed.
    if (!j.is_number())
        throw JsonReadFailure("expected a date as a number");
    double s = j.get<double>();
    if (!std::isfinite(s))
        throw JsonReadFailure("expected a date as a finite number");
    date = currentStyle == JsonDateStyle::secondsSince1970 ? Date::fromSecondsSince1970(s)
                                                           : Date::fromSecondsSinceReferenceDate(s);
}

namespace json {

Json timeStamp(const Date& date) {
    return finiteNumber(date.secondsSince1970);
}

void requireTimeStamp(const Json& object, const char* key, Date& out) {
    // Read as a plain double, since reading a Date would follow the thread's style.
    double seconds = 0;
    require(object, key, seconds);
    out = Date::fromSecondsSince1970(seconds);
}

void optionalTimeStamp(const Json& object, const char* key, std::optional<Date>& out) {
    std::optional<double> seconds;
    optional(object, key, seconds);
    // Without a value, `out` is cleared rather than left as it was.
    out = seconds ? std::optional<Date>(Date::fromSecondsSince1970(*seconds)) : std::nullopt;
}

} // namespace json

} // namespace brevanto
