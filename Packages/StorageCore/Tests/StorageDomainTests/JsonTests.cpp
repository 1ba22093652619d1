/*
 * Fixes the contract of the JSON layer: which texts read as which C++ types, and how values are
 * written back. Integer tables probe the width of each type and the limits of double precision,
 * Sample stands for a record with required and optional members, and tagged cases are objects in
 * which one known key names the case. decodeJson and tryEncodeJson report failure in their result,
 * while encodeJson and json::readTaggedCase throw.
 */
#include "StorageDomain/Json.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace brevanto;

namespace {

// A small record written the way every record of the domain is.
struct Sample {
    std::int32_t count = 0;
    // Absent and empty are different notes: an empty string is written and must read back as
    // present.
    std::optional<std::string> note{};
    std::vector<std::uint8_t> bytes{};

    bool operator==(const Sample&) const = default;
};

// Starts from an empty object and leaves the treatment of a missing note to put, which writes no
// key for it rather than null.
void to_json(Json& j, const Sample& s) {
    j = Json::object();
    json::put(j, "count", s.count);
    json::put(j, "note", s.note);
    json::put(j, "bytes", s.bytes);
}

// require fails on an absent or null member, while optional accepts both and leaves note empty. A
// value of the wrong type fails in either.
void from_json(const Json& j, Sample& s) {
    json::require(j, "count", s.count);
    json::optional(j, "note", s.note);
    json::require(j, "bytes", s.bytes);
}

// Reduces a decode to success or failure, for cases where the value read does not matter.
template <class T>
bool reads(const char* text) {
    return decodeJson<T>(text).has_value();
}

// One row holds a text and, for each integer type, whether that type should accept it.
struct NumberCase {
    const char* text;
    bool uint8, int32, uint32, int64, uint64;
};

TEST(Json, IntegersMustBeWholeAndFitTheirWidth) {
    // Many rows pair a limit with the value one past it. 2147483648 is one more than int32 holds,
    // so int32 turns false while uint32 and both 64-bit types stay true; 4294967296 then drops
    // uint32 as well.
    const NumberCase cases[] = {
        {"0", true, true, true, true, true},
        {"255", true, true, true, true, true},
        {"255.0", true, true, true, true, true},
        {"256", false, true, true, true, true},
        {"-1", false, true, false, true, false},
        {"-1.0", false, true, false, true, false},
        {"1.5", false, false, false, false, false},
        {"2147483647", false, true, true, true, true},
        {"2147483647.0", false, true, true, true, true},
        {"2147483648", false, false, true, true, true},
        {"-2147483648", false, true, false, true, false},
        {"-2147483649", false, false, false, true, false},
        {"4294967295", false, false, true, true, true},
        {"4294967296", false, false, false, true, true},
        {"9223372036854775807", false, false, false, true, true},
        {"9223372036854775808", false, false, false, false, true},
        {"-9223372036854775808", false, false, false, true, false},
        {"-9223372036854775808.0", false, false, false, false, false},
        {"9223372036854775808.0", false, false, false, false, false},
        {"18446744073709551615", false, false, false, false, true},
        {"18446744073709551616", false, false, false, false, false},
        {"1e300", false, false, false, false, false},
        {"true", false, false, false, false, false},
        {"\"1\"", false, false, false, false, false},
        {"null", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // Adds the text to each failure below, since the five expectations alone do not say which
        // row broke.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reads<std::uint8_t>(c.text), c.uint8);
        EXPECT_EQ(reads<std::int32_t>(c.text), c.int32);
        EXPECT_EQ(reads<std::uint32_t>(c.text), c.uint32);
        EXPECT_EQ(reads<std::int64_t>(c.text), c.int64);
        EXPECT_EQ(reads<std::uint64_t>(c.text), c.uint64);
    }
    // Acceptance alone would not reveal a wrapped or rounded value, so these are compared exactly.
    // 9007199254740993 is 2^53 + 1, which a double would turn into 9007199254740992.
    EXPECT_EQ(decodeJson<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(decodeJson<std::int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(decodeJson<std::int64_t>("9007199254740993"), 9007199254740993LL);
}

// The form of the text matters, not only its value: 9007199254740992 reads as an integer, but
// 9007199254740992.0, which is exactly 2^53, fails. An exponent is treated like a fraction, so
// 1e15 reads because it is whole and below that bound, while 1e20 does not.
TEST(Json, EdgeNumbersReadExactlyOrFail) {
    // A whole number written with a fraction reads only below 2^53, where a double holds
    // every whole number; from there on its text may already have become a neighbour.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"9007199254740992", 9007199254740992},
        {"-9007199254740992", -9007199254740992},
        {"9007199254740993", 9007199254740993},
        {"-9007199254740993", -9007199254740993},
        {"9007199254740991.0", 9007199254740991},
        {"-9007199254740991.0", -9007199254740991},
        {"9007199254740992.0", std::nullopt},
        {"-9007199254740992.0", std::nullopt},
        {"9007199254740993.0", std::nullopt},
        {"-9007199254740993.0", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"1e15", 1'000'000'000'000'000},
        {"1e20", std::nullopt},
        {"-1e20", std::nullopt},
        {"0.5", std::nullopt},
        {"-0.5", std::nullopt},
        {"4503599627370495.5", std::nullopt},
        {"1e-300", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        auto read = decodeJson<std::int64_t>(text);
        // Has to stop the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(read.has_value(), value.has_value());
        if (!read) {
            EXPECT_FALSE(read.error().message.empty());
            continue;
        }
        EXPECT_EQ(*read, *value);
        // A second trip through the writer checks that encoding keeps the exact value too.
        EXPECT_EQ(decodeJson<std::int64_t>(encodeJson(*read)), *value);
    }
    // The field's own width still bounds a number written with a fraction.
    EXPECT_EQ(decodeJson<std::int32_t>("-2147483648.0"), INT32_MIN);
    EXPECT_FALSE(reads<std::int32_t>("2147483648.0"));
    EXPECT_EQ(decodeJson<std::uint64_t>("9007199254740991.0"), 9007199254740991u);
    EXPECT_FALSE(reads<std::uint64_t>("-1.0"));
}

TEST(Json, NumbersThatAreNotFiniteNeitherReadNorWrite) {
    const double notFinite[] = {std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
    for (double value : notFinite) {
        SCOPED_TRACE(value);
        // JSON has no form for them; the writer would put null, which reads as nothing.
        auto written = tryEncodeJson(std::vector<double>{1.0, value});
        // The bad number is the second element of an array, so a check of the outermost value
        // alone would miss it.
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error().message, "a number that is not finite has no JSON form");
        EXPECT_THROW(encodeJson(value), JsonWriteFailure);
        // Together with the line above, this requires the failure to be catchable as a library
        // exception, so callers that catch nlohmann::json::exception also handle it.
        EXPECT_THROW(encodeJson(value), nlohmann::json::exception);
        // Json(value) holds the number directly, so this path bypasses the parser and the decoder
        // itself has to refuse it.
        EXPECT_FALSE(decodeJsonValue<double>(Json(value)).has_value());
        EXPECT_FALSE(decodeJsonValue<std::int64_t>(Json(value)).has_value());
    }
    EXPECT_FALSE(reads<double>("1e400")); // the parser refuses what overflows
    // 5e-324 is the smallest positive double, and 9007199254740993.0 is already 2^53 once stored
    // as one. The comparison is exact, so the writer must give enough digits to restore each
    // value.
    for (double value : {0.1, -1e308, 5e-324, 9007199254740993.0})
        EXPECT_EQ(decodeJson<double>(*tryEncodeJson(value)), value);
    EXPECT_EQ(tryEncodeJson(2.5), "2.5");
}

TEST(Json, OtherScalarsAreStrict) {
    EXPECT_EQ(decodeJson<bool>("true"), true);
    EXPECT_FALSE(reads<bool>("1"));
    EXPECT_FALSE(reads<bool>("\"true\""));
    // A whole number is accepted for a double, although the quoted form is not.
    EXPECT_EQ(decodeJson<double>("2"), 2.0);
    EXPECT_EQ(decodeJson<double>("-0.25"), -0.25);
    EXPECT_FALSE(reads<double>("\"2\""));
    EXPECT_EQ(decodeJson<std::string>("\"x\""), "x");
    EXPECT_FALSE(reads<std::string>("1"));
    EXPECT_FALSE(reads<int>("not json"));
}

TEST(Json, RecordsLeaveAbsentOptionalsOutAndIgnoreUnknownMembers) {
    Sample bare{.count = 3};
    // Keys come out in alphabetical order, not in the order of the put calls, so bytes precedes
    // count.
    EXPECT_EQ(encodeJson(bare), R"({"bytes":[],"count":3})");
    EXPECT_EQ(decodeJson<Sample>(R"({"bytes":[],"count":3})"), bare);
    EXPECT_EQ(decodeJson<Sample>(R"({"bytes":[],"count":3,"note":null})"), bare);
    EXPECT_EQ(decodeJson<Sample>(R"({"bytes":[],"count":3,"other":{"deep":[1]}})"), bare);

    // The empty note must not come back as absent, and 0 and 255 are the two ends of the byte
    // range.
    Sample full{.count = -7, .note = "", .bytes = {0, 255}};
    EXPECT_EQ(decodeJson<Sample>(encodeJson(full)), full);

    struct Bad {
        const char* text;
        const char* named; // the member the failure names
    };
    // Each text spoils one member, and the message has to name it. For [256] the fault lies in an
    // element, yet the name expected is that of the enclosing member, bytes.
    const Bad bad[] = {
        {R"({"bytes":[]})", "count"},
        {R"({"count":1})", "bytes"},
        {R"({"count":null,"bytes":[]})", "count"},
        {R"({"count":1.5,"bytes":[]})", "count"},
        {R"({"count":1,"bytes":[256]})", "bytes"},
        {R"({"count":1,"bytes":[],"note":5})", "note"},
    };
    for (const auto& b : bad) {
        auto result = decodeJson<Sample>(b.text);
        ASSERT_FALSE(result) << b.text;
        EXPECT_NE(result.error().message.find(b.named), std::string::npos) << result.error().message;
    }
    EXPECT_FALSE(reads<Sample>("[]"));
}

TEST(Json, TextThatIsNotUTF8FailsToWriteAsAJsonException) {
    // Callers that store system texts rely on this to refuse such a value.
    Sample odd{.count = 1, .note = std::string("a\xFF", 2)};
    EXPECT_THROW(encodeJson(odd), nlohmann::json::type_error);
    EXPECT_NO_THROW(encodeJson(Sample{.count = 1, .note = "caf\xC3\xA9"}));
}

TEST(Json, TaggedCases) {
    // A case without values still gets an empty object, so both kinds of case have one shape: a
    // single key over an object.
    EXPECT_EQ(json::taggedCase("notInstalled").dump(), R"({"notInstalled":{}})");
    EXPECT_EQ(json::taggedCase("found", Json::object({{"_0", 5}})).dump(), R"({"found":{"_0":5}})");

    static constexpr std::array<std::string_view, 2> names{"found", "notInstalled"};
    const Json found = Json::parse(R"({"ignored":1,"found":{"_0":5}})");
    // Members outside names do not count towards the one expected key, so "ignored" beside "found"
    // does no harm.
    auto [name, payload] = json::readTaggedCase(found, names);
    EXPECT_EQ(name, "found");
    EXPECT_EQ((*payload)["_0"], 5);
    // A case without values is not looked into further than being an object.
    EXPECT_EQ(json::readTaggedCase(Json::parse(R"({"notInstalled":{"x":1}})"), names).first, "notInstalled");

    // No key, only an unknown key, and two known keys all end in the same message.
    for (const char* text : {R"({})", R"({"other":{}})", R"({"found":{},"notInstalled":{}})"}) {
        try {
            json::readTaggedCase(Json::parse(text), names);
            // Reached only when nothing was thrown, so a silent success also fails the test.
            ADD_FAILURE() << text;
        } catch (const JsonReadFailure& failure) {
            EXPECT_STREQ(failure.what(), "Invalid number of keys found, expected one.") << text;
        }
    }
    // The payload must be an object even for a case without values, and the outer value must be
    // one as well.
    for (const char* text : {R"({"found":5})", R"({"notInstalled":[]})", R"(["found"])", R"("found")"})
        EXPECT_THROW(json::readTaggedCase(Json::parse(text), names), JsonReadFailure) << text;
}

} // namespace
