/*
 * Pins how byte counts become text in decimal units (powers of 1000) and binary units (powers of
 * 1024), for exact counts, missing counts and the ends of the 64-bit range. Tables hold the
 * boundary values where the number of decimals or the unit changes, and a last test fixes the raw
 * and JSON names of the two styles.
 */
#include "StorageDomain/ByteFormatting.h"

#include <gtest/gtest.h>
#include <limits>

using namespace brevanto;

namespace {

struct Example {
    std::int64_t count;
    const char* decimal;
    const char* binary;
};

// Decimals follow the value before rounding: two below 10, one below 100, none from there. So
// 9,999 is 9.999 and shows as 10.00 KB, while 99,950 shows as 100.0 KB. 9,995 gives 9.99 because
// 9.995 lies just under the half in binary floating point. The smallest 64-bit value is included
// because its magnitude does not fit the signed type.
TEST(ByteFormatting, WorkedExamples) {
    const Example examples[] = {
        {0, "0 bytes", "0 bytes"},
        {1, "1 byte", "1 byte"},
        {-1, "-1 byte", "-1 byte"},
        {999, "999 bytes", "999 bytes"},
        {1'000, "1.00 KB", "1000 bytes"},
        {1'023, "1.02 KB", "1023 bytes"},
        {1'024, "1.02 KB", "1.00 KiB"},
        {1'500, "1.50 KB", "1.46 KiB"},
        {-1'500, "-1.50 KB", "-1.46 KiB"},
        {9'995, "9.99 KB", "9.76 KiB"},
        {9'999, "10.00 KB", "9.76 KiB"},
        {12'345, "12.3 KB", "12.1 KiB"},
        {99'950, "100.0 KB", "97.6 KiB"},
        {100'000, "100 KB", "97.7 KiB"},
        {999'499, "999 KB", "976 KiB"},
        {999'500, "1.00 MB", "976 KiB"},
        {1'000'000, "1.00 MB", "977 KiB"},
        {1'048'575, "1.05 MB", "1024 KiB"},
        {1'048'576, "1.05 MB", "1.00 MiB"},
        {123'456'789, "123 MB", "118 MiB"},
        {500'107'862'016, "500 GB", "466 GiB"},
        {1'000'000'000'000, "1.00 TB", "931 GiB"},
        {std::numeric_limits<std::int64_t>::max(), "9.22 EB", "8.00 EiB"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22 EB", "-8.00 EiB"},
    };
    for (const auto& e : examples) {
        EXPECT_EQ(ByteFormatting::string(e.count, ByteUnitStyle::decimal), e.decimal) << e.count;
        EXPECT_EQ(ByteFormatting::string(e.count, ByteUnitStyle::binary), e.binary) << e.count;
        EXPECT_EQ(ByteFormatting::optionalString(e.count, ByteUnitStyle::decimal), e.decimal) << e.count;
        EXPECT_EQ(ByteFormatting::optionalString(e.count, ByteUnitStyle::binary), e.binary) << e.count;
    }
}

TEST(ByteFormatting, MissingFigureIsUnknown) {
    EXPECT_EQ(ByteFormatting::optionalString(std::nullopt, ByteUnitStyle::decimal), "Unknown");
    EXPECT_EQ(ByteFormatting::optionalString(std::nullopt, ByteUnitStyle::binary), "Unknown");
    // Zero is a known figure and must not be confused with a missing one.
    EXPECT_EQ(ByteFormatting::optionalString(0, ByteUnitStyle::decimal), "0 bytes");
}

TEST(ByteFormatting, DecimalNeverShowsAThousandOfAUnitBelowExabytes) {
    // Counts just below each power of 1000 round up to the next unit instead.
    std::int64_t power = 1000;
    const char* next[] = {"1.00 MB", "1.00 GB", "1.00 TB", "1.00 PB", "1.00 EB"};
    for (const char* expected : next) {
        // Half a unit below the next power: 1,000,000 - 500 = 999,500 would round to 1000 KB and
        // so becomes 1.00 MB.
        std::int64_t justBelow = power * 1000 - power / 2;
        EXPECT_EQ(ByteFormatting::string(justBelow, ByteUnitStyle::decimal), expected) << justBelow;
        EXPECT_EQ(ByteFormatting::string(-justBelow, ByteUnitStyle::decimal), std::string("-") + expected);
        // Reaches 10 to the 18th after the fifth row, which still fits; a sixth row would overflow
        // in the multiplication above.
        power *= 1000;
    }
}

// Unlike decimal style, rounding does not move a count to the next unit: 1023 * 1024 + 600 is
// about 1023.6 KiB and shows as 1024 KiB. The change comes only at the exact power. These products
// are computed as int, and 1024 cubed still fits.
TEST(ByteFormatting, BinaryKeepsTheUnitUpTo1024) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {1000 * 1024, "1000 KiB"},
        {1023 * 1024 + 600, "1024 KiB"},
        {1024 * 1024 * 1024 - 1, "1024 MiB"},
        {1024 * 1024 * 1024, "1.00 GiB"},
    };
    for (const auto& [count, expected] : cases)
        EXPECT_EQ(ByteFormatting::string(count, ByteUnitStyle::binary), expected) << count;
}

TEST(ByteUnitStyle, RawValues) {
    EXPECT_EQ(allCases<ByteUnitStyle>(), (std::vector{ByteUnitStyle::decimal, ByteUnitStyle::binary}));
    EXPECT_EQ(enumFromRaw<ByteUnitStyle>("binary"), ByteUnitStyle::binary);
    // Names match exactly, including letter case, and the JSON checks below apply the same rule
    // and refuse a number.
    for (const char* bad : {"Binary", "DECIMAL", "", "si"})
        EXPECT_FALSE(enumFromRaw<ByteUnitStyle>(bad)) << bad;
    EXPECT_EQ(encodeJson(ByteUnitStyle::decimal), R"("decimal")");
    EXPECT_EQ(decodeJson<ByteUnitStyle>(R"("binary")"), ByteUnitStyle::binary);
    EXPECT_FALSE(decodeJson<ByteUnitStyle>(R"("Decimal")").has_value());
    EXPECT_FALSE(decodeJson<ByteUnitStyle>("1").has_value());
}

} // namespace
