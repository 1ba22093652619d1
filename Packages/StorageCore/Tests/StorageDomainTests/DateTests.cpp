/*
 * Checks how an instant, held as seconds since 1970 in a double, is converted to and from JSON and
 * ISO 8601 text. The JSON form depends on a current style: seconds since 2001 by default, and
 * another one while a JsonDateStyleScope is alive. A test that needs a style opens a scope before
 * it encodes or decodes, and leaving the block brings the earlier style back. The remaining tests
 * cover the limits of each form, where a value must be refused instead of being written as
 * something else.
 */
#include "StorageDomain/Date.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace brevanto;

namespace {

TEST(Date, DefaultJsonIsSecondsSince2001) {
    const std::pair<const char*, double> cases[] = {
        {"0", 978307200.0},  // 2001-01-01 00:00:00 UTC
        {"-978307200", 0.0}, // 1970-01-01: an earlier instant is negative
        {"-1.5", 978307198.5},
        {"800000000.25", 1778307200.25},
    };
    for (const auto& [text, since1970] : cases) {
        auto date = decodeJson<Date>(text);
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(date->secondsSince1970, since1970) << text;
    }
    // The instant is stored from 1970 and written from 2001, so the reference date itself comes
    // out as zero, with the ".0" of a floating point number.
    EXPECT_EQ(encodeJson(Date::fromSecondsSince1970(978307200.0)), "0.0");
    EXPECT_EQ(encodeJson(Date::fromSecondsSinceReferenceDate(-1.5)), "-1.5");
    // Only a bare JSON number is a date in this style; a number inside a string is not converted.
    for (const char* bad : {"\"0\"", "null", "true", "[0]"})
        EXPECT_FALSE(decodeJson<Date>(bad).has_value()) << bad;
}

// Writing subtracts 978307200 and reading adds it back. For these dates the difference is no
// larger than the value, so no bits are lost and exact equality holds. It would not hold for an
// instant such as 0.1 seconds after 1970, whose fraction is rounded when the offset is subtracted.
TEST(Date, PresentDatesRoundTripExactly) {
    for (double since1970 : {1700000000.123456789, 978307200.000001, 1234567890.5, 2000000000.999999})
        EXPECT_EQ(decodeJson<Date>(encodeJson(Date{since1970})), Date{since1970}) << since1970;
}

TEST(Date, StyleScopeSwitchesAndRestores) {
    Date date = Date::fromSecondsSince1970(1767225600.5); // 2026-01-01T00:00:00.5Z
    {
        JsonDateStyleScope since1970(JsonDateStyle::secondsSince1970);
        EXPECT_EQ(encodeJson(date), "1767225600.5");
        // The same text "0" would mean 2001 under the default style.
        EXPECT_EQ(decodeJson<Date>("0")->secondsSince1970, 0.0);
        {
            // The inner style replaces the outer one completely: the half second is dropped
            // because the text holds whole seconds, and a plain number is no longer accepted as a
            // date.
            JsonDateStyleScope iso(JsonDateStyle::iso8601);
            EXPECT_EQ(encodeJson(date), R"("2026-01-01T00:00:00Z")");
            EXPECT_EQ(decodeJson<Date>(R"("2026-01-01T00:00:00Z")")->secondsSince1970, 1767225600.0);
            EXPECT_FALSE(decodeJson<Date>("1767225600").has_value());
            EXPECT_FALSE(decodeJson<Date>(R"("2026-13-01T00:00:00Z")").has_value());
        }
        // Leaving the inner block returns to the style of the outer scope, not to the default.
        // Scopes must therefore end in the reverse order of their start.
        EXPECT_EQ(JsonDateStyleScope::current(), JsonDateStyle::secondsSince1970);
    }
    EXPECT_EQ(JsonDateStyleScope::current(), JsonDateStyle::secondsSinceReferenceDate);
    EXPECT_EQ(encodeJson(date), "788918400.5");
}

TEST(Date, Iso8601TextIsExact) {
    // The text must have exactly this shape and name a real date: 29 February exists in 2024 but
    // not in 2023, and hour 24 is refused. The rows with " 5" and "+024" have the right length and
    // would get past common number parsers, so every digit position has to hold a digit.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1970-01-01T00:00:00Z", 0.0},
        {"2001-01-01T00:00:00Z", 978307200.0},
        {"2024-02-29T12:30:05Z", 1709209805.0},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-04-31T00:00:00Z", std::nullopt},
        {"2024-01-01T24:00:00Z", std::nullopt},
        {"2024-01-01T00:00:00", std::nullopt},
        {"2024-01-01 00:00:00Z", std::nullopt},
        {"2024-01-01T00:00: 5Z", std::nullopt},
        {"+024-01-01T00:00:00Z", std::nullopt},
        {"2024-01-01T00:00:00.5Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, since1970] : cases) {
        auto parsed = Date::fromIso8601(text);
        ASSERT_EQ(parsed.has_value(), since1970.has_value()) << text;
        if (parsed) {
            EXPECT_EQ(parsed->secondsSince1970, *since1970) << text;
            EXPECT_EQ(parsed->iso8601(), text);
        }
    }
}

TEST(Date, Iso8601CoversTheYearsItCanSpell) {
    // The first and last seconds of the years 0000 to 9999 mark the range. Fractions are rounded
    // down before the check: 253402300799.9 still falls in the last second, while half a second
    // before year 0 falls outside. The huge values and NaN must be caught while still floating
    // point, since converting them to an integer is undefined.
    const std::pair<double, std::optional<const char*>> cases[] = {
        {-62'167'219'200.0, "0000-01-01T00:00:00Z"},
        {-62'167'219'200.5, std::nullopt},
        {253'402'300'799.0, "9999-12-31T23:59:59Z"},
        {253'402'300'799.9, "9999-12-31T23:59:59Z"},
        {253'402'300'800.0, std::nullopt},
        {1e20, std::nullopt},
        {-1e20, std::nullopt},
        {1e300, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    JsonDateStyleScope iso(JsonDateStyle::iso8601);
    for (const auto& [since1970, text] : cases) {
        SCOPED_TRACE(since1970);
        Date date{since1970};
        ASSERT_EQ(date.iso8601().has_value(), text.has_value());
        // tryEncodeJson reports the failure as an error value, so a date without a text form does
        // not end up as null or as wrong text.
        auto written = tryEncodeJson(date);
        ASSERT_EQ(written.has_value(), text.has_value());
        if (!text) {
            EXPECT_EQ(written.error().message, "a date outside the years 0000 to 9999 has no ISO 8601 form");
            continue;
        }
        EXPECT_EQ(*date.iso8601(), *text);
        // What is written reads back.
        EXPECT_EQ(decodeJson<Date>(*written), Date{std::floor(since1970)});
    }
}

TEST(Date, NumbersThatAreNotFiniteAreNoDate) {
    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(decodeJsonValue<Date>(Json(value)).has_value());
        EXPECT_FALSE(tryEncodeJson(Date{value}).has_value());
        // The first two checks run under the default style, and from here on the same ones run for
        // seconds since 1970.
        JsonDateStyleScope since1970(JsonDateStyle::secondsSince1970);
        EXPECT_FALSE(decodeJsonValue<Date>(Json(value)).has_value());
        EXPECT_FALSE(tryEncodeJson(Date{value}).has_value());
    }
    // A far date is still a date in the number forms, and reads back as itself.
    for (const char* text : {"1e+20", "-1e+20"}) {
        // Doubles near 1e20 lie 16384 apart, so adding the offset loses 2176 seconds to rounding.
        // Subtracting it again lands 2176 away from 1e20, which rounds back to exactly 1e20.
        auto date = decodeJson<Date>(text);
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(encodeJson(*date), text);
    }
}

TEST(Date, ArithmeticAndOrder) {
    Date a = Date::fromSecondsSince1970(10);
    // adding returns a new date and leaves a as it was, which the two differences with opposite
    // signs depend on.
    Date b = a.adding(2.5);
    EXPECT_EQ(b.secondsSince(a), 2.5);
    EXPECT_EQ(a.secondsSince(b), -2.5);
    EXPECT_LT(a, b);
    EXPECT_EQ(Date::fromSecondsSinceReferenceDate(0).secondsSince1970, Date::referenceDateOffset);
}

} // namespace
