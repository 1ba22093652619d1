// Where the Activity page's charts put their marks, and that their labels fit at every
// width a card can have: inside the chart, whole, and apart from each other.

#include "Activity/ActivityChart.h"
#include "Activity/ChartScale.h"
#include "Design/DateFormatting.h"
#include "Design/Typography.h"
#include "TestSupport/EnglishTexts.h"
#include "TestSupport/TimeZoneScope.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

// In the table the last mark is the first multiple of the step that reaches the maximum. A maximum
// of 3.2 GB steps by 1 GB up to 4 GB, while 4.2 GB would need six marks that way and steps by 2 GB
// up to 6 GB. Zero and negative maxima give 0 and 1, so the scale never has an empty range.
TEST(ChartScale, ByteMarksAreRoundInTheUnitStyle) {
    struct Case {
        std::int64_t maximum;
        ByteUnitStyle style;
        std::vector<std::int64_t> marks;
    };
    // One GB is about 953.7 MiB, so in binary style its marks step by 250 MiB and end at 1000 MiB;
    // one GiB is 1024 MiB and divides evenly into four steps of 256 MiB.
    const std::int64_t GB = 1'000'000'000;
    const std::int64_t GiB = 1'073'741'824;
    const std::int64_t MiB = 1'048'576;
    const Case cases[] = {
        {0, ByteUnitStyle::decimal, {0, 1}},
        {-5, ByteUnitStyle::decimal, {0, 1}},
        {999, ByteUnitStyle::decimal, {0, 250, 500, 750, 1000}},
        {GB, ByteUnitStyle::decimal, {0, GB / 4, GB / 2, 3 * GB / 4, GB}},
        {3'200'000'000, ByteUnitStyle::decimal, {0, GB, 2 * GB, 3 * GB, 4 * GB}},
        {4'200'000'000, ByteUnitStyle::decimal, {0, 2 * GB, 4 * GB, 6 * GB}},
        {GiB, ByteUnitStyle::binary, {0, 256 * MiB, 512 * MiB, 768 * MiB, GiB}},
        {GB, ByteUnitStyle::binary, {0, 250 * MiB, 500 * MiB, 750 * MiB, 1000 * MiB}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChartScale::byteMarks(c.maximum, c.style), c.marks) << c.maximum;

    // The largest count: rising marks, none past the end of the range.
    std::vector<std::int64_t> largest =
        ChartScale::byteMarks(std::numeric_limits<std::int64_t>::max(), ByteUnitStyle::decimal);
    ASSERT_GE(largest.size(), 2u);
    // A mark that had overflowed to a negative number would break this order.
    EXPECT_TRUE(std::is_sorted(largest.begin(), largest.end()));
    EXPECT_LE(largest.size(), 6u);
}

TEST(ChartScale, TimeMarksAtRoundLocalTimes) {
    // at() counts its days and hours in UTC, so the expected local midnights hold only while the
    // local zone is UTC too.
    test::TimeZoneScope zone("UTC0");
    auto at = [](int day, int hour, int minute = 0) {
        // Days of May 2024.
        return Date::fromSecondsSince1970(1'714'521'600 + (day - 1) * 86'400.0 + hour * 3'600.0 +
                                          minute * 60.0);
    };
    struct Case {
        const char* name;
        Date first;
        Date last;
        int room;
        std::vector<Date> marks;
        std::string_view skeleton;
    };
    // The fourth value limits the number of marks. An hour with room for 4 gets half-hour steps,
    // three marks, since quarters would make five; two days with room for 5 use exactly five
    // marks, twelve hours apart. 1 May 2024 is a Wednesday, so the Mondays in the two weeks are
    // the 6th and the 13th. Swapped ends give the same marks as ordered ones, and a range without
    // length gets its own instant as the single mark.
    const Case cases[] = {
        {"an hour", at(1, 12), at(1, 13), 4, {at(1, 12), at(1, 12, 30), at(1, 13)}, "jmm"},
        {"a few minutes",
         at(1, 12, 2),
         at(1, 12, 7),
         8,
         {at(1, 12, 2), at(1, 12, 3), at(1, 12, 4), at(1, 12, 5), at(1, 12, 6), at(1, 12, 7)},
         "jmm"},
        {"two days", at(1, 12), at(3, 12), 5, {at(1, 12), at(2, 0), at(2, 12), at(3, 0), at(3, 12)}, "j"},
        {"two weeks, on Mondays", at(1, 12), at(15, 12), 4, {at(6, 0), at(13, 0)}, "MMMd"},
        {"backwards", at(15, 12), at(1, 12), 4, {at(6, 0), at(13, 0)}, "MMMd"},
        {"a moment", at(1, 12, 1), at(1, 12, 1), 4, {at(1, 12, 1)}, "jmm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartScale::TimeMarks marks = ChartScale::timeMarks(c.first, c.last, c.room);
        EXPECT_EQ(marks.marks, c.marks);
        EXPECT_EQ(marks.skeleton, c.skeleton);
    }
    // A year: the firsts of months, few enough.
    ChartScale::TimeMarks year = ChartScale::timeMarks(at(1, 12), at(1, 12).adding(365 * 86'400.0), 5);
    // The range starts at noon on 1 May, after that month's first midnight, and still holds twelve
    // firsts of months, too many for 5. Quarters fit: July, October, January and April.
    EXPECT_LE(year.marks.size(), 5u);
    EXPECT_EQ(year.skeleton, "MMM");
    EXPECT_EQ(year.marks.front(), Date::fromSecondsSince1970(1'719'792'000)) << "1 July 2024";
}

// The expected values follow from 40 + 6 = 46 divided by the second argument. 46 / 30 rounds up to
// 2 and 46 / 12 to 4; 46 / 10 rounds up to 5, but the stride expected for twelve is 6. 46 / 2 = 23
// is held to the count, 12. A count of zero still gives 1, so the stride can be used as a step or
// divisor.
TEST(ChartScale, EveryFewWeeksCarryALabelCountedBackFromTheLast) {
    EXPECT_EQ(ChartScale::labelStride(12, 80, 40, 6), 1);
    EXPECT_EQ(ChartScale::labelStride(12, 30, 40, 6), 2);
    EXPECT_EQ(ChartScale::labelStride(12, 12, 40, 6), 4);
    EXPECT_EQ(ChartScale::labelStride(12, 10, 40, 6), 6);
    EXPECT_EQ(ChartScale::labelStride(12, 2, 40, 6), 12);
    EXPECT_EQ(ChartScale::labelStride(1, 2, 40, 6), 1);
    EXPECT_EQ(ChartScale::labelStride(0, 2, 40, 6), 1);
}

// Runs both chart kinds at five widths and in two unit styles, twenty plans in all, and checks the
// computed geometry without painting. The fixed zone and language keep the date texts, and so
// their widths, from depending on the machine's settings.
TEST(ActivityChart, LabelsFitWholeAndApartAtEveryWidth) {
    test::TimeZoneScope zone("UTC0");
    test::EnglishTexts english;
    const Date start = Date::fromSecondsSince1970(1'714'953'600); // Monday, 6 May 2024
    std::vector<ActivityChart::Point> weeks;
    // Every third week is empty, the first included, and the highest column is the last, 11 * 310
    // MB = 3.41 GB.
    for (int week = 0; week < 12; ++week)
        weeks.push_back({start.adding(week * 604'800.0), week % 3 == 0 ? 0 : week * 310'000'000LL});
    std::vector<ActivityChart::Point> samples;
    // Forty samples, five hours apart, fall from 480 GB to 285 GB over about eight days, so the
    // line has far more points than it has room for labels.
    for (int hour = 0; hour < 200; hour += 5)
        samples.push_back({start.adding(hour * 3'600.0), 480'000'000'000 - hour * 1'000'000'000LL});
    for (auto kind : {ActivityChart::Kind::weeklyColumns, ActivityChart::Kind::line})
        for (int width : {170, 260, 420, 700, 1100})
            for (ByteUnitStyle style : {ByteUnitStyle::decimal, ByteUnitStyle::binary}) {
                SCOPED_TRACE(std::to_string(width) +
                             (kind == ActivityChart::Kind::line ? " line" : " columns"));
                ActivityChart chart(kind);
                chart.setPoints(kind == ActivityChart::Kind::line ? samples : weeks, style);
                chart.resize(width, ActivityChart::chartHeight);
                ActivityChart::Geometry plan = chart.plan();
                EXPECT_GT(plan.plot.width(), width / 2.0);
                EXPECT_EQ(plan.byteLabels.size(), plan.byteMarks.size());
                EXPECT_GE(plan.dateLabels.size(), 1u);
                QRectF bounds(0, 0, width, ActivityChart::chartHeight);
                // The width check means something only while this is the font the chart uses for
                // its labels.
                QFontMetricsF metrics(Typography::font(TextStyle::caption, true));
                // Going through pointers lets the loop tell by address which of the two lists it
                // is in.
                for (const auto* labels : {&plan.byteLabels, &plan.dateLabels})
                    for (size_t i = 0; i < labels->size(); ++i) {
                        const ActivityChart::Label& label = (*labels)[i];
                        EXPECT_TRUE(bounds.contains(label.box)) << label.text.toStdString();
                        // The half unit allows for rounding between the box and the measured text.
                        EXPECT_GE(label.box.width() + 0.5, metrics.horizontalAdvance(label.text));
                        // Date labels are expected from left to right, each starting no earlier
                        // than the one before it ends; touching is allowed. The first has no
                        // neighbour to compare with.
                        if (labels == &plan.dateLabels && i > 0) {
                            EXPECT_GE(label.box.left(), (*labels)[i - 1].box.right())
                                << label.text.toStdString();
                        }
                    }
                if (kind == ActivityChart::Kind::weeklyColumns) {
                    // The last point lies 77 days after 6 May, on 22 July, and its label must be
                    // there even at width 170, where others may be left out.
                    EXPECT_EQ(plan.dateLabels.back().text,
                              DateFormatting::withFields(weeks.back().at, "MMMd"))
                        << "the current week is named";
                }
            }
}

} // namespace
} // namespace brevanto
