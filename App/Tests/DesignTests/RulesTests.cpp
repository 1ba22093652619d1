// The components' rules as plain functions: widths, fractions, tints, texts and the
// highlight state, from the examples their users rely on.

#include "Design/ActionFeedback.h"
#include "Design/ByteRange.h"
#include "Design/CapacityBar.h"
#include "Design/ChartColors.h"
#include "Design/ColorContrast.h"
#include "Design/DateFormatting.h"
#include "Design/DiskRing.h"
#include "Design/Duration.h"
#include "Design/MenuText.h"
#include "Design/RowButton.h"
#include "Design/SizeBar.h"
#include "Design/StackedBar.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/VolumeLabels.h"
#include "Design/WrapLayout.h"
#include "DesignTests/Pictures.h"

#include <QDate>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace brevanto {
namespace {

TEST(ThemeRules, SeriesLookupFallsBackToOtherOutsideTheEightColours) {
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Theme::seriesColor(i), Theme::series[static_cast<size_t>(i)]);
    // Besides both neighbours of the valid range, the list holds values that would slip through a
    // lookup by remainder or absolute value: -8 % 8 is 0, and the smallest int has no positive
    // counterpart.
    for (int index : {8, 9, -1, -8, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_EQ(Theme::seriesColor(index), Theme::other) << index;
}

TEST(ThemeRules, RolesResolvePerAppearance) {
    struct Case {
        DynamicColor role;
        QRgb light;
        QRgb dark;
    };
    // The colours are written out as ARGB literals instead of being taken from the theme, so
    // changing a role's colour in either appearance fails here until the literal is changed too.
    // The leading FF also requires the resolved colour to be opaque.
    const Case cases[] = {
        {Theme::canvas, 0xFFF6F7FA, 0xFF1C1C20},    {Theme::card, 0xFFFFFFFF, 0xFF26262B},
        {Theme::onInk, 0xFFFFFFFF, 0xFF16182A},     {Palette::accent, 0xFF2D3A8C, 0xFF9AA6F0},
        {Theme::series[7], 0xFFDD5F5F, 0xFFE06A6A},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.role.resolve(false).rgba(), c.light);
        EXPECT_EQ(c.role.resolve(true).rgba(), c.dark);
    }
    EXPECT_EQ(Palette::accent, Theme::accent);
}

TEST(SizeBarRules, FillWidth) {
    struct Case {
        std::optional<double> fraction;
        std::optional<double> width;
    };
    // The bar is 200 wide and 8 tall. A missing, zero, negative or NaN fraction gives no width at
    // all, which differs from a width of 0. Positive ones are scaled, capped at the full 200 and
    // raised to the height: 0.5 gives 100, 1.5 gives 200, and 0.01 gives 8.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {0.0, std::nullopt},
        {-0.3, std::nullopt},
        {std::nan(""), std::nullopt},
        {0.5, 100.0},
        {1.5, 200.0},
        {1.0, 200.0},
        {0.01, 8.0}, // 2 points wide would be narrower than the bar is tall
    };
    // A missing fraction is printed as -99 when a case fails, a value that no case uses.
    for (const Case& c : cases)
        EXPECT_EQ(SizeBar::fillWidth(200, 8, c.fraction), c.width) << c.fraction.value_or(-99);
}

// The second text is the id in upper case, so an expected "B" in a label or tooltip proves that
// this text was used and not the id.
StackSegment segment(const char* id, int64_t bytes) {
    return {QString::fromLatin1(id), QString::fromLatin1(id).toUpper(), bytes, Theme::series[0], false};
}

// Widths are measured against the total passed in, not against the sum of the segments. In the
// case of tiny shares, 102 less one gap leaves 100: 1 of 1000 bytes would be 0.1 wide and is
// raised to 2, while the other segment keeps its 99.9. Together they take 101.9, so callers must
// expect the sum to exceed the room slightly.
TEST(StackedBarRules, WidthsShareWhatTheGapsLeave) {
    std::vector<StackSegment> visible = {segment("a", 500), segment("b", 300), segment("c", 200)};
    // 204 wide, two gaps of 2: 200 to share.
    EXPECT_EQ(StackedBarRules::widths(visible, 1000, 204), (std::vector<double>{100, 60, 40}));
    // A total of 0 gives every segment the 2-point minimum.
    EXPECT_EQ(StackedBarRules::widths(visible, 0, 204), (std::vector<double>{2, 2, 2}));
    // Tiny shares take the minimum and are not rescaled.
    EXPECT_EQ(StackedBarRules::widths({segment("a", 1), segment("b", 999)}, 1000, 102),
              (std::vector<double>{2, 99.9}));
    // A bar narrower than its gaps has nothing to share.
    EXPECT_EQ(StackedBarRules::widths(visible, 1000, 3), (std::vector<double>{2, 2, 2}));
    // Without segments there are no gaps to count either, and the result is an empty list instead
    // of a minimum width.
    EXPECT_TRUE(StackedBarRules::widths({}, 1000, 100).empty());
}

