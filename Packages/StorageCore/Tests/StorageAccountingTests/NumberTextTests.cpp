#include "StorageAccounting/NumberText.h"
#include "StorageAccountingTests/IcuLocaleScope.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace brevanto {

TEST(NumberText, GroupsDigitsAsTheLocaleDoes) {
    const std::pair<const char*, const char*> examples[] = {
        {"en_US", "1,234,567"}, {"de_DE", "1.234.567"}, {"", "1,234,567"}, // ICU's root
    };
    for (const auto& [locale, expected] : examples)
        EXPECT_EQ(NumberText::grouped(1234567, locale), expected) << locale;
    EXPECT_EQ(NumberText::grouped(-1234, "en_US"), "-1,234");
    EXPECT_EQ(NumberText::grouped(999, "de_DE"), "999");

    // The user's locale; the C locale groups like the root rather than not at all.
    {
        test::IcuLocaleScope german("de_DE");
        EXPECT_EQ(NumberText::grouped(1234567), "1.234.567");
    }
    test::IcuLocaleScope c("en_US_POSIX");
    EXPECT_EQ(NumberText::grouped(1234567), "1,234,567");
}

TEST(NumberText, FixedPointIgnoresTheCLocale) {
    const struct {
        double value;
        int digits;
        const char* expected;
    } examples[] = {
        {0.1, 4, "0.1000"},
        {-0.5, 2, "-0.50"},
        {12.345678, 2, "12.35"},
        {100, 4, "100.0000"},
        {1e20, 0, "100000000000000000000"},
    };
    // Where a locale with a decimal comma is installed, it must change nothing.
    std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const auto& e : examples)
        EXPECT_EQ(NumberText::fixed(e.value, e.digits), e.expected) << e.value << (comma ? " (de_DE)" : "");
    std::setlocale(LC_NUMERIC, previous.c_str());

    // The same digits as printf in the C locale, ties included.
    for (double value : {25.025, 50.05, 0.00005, 0.125, -2.5e-5, 123456.78901, 1e-300}) {
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.4f", value);
        EXPECT_EQ(NumberText::fixed(value, 4), printed);
        std::snprintf(printed, sizeof printed, "%.2f", value);
        EXPECT_EQ(NumberText::fixed(value, 2), printed);
    }
}

} // namespace brevanto
