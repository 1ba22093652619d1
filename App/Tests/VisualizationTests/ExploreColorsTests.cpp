// The explorer colours: the colour modes made from their texts, series colours by
// first-level folder and by file type, and the accent's age shades.

#include "VisualTreeBuilder.h"
#include "Visualization/ExploreColors.h"

#include <gtest/gtest.h>

using namespace brevanto;

namespace {

constexpr double day = 86400;
// A fixed moment, so the ages in these tests don't depend on the clock.
const Date now = Date::fromSecondsSince1970(1.8e9);

// Makes a node that differs only in name, kind and date. Without a date it stands for an item of
// unknown age.
FileNode fileNamed(std::string name, NodeKind kind = NodeKind::file, std::optional<Date> modified = {}) {
    return VisualTreeBuilder::node(5, 1, std::move(name), kind, 100, std::nullopt, modified);
}

} // namespace

TEST(ColorBy, IsMadeOnlyFromItsExactRawValues) {
    EXPECT_EQ(enumFromRaw<ColorBy>("Folder"), ColorBy::folder);
    EXPECT_EQ(enumFromRaw<ColorBy>("Type"), ColorBy::type);
    EXPECT_EQ(enumFromRaw<ColorBy>("Age"), ColorBy::age);
    // Matching is exact: other case, a trailing space, an empty text and an unknown word all give
    // no value.
    for (const char* text : {"folder", "AGE", "Type ", "", "Size"})
        EXPECT_EQ(enumFromRaw<ColorBy>(text), std::nullopt) << text;
    EXPECT_EQ(allCases<ColorBy>(), (std::vector<ColorBy>{ColorBy::folder, ColorBy::type, ColorBy::age}));
    EXPECT_EQ(rawValue(ColorBy::type), "Type");
}

TEST(ExploreColors, ByFolderTheFirstEightFoldersHaveSeriesColours) {
    // In this mode the index alone decides. 0 to 7 have series colours, while 8 and -1, just
    // outside on either side, fall to "other".
    const FileNode node = fileNamed("a.txt");
    EXPECT_EQ(ExploreColors::color(node, 0, ColorBy::folder, now), ExploreColor::series(0));
    EXPECT_EQ(ExploreColors::color(node, 7, ColorBy::folder, now), ExploreColor::series(7));
    EXPECT_EQ(ExploreColors::color(node, 8, ColorBy::folder, now), ExploreColor::other());
    EXPECT_EQ(ExploreColors::color(node, -1, ColorBy::folder, now), ExploreColor::other());
    // Without a node every mode gives "other".
    for (ColorBy by : allCases<ColorBy>())
        EXPECT_EQ(ExploreColors::color(std::nullopt, 0, by, now), ExploreColor::other());
}

TEST(ExploreColors, ByTypeFilesTakeTheirGroupsColourAndFoldersOther) {
    struct Case {
        const char* name;
        NodeKind kind;
        ExploreColor color;
    };
    // The ending decides, whatever its case. A directory gets "other" even when its name ends like
    // a picture's, while a symlink is coloured like a file. Every case passes index 3, which this
    // mode must ignore: main.cpp still gets series 0.
    const Case cases[] = {
        {"main.cpp", NodeKind::file, ExploreColor::series(0)},
        {"report.pdf", NodeKind::file, ExploreColor::series(1)},
        {"photo.JPG", NodeKind::file, ExploreColor::series(2)},
        {"backup.zip", NodeKind::file, ExploreColor::series(3)},
        {"film.mkv", NodeKind::file, ExploreColor::series(4)},
        {"song.mp3", NodeKind::file, ExploreColor::series(6)},
        {"debian.iso", NodeKind::file, ExploreColor::series(7)},
        {"notes", NodeKind::file, ExploreColor::other()},
        {"photos.jpg", NodeKind::directory, ExploreColor::other()},
        {"link.mp3", NodeKind::symlink, ExploreColor::series(6)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExploreColors::color(fileNamed(c.name, c.kind), 3, ColorBy::type, now), c.color) << c.name;
}

TEST(ExploreColors, ByAgeTheAccentFadesWithEachShade) {
    struct Case {
        double daysAgo;
        double opacity;
    };
    // The cases sit on both sides of each limit, and the limit belongs to the older shade: 6.99
    // days give 1.0 and 7 give 0.82. A date three days in the future counts as newest.
    const Case cases[] = {
        {-3, 1.0}, {0, 1.0},   {6.99, 1.0}, {7, 0.82},   {29.9, 0.82}, {30, 0.66},   {90.9, 0.66},
        {91, 0.5}, {364, 0.5}, {365, 0.36}, {729, 0.36}, {730, 0.24},  {5000, 0.24},
    };
    for (const Case& c : cases) {
        // The sign is turned to go back in time: 7 days ago adds -604800 seconds, while -3 adds
        // 259200 and lands after now.
        const FileNode node = fileNamed("a.txt", NodeKind::file, now.adding(-c.daysAgo * day));
        EXPECT_EQ(ExploreColors::color(node, 0, ColorBy::age, now), ExploreColor::accent(c.opacity))
            << c.daysAgo;
    }
    // Without a date there is no age to shade, so the colour is "other" and not the oldest shade.
    EXPECT_EQ(ExploreColors::color(fileNamed("undated"), 0, ColorBy::age, now), ExploreColor::other());

    // The legend and the age map read the same six opacities in this order.
    std::vector<double> opacities;
    for (const AgeShade& shade : ageShades)
        opacities.push_back(shade.opacity);
    EXPECT_EQ(opacities, (std::vector<double>{1.0, 0.82, 0.66, 0.5, 0.36, 0.24}));
}