TEST(StackedBarRules, OnlySegmentsOfMoreThanZeroBytesShowAndAreRead) {
    // Zero and a negative size are dropped, a single byte stays, and the order of the remaining
    // segments is kept.
    std::vector<StackSegment> all = {segment("a", 0), segment("b", 2'000'000), segment("c", -5),
                                     segment("d", 1)};
    std::vector<StackSegment> visible = StackedBarRules::visible(all);
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].id, QStringLiteral("b"));
    EXPECT_EQ(visible[1].id, QStringLiteral("d"));
    EXPECT_EQ(StackedBarRules::accessibleLabel(visible, ByteUnitStyle::decimal),
              QStringLiteral("B 2.00 MB, D 1 byte"));
    EXPECT_EQ(
        StackedBarRules::accessibleLabel(StackedBarRules::visible({segment("a", 0)}), ByteUnitStyle::decimal),
        QString());
    // The same 2,000,000 bytes that read 2.00 MB in decimal units are divided by 1,048,576 here,
    // which gives 1.907 and so 1.91.
    EXPECT_EQ(StackedBarRules::toolTip(visible[0], ByteUnitStyle::binary), QStringLiteral("B: 1.91 MiB"));
}

TEST(StackedBarState, HoverWinsOverThePinAndLeavingAnOldSegmentKeepsTheNewHover) {
    StackedBarState state(true);
    state.setVisibleIDs({"a", "b", "c"});
    state.hover("a", true);
    state.hover("b", true);
    // An exit counts just for the segment that is hovered at that moment. If it cleared the hover
    // regardless of its id, moving the pointer from A to B would leave nothing highlighted.
    state.hover("a", false); // A's exit arrives after B's entry
    EXPECT_EQ(state.active(), QStringLiteral("b"));
    // Pinning while another segment is hovered is remembered but does not show yet: the pin
    // becomes active once the hover on B ends.
    state.toggle("c");
    EXPECT_EQ(state.pinned(), QStringLiteral("c"));
    EXPECT_EQ(state.active(), QStringLiteral("b"));
    state.hover("b", false);
    EXPECT_EQ(state.active(), QStringLiteral("c"));
    // Toggling a different segment moves the pin to it, so there is one pin at most; toggling the
    // pinned segment again removes it.
    state.toggle("a");
    EXPECT_EQ(state.pinned(), QStringLiteral("a"));
    state.toggle("a");
    EXPECT_FALSE(state.pinned());
    EXPECT_FALSE(state.active());
}

TEST(StackedBarState, ChangedVisibleIDsClearThePinAndTheSameOnesKeepIt) {
    StackedBarState state(true);
    state.setVisibleIDs({"a", "b"});
    state.toggle("b");
    state.hover("a", true);
    // The return value tells whether the list differs from the last one. Setting an equal list
    // must be harmless, because it leaves both the pin and the hover in place.
    EXPECT_FALSE(state.setVisibleIDs({"a", "b"}));
    EXPECT_EQ(state.pinned(), QStringLiteral("b"));
    EXPECT_EQ(state.hovered(), QStringLiteral("a"));
    // Order and length both count in the comparison: the same ids swapped, one fewer and one more
    // are each a change, and after each of them neither a pin nor a hover remains.
    for (std::vector<QString> ids :
         {std::vector<QString>{"b", "a"}, std::vector<QString>{"a"}, std::vector<QString>{"a", "b", "c"}}) {
        state.setVisibleIDs({"a", "b"});
        state.toggle("b");
        EXPECT_TRUE(state.setVisibleIDs(ids));
        EXPECT_FALSE(state.pinned());
        EXPECT_FALSE(state.hovered());
    }
}

TEST(StackedBarState, WithoutALegendNothingHighlights) {
    // The constructor's flag decides whether hovering and toggling have any effect on the active
    // segment; with false, neither does.
    StackedBarState state(false);
    state.setVisibleIDs({"a"});
    state.hover("a", true);
    state.toggle("a");
    EXPECT_FALSE(state.active());
}

