#include "CalendarTestSupport.h"
#include "StorageDomain/WeekCalendar.h"
#include "TestSupport/TimeZoneScope.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace brevanto;

namespace {

using brevanto::test::haveZone;
using brevanto::test::localDate;
using brevanto::test::TimeZoneScope;
using brevanto::test::utc;

// Checks, week by week over a span of years, that moving the first week's start gives
// exactly the start of the week holding a time inside it, and that every start is the
// first instant of the first weekday (or of the day after, where that day was skipped).
void checkAgreement(const WeekCalendar& calendar, Date from, int weeks) {
    auto first = calendar.startOfWeek(from);
    ASSERT_TRUE(first);
    for (int k = 0; k < weeks; ++k) {
        auto moved = calendar.weekStart(*first, k);
        ASSERT_TRUE(moved) << k;
        auto next = calendar.weekStart(*moved, 1);
        ASSERT_TRUE(next) << k;
        for (double offset : {0.0, 3600.0 * 3, 86400.0 * 3 + 1, next->secondsSince(*moved) - 1})
            ASSERT_EQ(calendar.startOfWeek(moved->adding(offset)), moved) << k << " +" << offset;
        auto day = localDate(*moved);
        auto before = localDate(moved->adding(-1));
        ASSERT_LT(before.day, day.day) << k;
        if (day.day - before.day == 1) {
            ASSERT_EQ(day.weekday, calendar.firstWeekday - 1) << k;
        }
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

TEST(WeekCalendar, AWeekStartsAtTheFirstInstantOfItsFirstDay) {
    struct Case {
        const char* zone;
        int firstWeekday;
        Date at;
        Date start;
        const char* why;
    };
    const Case cases[] = {
        // Havana falls back from 01:00 to 00:00 on Sunday 31 October 2010: the week
        // starts at the first of the two midnights, and both 00:30s lie in it.
        {"America/Havana", 1, utc(2010, 10, 31, 4, 30), utc(2010, 10, 31, 4), "first 00:30"},
        {"America/Havana", 1, utc(2010, 10, 31, 5, 30), utc(2010, 10, 31, 4), "repeated 00:30"},
        {"America/Havana", 1, utc(2010, 10, 31, 3, 59), utc(2010, 10, 24, 4), "Saturday 23:59"},
        // And springs from 00:00 to 01:00 on Sunday 14 March 2010: the day starts at 01:00.
        {"America/Havana", 1, utc(2010, 3, 14, 12), utc(2010, 3, 14, 5), "midnight skipped"},
        {"America/Havana", 1, utc(2010, 3, 14, 4, 59), utc(2010, 3, 7, 5), "Saturday 23:59"},
        // Apia left out Friday 30 December 2011: a week that should start on it starts
        // with Saturday, and Thursday still belongs to the week before.
        {"Pacific/Apia", 6, utc(2011, 12, 30, 10), utc(2011, 12, 30, 10), "day skipped"},
        {"Pacific/Apia", 6, utc(2011, 12, 30, 9, 59), utc(2011, 12, 23, 10), "Thursday 23:59"},
        {"Pacific/Apia", 7, utc(2011, 12, 30, 10), utc(2011, 12, 30, 10), "Saturday start"},
        {"Pacific/Apia", 2, utc(2011, 12, 30, 20), utc(2011, 12, 26, 10), "week of six days"},
        // Gaza sprang from 24:00 to 01:00 on Friday 30 March 2012, from 00:00:59 to
        // 01:01 on Saturday 27 March 2010 (midnight lasted a minute), and fell back from
        // 24:00 to 23:00 on Tuesday 10 August 2010.
        {"Asia/Gaza", 6, utc(2012, 3, 30, 12), utc(2012, 3, 29, 22), "midnight skipped"},
        {"Asia/Gaza", 7, utc(2010, 3, 27, 12), utc(2010, 3, 26, 22), "midnight for a minute"},
        {"Asia/Gaza", 4, utc(2010, 8, 10, 21, 30), utc(2010, 8, 3, 21), "repeated 23:30 of Tuesday"},
        {"Asia/Gaza", 4, utc(2010, 8, 10, 22), utc(2010, 8, 10, 22), "Wednesday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + ": " + c.why);
        if (!haveZone(c.zone)) {
            GTEST_SKIP() << "no zone " << c.zone;
        }
        TimeZoneScope zone(c.zone);
        WeekCalendar calendar{c.firstWeekday};
        ASSERT_EQ(calendar.startOfWeek(c.at), c.start);
        // The same answer whatever the C library was asked just before.
        EXPECT_EQ(calendar.startOfWeek(c.start.adding(-3600)), calendar.weekStart(c.start, -1));
        EXPECT_EQ(calendar.startOfWeek(c.at), c.start);
        EXPECT_EQ(calendar.weekStart(c.start, 1), calendar.startOfWeek(c.start.adding(8 * 86400)));
    }
    TimeZoneScope zone("Pacific/Apia");
    auto shortWeek = WeekCalendar{2}.startOfWeek(utc(2011, 12, 27));
    ASSERT_TRUE(shortWeek);
    EXPECT_EQ(WeekCalendar{2}.weekStart(*shortWeek, 1)->secondsSince(*shortWeek), 6 * 86400);
}

TEST(WeekCalendar, MovingAgreesWithContainingWhereMidnightRepeatsOrADayIsSkipped) {
    for (const char* name : {"America/Havana", "Pacific/Apia", "Asia/Gaza"}) {
        SCOPED_TRACE(name);
        if (!haveZone(name)) {
            GTEST_SKIP() << "no zone " << name;
        }
        TimeZoneScope zone(name);
        for (int weekday = 1; weekday <= 7; ++weekday)
            checkAgreement(WeekCalendar{weekday}, utc(2010, 1, 1), 52 * 4);
    }
}

TEST(WeekCalendar, LocalDaysAndTheirStarts) {
    TimeZoneScope zone("UTC0");
    EXPECT_EQ(WeekCalendar::localDay(utc(1970, 1, 1)), 0);
    EXPECT_EQ(WeekCalendar::localDay(utc(1969, 12, 31, 23, 59, 59).adding(0.5)), -1);
    EXPECT_EQ(WeekCalendar::localDay(utc(2024, 5, 15, 12)), 19'858);
    EXPECT_EQ(WeekCalendar::startOfLocalDay(19'858), utc(2024, 5, 15));
    EXPECT_EQ(WeekCalendar{2}.firstDayOfWeek(19'858), 19'856); // Monday 13 May
    EXPECT_EQ(WeekCalendar{5}.firstDayOfWeek(0), 0);           // 1 January 1970, a Thursday
    EXPECT_EQ(WeekCalendar{5}.firstDayOfWeek(-1), -7);
    EXPECT_FALSE(WeekCalendar{0}.firstDayOfWeek(0));
    EXPECT_FALSE(WeekCalendar::localDay(Date::fromSecondsSince1970(std::nan(""))));
    EXPECT_FALSE(WeekCalendar::startOfLocalDay(INT64_MAX / 86'400));
}
