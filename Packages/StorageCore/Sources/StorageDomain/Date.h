#pragma once
// A point in time with sub-second precision, and the ways a JSON form writes it.

#include "StorageDomain/Json.h"

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

struct Date {
    /// Seconds since 1970-01-01 00:00:00 UTC.
    double secondsSince1970 = 0;

    /// Seconds between 1970-01-01 and the reference date 2001-01-01 00:00:00 UTC.
    static constexpr double referenceDateOffset = 978307200.0;

    static Date now();
    static Date fromSecondsSince1970(double s) { return Date{s}; }
    static Date fromSecondsSinceReferenceDate(double s) { return Date{s + referenceDateOffset}; }
    double secondsSinceReferenceDate() const { return secondsSince1970 - referenceDateOffset; }
    Date adding(double seconds) const { return Date{secondsSince1970 + seconds}; }
    double secondsSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }

    /// "2026-12-26T08:26:36Z" (whole seconds, UTC); absent outside the years 0000 to
    /// 9999, which the form cannot spell.
    std::optional<std::string> iso8601() const;
    static std::optional<Date> fromIso8601(std::string_view text);

    auto operator<=>(const Date&) const = default;
    bool operator==(const Date&) const = default;
};

/// How Dates are written and read by JSON forms on this thread.
enum class JsonDateStyle {
    secondsSinceReferenceDate, // the default: a number of seconds since 2001-01-01 UTC
    secondsSince1970,
    iso8601,
};

/// Sets the Date style of JSON writing and reading on this thread for its lifetime.
class JsonDateStyleScope {
public:
    explicit JsonDateStyleScope(JsonDateStyle style);
    ~JsonDateStyleScope();
    JsonDateStyleScope(const JsonDateStyleScope&) = delete;
    JsonDateStyleScope& operator=(const JsonDateStyleScope&) = delete;

    static JsonDateStyle current();

private:
    JsonDateStyle previous_;
};

void to_json(Json& j, const Date& date);
void from_json(const Json& j, Date& date);

namespace json {

/// A time stamp as seconds since 1970, whatever the thread's date style: the form of
/// records that are stored or journalled. A time that is not finite is refused, so that
/// no record is written that its reader would take for a damaged one.
Json timeStamp(const Date& date);
void requireTimeStamp(const Json& object, const char* key, Date& out);
void optionalTimeStamp(const Json& object, const char* key, std::optional<Date>& out);

} // namespace json

} // namespace brevanto

template <>
struct std::hash<brevanto::Date> {
    size_t operator()(const brevanto::Date& d) const noexcept {
        return std::hash<double>{}(d.secondsSince1970);
    }
};