TEST(WrapLayoutRules, ThreeItemsOfFiftyAtAWidthOf120) {
    std::vector<QSizeF> items = {{50, 20}, {50, 24}, {50, 18}};
    // Two items and a gap take 50 + 8 + 50 = 108. A third would need 166, more than 120, so it
    // starts a new line. That line begins below the tallest item of the first, at 24 + 4 = 28, and
    // items of unequal height share their top edge.
    std::vector<QRectF> placed = WrapLayout::place(items, QRectF(0, 0, 120, 100), 8, 4);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0], QRectF(0, 0, 50, 20));
    EXPECT_EQ(placed[1], QRectF(58, 0, 50, 24));
    EXPECT_EQ(placed[1].right(), 108);
    EXPECT_EQ(placed[2], QRectF(0, 28, 50, 18));
    // With a limited width, the measured width is the one offered, 120, and not the 108 that the
    // longest line uses.
    EXPECT_EQ(WrapLayout::measure(items, 120, 8, 4), QSizeF(120, 24 + 4 + 18));
}

TEST(WrapLayoutRules, AnUnlimitedWidthNeverWrapsAndAWideItemOverflowsItsOwnLine) {
    std::vector<QSizeF> items = {{50, 20}, {50, 24}, {50, 18}};
    // Without a limit the width comes from the contents: three times 50 plus two gaps of 8 is 166.
    // An empty list therefore measures 0 wide here, but keeps the full 90 when a width is given.
    EXPECT_EQ(WrapLayout::measure(items, std::nullopt, 8, 4), QSizeF(166, 24));
    EXPECT_EQ(WrapLayout::measure({}, std::nullopt, 8, 4), QSizeF(0, 0));
    EXPECT_EQ(WrapLayout::measure({}, 90, 8, 4), QSizeF(90, 0));
    std::vector<QSizeF> wide = {{30, 10}, {200, 12}, {30, 10}};
    // The rectangle's origin shifts the items. Lines start at 5, at 5 + 10 + 4 = 19 and at 19 + 12
    // + 4 = 35. The item of 200 keeps its size although the rectangle is 100 wide, and the item
    // after it does not join its line.
    std::vector<QRectF> placed = WrapLayout::place(wide, QRectF(10, 5, 100, 100), 8, 4);
    EXPECT_EQ(placed[0].topLeft(), QPointF(10, 5));
    EXPECT_EQ(placed[1], QRectF(10, 19, 200, 12));
    EXPECT_EQ(placed[2].topLeft(), QPointF(10, 35));
    // The overflowing item does not widen the measured size, which stays at the 100 offered.
    EXPECT_EQ(WrapLayout::measure(wide, 100, 8, 4), QSizeF(100, 10 + 4 + 12 + 4 + 10));
}

TEST(DiskRingRules, FractionTintPercentAndLabel) {
    struct Case {
        std::optional<int64_t> used;
        std::optional<int64_t> total;
        std::optional<double> fraction;
        DynamicColor tint;
        QString percent;
        QString label;
    };
    const QString unknown = QStringLiteral("Disk usage unknown");
    // A missing figure or a total of 0 gives no fraction, which is shown as a dash and not as 0%.
    // Otherwise the fraction is held between 0 and 1, so 150 of 100 reads 100% and -20 reads 0%.
    // The tint changes at exactly 0.85 and 0.95 and is judged before rounding: 949 of 1000 reads
    // 95% but is still in the caution colour, as 849 of 1000 reads 85% in the accent. A half
    // percent rounds up, 12.5 to 13.
    const Case cases[] = {
        {50, 0, std::nullopt, Theme::other, QStringLiteral("\u2014"), unknown},
        {50, std::nullopt, std::nullopt, Theme::other, QStringLiteral("\u2014"), unknown},
        {std::nullopt, 100, std::nullopt, Theme::other, QStringLiteral("\u2014"), unknown},
        {150, 100, 1.0, Theme::danger, QStringLiteral("100%"), QStringLiteral("Disk 100 percent used")},
        {85, 100, 0.85, Theme::caution, QStringLiteral("85%"), QStringLiteral("Disk 85 percent used")},
        {949, 1000, 0.949, Theme::caution, QStringLiteral("95%"), QStringLiteral("Disk 95 percent used")},
        {95, 100, 0.95, Theme::danger, QStringLiteral("95%"), QStringLiteral("Disk 95 percent used")},
        {849, 1000, 0.849, Theme::accent, QStringLiteral("85%"), QStringLiteral("Disk 85 percent used")},
        {125, 1000, 0.125, Theme::accent, QStringLiteral("13%"), QStringLiteral("Disk 13 percent used")},
        {4, 1000, 0.004, Theme::accent, QStringLiteral("0%"), QStringLiteral("Disk 0 percent used")},
        {-20, 100, 0.0, Theme::accent, QStringLiteral("0%"), QStringLiteral("Disk 0 percent used")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString() + " " + std::to_string(c.used.value_or(-1)));
        std::optional<double> fraction = DiskRing::fraction(c.used, c.total);
        // This has to stop the test on a mismatch, because the comparison below dereferences both
        // optionals once one of them has a value.
        ASSERT_EQ(fraction.has_value(), c.fraction.has_value());
        if (fraction) {
            EXPECT_DOUBLE_EQ(*fraction, *c.fraction);
        }
        EXPECT_EQ(DiskRing::tint(c.used, c.total), c.tint);
        EXPECT_EQ(DiskRing::percentText(fraction), c.percent);
        EXPECT_EQ(DiskRing::accessibleLabel(fraction), c.label);
    }
}

