#include "StorageDomain/WeekCalendar.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "TestSupport/TimeZoneScope.h"
#include <optional>
#include <string>

using namespace brevanto;

namespace {

using brevanto::test::TimeZoneScope;

std::tm local(Date d) {
    std::time_t t = static_cast<std::time_t>(d.secondsSince1970);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// Checks, week by week over a span of years, that moving the first week's start gives
// exactly the start of the week holding a time inside it, and that every start is the
// first weekday.
void checkAgreement(const WeekCalendar& calendar, Date from, int weeks) {
    auto first = calendar.startOfWeek(from);
    ASSERT_TRUE(first);
    for (int k = 0; k < weeks; ++k) {
        auto moved = calendar.weekStart(*first, k);
        ASSERT_TRUE(moved) << k;
        for (double offset : {0.0, 3600.0 * 3, 86400.0 * 3 + 1, 86400.0 * 7 - 7200})
            ASSERT_EQ(calendar.startOfWeek(moved->adding(offset)), moved) << k << " +" << offset;
        auto tm = local(*moved);
        ASSERT_EQ(tm.tm_wday, calendar.firstWeekday - 1) << k;
        ASSERT_LE(tm.tm_hour, 1) << k; // midnight, or just after where midnight does not exist
        ASSERT_EQ(calendar.weekStart(*moved, -k), first) << k;
    }
}

} // namespace

TEST(WeekCalendar, StartsOnTheFirstWeekdayAtLocalMidnight) {
    TimeZoneScope zone("UTC0");
    Date wednesday = Date::fromSecondsSince1970(1715774400); // 2024-05-15 12:00 UTC
    EXPECT_EQ(WeekCalendar{2}.startOfWeek(wednesday), Date::fromSecondsSince1970(1715558400)); // Mon 13 May
    EXPECT_EQ(WeekCalendar{1}.startOfWeek(wednesday), Date::fromSecondsSince1970(1715472000)); // Sun 12 May
    EXPECT_EQ(WeekCalendar{4}.startOfWeek(wednesday), Date::fromSecondsSince1970(1715731200)); // Wed 15 May
    EXPECT_EQ(WeekCalendar{5}.startOfWeek(wednesday), Date::fromSecondsSince1970(1715212800)); // Thu 9 May
    EXPECT_EQ(WeekCalendar{2}.weekStart(Date::fromSecondsSince1970(1715558400), -2),
              Date::fromSecondsSince1970(1715558400 - 14 * 86400));
    EXPECT_FALSE(WeekCalendar{0}.startOfWeek(wednesday));
    EXPECT_FALSE(WeekCalendar{8}.startOfWeek(wednesday));
    EXPECT_FALSE(WeekCalendar{2}.startOfWeek(Date::fromSecondsSince1970(1e300)));
    EXPECT_FALSE(WeekCalendar{2}.weekStart(wednesday, INT64_MAX));
}

TEST(WeekCalendar, MovingAgreesWithContainingAcrossDaylightSaving) {
    {
        TimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
        checkAgreement(WeekCalendar{2}, Date::fromSecondsSince1970(1672531200), 160); // from 2023
        checkAgreement(WeekCalendar{1}, Date::fromSecondsSince1970(1672531200), 160);
    }
    {
        // Summer time that begins at midnight: on the first Sunday of November the day
        // starts at 01:00, and a week starting on Sunday has no midnight.
        TimeZoneScope zone("<-03>3<-02>,M11.1.0/0,M2.3.0/0");
        checkAgreement(WeekCalendar{1}, Date::fromSecondsSince1970(1514764800), 160); // from 2018
        checkAgreement(WeekCalendar{2}, Date::fromSecondsSince1970(1514764800), 160);
    }
}

TEST(WeekCalendar, CurrentNamesAWeekday) {
    auto calendar = WeekCalendar::current();
    EXPECT_GE(calendar.firstWeekday, 1);
    EXPECT_LE(calendar.firstWeekday, 7);
}
