/*
 * Checks the control that chooses what the colours mean: its three exclusive segments, the signal
 * it sends on a change and the age legend that appears only for one of them. Clicks and
 * setSelection() lead to the same state, and a signal spy counts that only real changes are
 * reported. The legend's opacities are also compared with those the age colours compute, so the
 * two can't drift apart. The last test paints the control in light and dark and samples single
 * pixels.
 */
#include "Design/WrappedText.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"
#include "Visualization/ColorByPicker.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

TEST(ColorByPickerLegend, ListsTheSixShadesNewestFirstAtTheAgeColoursOpacities) {
    struct Entry {
        std::string_view label;
        double opacity;
    };
    constexpr std::array<Entry, 6> expected{{
        {"This week", 1.0},
        {"This month", 0.82},
        {"3 months", 0.66},
        {"This year", 0.5},
        {"2 years", 0.36},
        {"Older", 0.24},
    }};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ageLegend[i].label, expected[i].label);
        EXPECT_DOUBLE_EQ(ageLegend[i].opacity, expected[i].opacity) << expected[i].label;
    }
    // Each legend shade is the one the age colours give an item of its band.
    constexpr std::array<double, 6> daysInBand{0, 7, 30, 91, 365, 730};
    for (size_t i = 0; i < daysInBand.size(); ++i)
        EXPECT_DOUBLE_EQ(ExploreColors::ageOpacity(daysInBand[i]), ageLegend[i].opacity) << daysInBand[i];
}

// The search goes through all descendants and not just direct children, so it finds labels nested
// inside the legend's rows.
QStringList texts(const QWidget& widget) {
    QStringList all;
    for (const WrappedText* text : widget.findChildren<WrappedText*>())
        all << text->text();
    return all;
}

TEST(ColorByPicker, ShowsTheCaptionAndOneSegmentPerCaseWithTheChosenOneChecked) {
    // Starts from a value other than the default, so the checked segment shows that the argument
    // was used.
    ColorByPicker picker(ColorBy::type);
    EXPECT_TRUE(texts(picker).contains(QStringLiteral("Color by")));
    struct Case {
        ColorBy by;
        const char* title;
    };
    for (const Case& c :
         {Case{ColorBy::folder, "Folder"}, Case{ColorBy::type, "Type"}, Case{ColorBy::age, "Age"}}) {
        ASSERT_NE(picker.segment(c.by), nullptr) << c.title;
        EXPECT_EQ(picker.segment(c.by)->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(picker.segment(c.by)->isChecked(), c.by == ColorBy::type) << c.title;
    }
    EXPECT_EQ(picker.selection(), ColorBy::type);
    // The picker is not shown here, so isVisible() would be false in any case. isHidden() tells
    // whether the legend itself was hidden.
    EXPECT_TRUE(picker.legend()->isHidden());
}

TEST(ColorByPicker, AClickOnASegmentChoosesItAndTheLegendShowsOnlyWhileAge) {
    ColorByPicker picker;
    // With the picker on screen, isVisible() says something about the legend and can be used
    // below.
    picker.show();
    QSignalSpy spy(&picker, &ColorByPicker::selectionChanged);
    EXPECT_FALSE(picker.legend()->isVisible());

    picker.segment(ColorBy::age)->click();
    EXPECT_EQ(picker.selection(), ColorBy::age);
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the new value as its first argument.
    EXPECT_EQ(spy.at(0).at(0).value<ColorBy>(), ColorBy::age);
    EXPECT_TRUE(picker.legend()->isVisible());
    QStringList labels = texts(*picker.legend());
    EXPECT_EQ(labels, (QStringList{"This week", "This month", "3 months", "This year", "2 years", "Older"}));

    // The segments are exclusive: choosing another unchecks "Age" and hides the legend.
    picker.segment(ColorBy::folder)->click();
    EXPECT_EQ(picker.selection(), ColorBy::folder);
    EXPECT_FALSE(picker.segment(ColorBy::age)->isChecked());
    EXPECT_FALSE(picker.legend()->isVisible());
    // Two changes, two signals: one for age and one for folder. Unchecking "Age" along the way
    // must not add a third.
    EXPECT_EQ(spy.count(), 2);

    // Clicking the chosen segment again changes nothing.
    picker.segment(ColorBy::folder)->click();
    EXPECT_TRUE(picker.segment(ColorBy::folder)->isChecked());
    EXPECT_EQ(spy.count(), 2);
}

TEST(ColorByPicker, SettingTheBoundValueShowsItAndReportsOnlyAChange) {
    ColorByPicker picker;
    QSignalSpy spy(&picker, &ColorByPicker::selectionChanged);
    // Folder is already the default, so setting it is no change and sends nothing.
    picker.setSelection(ColorBy::folder);
    EXPECT_EQ(spy.count(), 0);
    picker.setSelection(ColorBy::age);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(picker.segment(ColorBy::age)->isChecked());
    EXPECT_FALSE(picker.segment(ColorBy::folder)->isChecked());
    EXPECT_FALSE(picker.legend()->isHidden());
}

TEST(ColorByPicker, PicturesOfAgeWithItsLegendInLightAndDark) {
    test::DesktopScope desktop;
    QWidget bar;
    bar.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&bar);
    row->setContentsMargins(12, 8, 12, 8);
    // Created without a parent. Adding it to the layout makes it a child of the bar, which then
    // deletes it.
    auto* picker = new ColorByPicker(ColorBy::age);
    row->addWidget(picker);
    for (bool dark : {false, true}) {
        dark ? desktop.dark() : desktop.light();
        QPalette palette = Theme::palette(dark);
        // Sets the bar's background to the canvas colour of the tested appearance, so the picture
        // has the right ground behind the control.
        palette.setColor(QPalette::Window, Theme::canvas.resolve(dark));
        bar.setPalette(palette);
        // The bar is a window of its own with nothing to size it, so it takes the size its
        // contents ask for before the picture and the sample points are made.
        bar.resize(bar.sizeHint());
        QImage image = test::Pictures::grab(bar, dark ? "color-by-age-dark" : "color-by-age-light");
        // The first legend dot is the accent at full strength.
        QWidget* item = picker->legend()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).at(0);
        // Four points from the left edge at half height falls on the dot and not on the text after
        // it. The point is mapped to the bar because the picture shows the whole bar.
        QPoint dot = item->mapTo(&bar, QPoint(4, item->height() / 2));
        EXPECT_TRUE(test::near(test::pixel(image, dot.x(), dot.y()), Theme::accent.resolve(dark), 8))
            << (dark ? "dark" : "light");
        // The chosen segment, "Age", is filled with the accent: it shows in the dark too.
        QAbstractButton* age = picker->segment(ColorBy::age);
        // Close to the left edge, the sample meets the segment's fill and misses its title. A
        // tolerance of 8 allows for small differences in painting.
        QPoint fill = age->mapTo(&bar, QPoint(5, age->height() / 2));
        EXPECT_TRUE(test::near(test::pixel(image, fill.x(), fill.y()), Theme::accent.resolve(dark), 8))
            << (dark ? "dark" : "light");
    }
}

} // namespace
} // namespace brevanto