TEST(DiskRingRules, TheReserveRunsOnFromTheUsedArcAndCountsForTheTint) {
    // 10 % used and 80 % reserved for the system: the user can write only a tenth.
    DiskRing ring(100, 1000, 100, 10);
    ring.setReserved(800);
    EXPECT_DOUBLE_EQ(*ring.fraction(), 0.1);
    EXPECT_DOUBLE_EQ(ring.reservedFraction(), 0.8);
    // The tint is judged on the used and reserved shares together: 0.1 + 0.8 = 0.9 lies between
    // the limits of 0.85 and 0.95, although 0.1 alone would give the accent.
    EXPECT_EQ(ring.tint(), Theme::caution);
    EXPECT_EQ(ring.accessibleName(),
              QStringLiteral("Disk 10 percent used, 80 percent reserved for the system"));
    // The reserve never draws past the full circle, and without figures there is none.
    ring.setFigures(700, 1000);
    // The reserve of 800 still stands after the new figures, but 700 of 1000 used leaves just 0.3
    // of the circle for it. Both shares then add up to 1, hence the danger tint.
    EXPECT_DOUBLE_EQ(ring.reservedFraction(), 0.3);
    EXPECT_EQ(ring.tint(), Theme::danger);
    ring.setFigures(std::nullopt, 1000);
    EXPECT_EQ(ring.reservedFraction(), 0);

    // Drawn (a ring made with its figures draws them at once): the used arc at one
    // o'clock, the reserve at six, the track at eleven.
    DiskRing drawn(100, 1000, 100, 10);
    drawn.setReserved(800);
    QImage image = drawn.grab().toImage();
    // Turns a share of the circle, clockwise from the top, into a point on the ring. The cosine is
    // subtracted because y grows downwards in an image. A radius of 45 around the centre at 50
    // runs along the middle of a 10-wide stroke, away from its smoothed edges.
    auto at = [&](double turn) {
        double angle = turn * 2 * M_PI;
        return test::pixel(image, static_cast<int>(50 + 45 * std::sin(angle)),
                           static_cast<int>(50 - 45 * std::cos(angle)));
    };
    // The used arc ends at 0.1 and the reserve at 0.9, so 0.5 lies in the reserve, 0.96 on the
    // bare track and 0.05 in the used arc. The last is checked merely for not having the reserve's
    // colour.
    EXPECT_TRUE(test::near(at(0.5), ChartColors::reserved.color(), 24));
    EXPECT_TRUE(test::near(at(0.96), Theme::track.color(), 24));
    EXPECT_FALSE(test::near(at(0.05), ChartColors::reserved.color(), 24));
}

TEST(CapacityBarRules, TheReserveFollowsTheUsedShare) {
    CapacityBar bar(100, 1000, 0.9);
    bar.setReserved(850);
    EXPECT_DOUBLE_EQ(bar.reservedFraction(), 0.85);
    // A reserve larger than the disk is cut to what the used share leaves: 1 - 0.1 = 0.9. With a
    // total of 0 there is nothing to divide by, and the share is 0.
    bar.setReserved(5000);
    EXPECT_DOUBLE_EQ(bar.reservedFraction(), 0.9);
    bar.setFigures(100, 0);
    EXPECT_EQ(bar.reservedFraction(), 0);

    // What cannot be written passes the warning threshold: the used share turns orange.
    bar.setFigures(50, 1000);
    // Used and reserved shares make 0.05 + 0.9 = 0.95, above the threshold of 0.9 given to the
    // constructor, while the used share alone is far below it.
    bar.setReserved(900);
    bar.resize(200, 6);
    QImage image = bar.grab().toImage();
    // On a bar 200 wide the used share covers the first 10 columns and the reserve the next 180,
    // so columns 5 and 100 fall well inside one each. Row 3 is the middle of the height of 6.
    EXPECT_TRUE(test::near(test::pixel(image, 5, 3), PlatformColor::orange.color(), 24));
    EXPECT_TRUE(test::near(test::pixel(image, 100, 3), ChartColors::reserved.color(), 24));

    SizeBar sizeBar(0.1, Theme::accent, 8);
    // The size bar limits the value by itself, to between 0 and 1, and does not subtract its own
    // fill of 0.1: 2 becomes 1. NaN becomes 0.
    sizeBar.setReservedFraction(2);
    EXPECT_EQ(sizeBar.reservedFraction(), 1.0);
    sizeBar.setReservedFraction(std::nan(""));
    EXPECT_EQ(sizeBar.reservedFraction(), 0.0);
}

TEST(CapacityBarRules, FractionAndWarning) {
    // A total of 0 or less answers 0 here, where the disk ring answers with no fraction at all.
    EXPECT_EQ(CapacityBar::fraction(10, 0), 0);
    EXPECT_EQ(CapacityBar::fraction(10, -5), 0);
    EXPECT_EQ(CapacityBar::fraction(200, 100), 1);
    EXPECT_EQ(CapacityBar::fraction(-1, 100), 0);
    EXPECT_DOUBLE_EQ(CapacityBar::fraction(25, 100), 0.25);
    // The warning starts above the threshold, not at it: 90 of 100 against 0.9 keeps the accent,
    // and 91 turns orange. Without a threshold even a full bar never warns.
    EXPECT_EQ(CapacityBar::fillColor(CapacityBar::fraction(90, 100), 0.9), Theme::accent);
    EXPECT_EQ(CapacityBar::fillColor(CapacityBar::fraction(91, 100), 0.9), PlatformColor::orange);
    EXPECT_EQ(CapacityBar::fillColor(1.0, std::nullopt), Theme::accent);
}

TEST(ByteRangeRules, Texts) {
    struct Case {
        std::optional<int64_t> lower;
        std::optional<int64_t> upper;
        std::string text;
    };
    // Bounds whose texts come out equal are written once: 1,000,000 and 1,004,000 bytes both read
    // 1.00 MB. The comparison is thus made on the rounded texts. Bounds in the wrong order are
    // neither swapped nor rejected, and a missing one turns the text into "up to" or "at least".
    const Case cases[] = {
        {std::nullopt, std::nullopt, "Unknown"},        {std::nullopt, 5'000'000'000, "up to 5.00 GB"},
        {2'000'000, std::nullopt, "at least 2.00 MB"},  {1'000'000, 1'004'000, "1.00 MB"},
        {1'000'000, 2'000'000, "1.00 MB\u20132.00 MB"}, {2'000'000, 1'000'000, "2.00 MB\u20131.00 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ByteFormatting::range(c.lower, c.upper, ByteUnitStyle::decimal), c.text);
    EXPECT_EQ(ByteFormatting::range(1024, 2048, ByteUnitStyle::binary), "1.00 KiB\u20132.00 KiB");
}

TEST(DateFormattingRules, OneFormOfDateEverywhereInTheLocalesOwnWords) {
    Date march3 = Date::fromSecondsSince1970(1'772'546'700); // 3 March 2026, 14:05 UTC
    struct Case {
        const char* locale;
        const char* date;
        const char* dateTime;
        const char* field;
    };
    // Locale and time zone are passed in with each call, so the expected texts do not depend on
    // the machine's settings. The American time has a narrow no-break space (U+202F) before PM; an
    // ordinary space looks alike but fails the comparison.
    for (const Case& c : {Case{"en_US", "Mar 3, 2026", "Mar 3, 2026, 2:05\u202FPM", "MMM d, yyyy"},
                          Case{"en_GB", "3 Mar 2026", "3 Mar 2026, 14:05", "d MMM yyyy"},
                          Case{"de_DE", "03.03.2026", "03.03.2026, 14:05", "dd.MM.yyyy"}}) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(DateFormatting::date(march3, c.locale, "UTC"), QString::fromUtf8(c.date));
        EXPECT_EQ(DateFormatting::dateTime(march3, c.locale, "UTC"), QString::fromUtf8(c.dateTime));
        EXPECT_EQ(DateFormatting::dateFieldFormat(c.locale), QString::fromUtf8(c.field));
    }
    // A date field shows the day as the texts write it.
    EXPECT_EQ(QDate(2026, 3, 3).toString(DateFormatting::dateFieldFormat("en_US")),
              QStringLiteral("Mar 3, 2026"));
}

TEST(DateFormattingRules, AMomentAsItStandsToTheFixedPresent) {
    const Date now = Date::fromSecondsSince1970(1'772'546'700);
    struct Case {
        double secondsBefore;
        const char* text;
    };
    // The largest unit that has fully passed is named, and the rest is cut off, not rounded: 5,400
    // seconds are one and a half hours and read 1 hour, and 8 days read as last week. Three times
    // 365 days are 1,095, short of the 1,095.73 that three average years take.
    const Case cases[] = {
        {0, "now"},
        {0.4, "now"},
        {1, "1 second ago"},
        {59, "59 seconds ago"},
        {60, "1 minute ago"},
        {3'599, "59 minutes ago"},
        {5'400, "1 hour ago"}, // whole units that have passed
        {7'200, "2 hours ago"},
        {86'399, "23 hours ago"},
        {86'400, "yesterday"},
        {2 * 86'400, "2 days ago"},
        {8 * 86'400, "last week"},
        {40 * 86'400, "last month"},
        {400 * 86'400, "last year"},
        {3 * 365 * 86'400, "2 years ago"}, // three of the calendar's 365.2425-day years have not passed
        {-120, "in 2 minutes"},            // a clock that was set back
    };
    // The sign is turned here: a positive number in the table lies in the past, and -120 puts the
    // moment two minutes ahead of the present.
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatting::relative(now.adding(-c.secondsBefore), now, "en_US"),
                  QString::fromUtf8(c.text))
            << c.secondsBefore;
    EXPECT_EQ(DateFormatting::relative(now.adding(-86'400), now, "de_DE"), QStringLiteral("gestern"));
    EXPECT_EQ(DateFormatting::relative(now.adding(-7'200), now, "de_DE"), QStringLiteral("vor 2 Stunden"));
}

TEST(DateFormattingRules, TheFieldsOfASkeletonInTheLocalesOrder) {
    Date march3 = Date::fromSecondsSince1970(1'772'546'700); // 3 March 2026, 14:05 UTC
    // A skeleton names the fields wanted, and the locale decides their order and punctuation. The
    // letter j stands for the hour in the locale's own clock, so the same pattern gives 2 PM in
    // one and 14 Uhr in another.
    EXPECT_EQ(DateFormatting::withFields(march3, "MMMd", "en_US", "UTC"), QStringLiteral("Mar 3"));
    EXPECT_EQ(DateFormatting::withFields(march3, "MMMd", "en_GB", "UTC"), QStringLiteral("3 Mar"));
    EXPECT_EQ(DateFormatting::withFields(march3, "j", "en_US", "UTC"), QStringLiteral("2\u202FPM"));
    EXPECT_EQ(DateFormatting::withFields(march3, "j", "de_DE", "UTC"), QStringLiteral("14 Uhr"));
    // Berlin is one hour ahead of UTC in early March, which turns 14:05 into 15:05.
    EXPECT_EQ(DateFormatting::withFields(march3, "jmm", "en_GB", "Europe/Berlin"), QStringLiteral("15:05"));
}

TEST(MenuTextRules, EveryAmpersandShowsAsItself) {
    EXPECT_EQ(menuItemText(QStringLiteral("Cleanup History & Restore")),
              QStringLiteral("Cleanup History && Restore"));
    // Qt menus take a single ampersand as the mark of a shortcut letter and show a doubled one as
    // itself. Text that already holds a pair is doubled again, so this must be applied exactly
    // once to a text.
    EXPECT_EQ(menuItemText(QStringLiteral("A&&B &")), QStringLiteral("A&&&&B &&"));
    EXPECT_EQ(menuItemText(QStringLiteral("Drives")), QStringLiteral("Drives"));
}

TEST(DurationRules, ShortDescriptionsInEnglish) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Rounding to a tenth comes before the units are chosen, so 59.96 becomes 60.0 and reads 1.0
    // min and never 60.0 sec. Units that are zero are left out, as the minutes in 3605, and the
    // last unit shown carries the decimal: 3600 reads 1.0 hr. Negative numbers and NaN read as
    // zero.
    const Case cases[] = {
        {0, "0.0 sec"},
        {0.04, "0.0 sec"}, // rounds to nothing: the seconds stay
        {0.25, "0.2 sec"}, // a tie goes to the even tenth
        {0.35, "0.4 sec"},
        {3.46, "3.5 sec"},
        {59.96, "1.0 min"},
        {90, "1 min, 30.0 sec"},
        {3600, "1.0 hr"},
        {3605, "1 hr, 5.0 sec"},
        {3661, "1 hr, 1 min, 1.0 sec"},
        {3723.5, "1 hr, 2 min, 3.5 sec"},
        {-4, "0.0 sec"},
        {std::nan(""), "0.0 sec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Duration::shortDescription(c.seconds, "en_US"), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(DurationRules, WholeUnitsInEnglish) {
    using Largest = Duration::LargestUnit;
    struct Case {
        double seconds;
        Largest largest;
        const char* text;
    };
    // Seconds are first rounded to whole minutes: 89 is 1.48 and gives 1, while 90 is 1.5 and goes
    // to 2. The minutes are then split from the largest unit allowed, so one day reads 24 hr when
    // hours are the largest. Zero parts are dropped unless nothing else is left, when 0 min stays.
    const Case cases[] = {
        {((3 * 24 + 4) * 60 + 5) * 60, Largest::days, "3 days, 4 hr, 5 min"},
        {86'400, Largest::days, "1 day"},
        {86'400, Largest::hours, "24 hr"},
        {45 * 60, Largest::hours, "45 min"},
        {135 * 60, Largest::hours, "2 hr, 15 min"},
        {(2 * 24 * 60 + 1) * 60, Largest::days, "2 days, 1 min"},
        {89, Largest::days, "1 min"}, // to the nearest minute
        {90, Largest::days, "2 min"}, // a tie goes to the even minute
        {29, Largest::days, "0 min"},
        {-4, Largest::hours, "0 min"},
        {std::nan(""), Largest::days, "0 min"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Duration::wholeUnits(c.seconds, c.largest, "en_US"), QString::fromUtf8(c.text))
            << c.seconds;
}

TEST(DurationRules, MinutesAndWholeSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Rounding to whole seconds precedes the split, which is why 59.6 reads 1 min. Minutes are the
    // largest unit and keep counting past an hour: 3725 is 62 times 60 plus 5.
    const Case cases[] = {
        {0, "0 sec"},     {0.4, "0 sec"},          {1, "1 sec"},  {1.6, "2 sec"},
        {59.4, "59 sec"}, {59.6, "1 min"},         {60, "1 min"}, {75, "1 min, 15 sec"},
        {3600, "60 min"}, {3725, "62 min, 5 sec"}, {-3, "0 sec"}, {std::nan(""), "0 sec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Duration::minutesAndSeconds(c.seconds, "en_US"), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(DurationRules, TheLocaleNamesTheUnits) {
    QString german = Duration::shortDescription(3723.5, "de_DE");
    // Just fragments are compared, the decimal comma and the short name of the hour, so the
    // separators between the units are left open.
    EXPECT_TRUE(german.contains(QStringLiteral("3,5"))) << german.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("Std"))) << german.toStdString();
    german = Duration::wholeUnits(135 * 60, Duration::LargestUnit::hours, "de_DE");
    EXPECT_TRUE(german.contains(QStringLiteral("Std"))) << german.toStdString();
}

// Sets the four properties that the label cases vary and leaves the others at their defaults.
Volume volume(bool local, std::set<VolumeRole> roles, std::optional<bool> internal,
              std::optional<bool> removable) {
    Volume v;
    v.isLocal = local;
    v.roles = std::move(roles);
    v.isInternal = internal;
    v.isRemovable = removable;
    return v;
}

TEST(VolumeLabelRules, SymbolAndKind) {
    using enum VolumeRole;
    struct Case {
        Volume volume;
        std::string_view symbol;
        const char* kind;
    };
    // The cases fix an order of precedence. A volume that is not local is a network one whatever
    // its roles and flags say; then come the managed image and the startup roles. For the rest,
    // the kind follows the internal flag, and being removable matters just when that flag is
    // false. The symbol is external when the volume is removable or known not to be internal, so
    // an internal removable volume has the external symbol with the kind "Internal".
    const Case cases[] = {
        {volume(false, {osManagedImage, systemSealed}, true, true), "server.rack", "Network"},
        {volume(true, {osManagedImage}, false, false), "opticaldiscdrive", "System image"},
        {volume(true, {startupData}, true, false), "internaldrive", "Startup disk"},
        {volume(true, {systemSupport}, std::nullopt, std::nullopt), "internaldrive", "Startup disk"},
        {volume(true, {userVolume}, true, true), "externaldrive", "Internal"},
        {volume(true, {userVolume}, std::nullopt, std::nullopt), "internaldrive", "Unknown"},
        {volume(true, {userVolume}, std::nullopt, true), "externaldrive", "Unknown"},
        {volume(true, {userVolume}, false, true), "externaldrive", "Removable"},
        {volume(true, {userVolume}, false, false), "externaldrive", "External"},
        {volume(true, {userVolume}, false, std::nullopt), "externaldrive", "External"},
        {volume(true, {userVolume}, true, false), "internaldrive", "Internal"},
    };
    for (const Case& c : cases) {
        // Each check names the other expected text on failure, which identifies the row of the
        // table.
        EXPECT_EQ(VolumeLabels::symbolName(c.volume), c.symbol) << c.kind;
        EXPECT_EQ(VolumeLabels::kindDescription(c.volume), QString::fromUtf8(c.kind)) << c.symbol;
    }
}

TEST(FeedbackRules, ActionFeedbackLooks) {
    using Look = ActionFeedback::Look;
    EXPECT_EQ(ActionFeedback::look(false, false, true, false), (Look{0, 0, 1}));
    EXPECT_EQ(ActionFeedback::look(true, false, true, false), (Look{0.45, 0.14, 1}));
    // A press takes away the second value and shrinks the third to 0.98. The fourth argument
    // suppresses that shrinking alone, and a third argument of false gives the same look as an
    // idle control even while the first is true.
    EXPECT_EQ(ActionFeedback::look(true, true, true, false), (Look{0.45, 0, 0.98}));
    EXPECT_EQ(ActionFeedback::look(true, true, true, true), (Look{0.45, 0, 1}));
    EXPECT_EQ(ActionFeedback::look(true, false, false, false), (Look{0, 0, 1}));
}

TEST(FeedbackRules, RowLooks) {
    using Look = RowButtonStyle::Look;
    EXPECT_EQ(RowButtonStyle::look(false, false, true), (Look{0, 1}));
    EXPECT_EQ(RowButtonStyle::look(true, false, true), (Look{0.08, 1}));
    // The second argument outranks the first: with it set, the look is the same whether the first
    // is true or false. A third argument of false overrides both and leaves the row without a
    // background value, at 0.5.
    EXPECT_EQ(RowButtonStyle::look(true, true, true), (Look{0.16, 0.8}));
    EXPECT_EQ(RowButtonStyle::look(false, true, true), (Look{0.16, 0.8}));
    EXPECT_EQ(RowButtonStyle::look(true, true, false), (Look{0, 0.5}));
}

TEST(FeedbackRules, APrimaryButtonsLabelReadsOnItsTintInBothAppearances) {
    // Every tint a prominent button is given, and the role colours it could be given.
    for (DynamicColor tint : {Theme::accent, Theme::ink, Theme::danger, Theme::safe, Theme::caution,
                              PlatformColor::red, PlatformColor::orange, PlatformColor::green})
        for (bool dark : {false, true}) {
            // Label and tint are resolved for the same appearance, because a label that reads well
            // on the light variant of a tint may fail on its dark one. The limit of 4.5 is the
            // WCAG minimum for text of normal size.
            const double ratio =
                colorContrast(PrimaryButtonStyle::labelColor(tint).resolve(dark), tint.resolve(dark));
            EXPECT_GE(ratio, 4.5) << std::hex << (dark ? tint.dark : tint.light);
        }
    // Fixed points for the contrast function itself, since the loop above relies on it. Black on
    // white is the maximum, (1 + 0.05) / (0 + 0.05) = 21. The second pair is white on the dark
    // accent, and the third grey lands just under the 4.5 limit.
    EXPECT_NEAR(colorContrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(colorContrast(Qt::white, QColor(0x9A, 0xA6, 0xF0)), 2.31, 0.01);
    EXPECT_NEAR(colorContrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

TEST(FeedbackRules, ButtonStyles) {
    EXPECT_EQ(PrimaryButtonStyle::labelColor(Theme::ink), Theme::onInk);
    EXPECT_EQ(PrimaryButtonStyle::labelColor(Theme::accent).resolve(false), QColor(Qt::white));
    // The pale accent of the dark appearance takes a dark label: white on it reads 2.3 : 1.
    EXPECT_EQ(PrimaryButtonStyle::labelColor(Theme::accent).resolve(true), Theme::onInk.resolve(true));
    // A first argument of false wins over the second: the result is 0.4, not the 0.8 that the
    // second gives otherwise, and the two are not multiplied.
    EXPECT_EQ(PrimaryButtonStyle::opacity(false, true), 0.4);
    EXPECT_EQ(PrimaryButtonStyle::opacity(true, true), 0.8);
    EXPECT_EQ(PrimaryButtonStyle::opacity(true, false), 1.0);
    EXPECT_EQ(SecondaryButtonStyle::opacity(false), 0.45);
    EXPECT_EQ(SecondaryButtonStyle::background(true), Theme::wash);
    EXPECT_EQ(SecondaryButtonStyle::background(false), Theme::card);
}

} // namespace
} // namespace brevanto
