// The shared tables of the summaries: each quick win's count text and colour, each
// file-type group's colour (also the explorer's colour by type), and the sidebar's
// figure rules.

#include "Design/ChartColors.h"
#include "Model/SummaryLabels.h"
#include "Sidebar/SidebarSummaries.h"
#include "TestSupport/ViewTestScope.h"
#include "Visualization/ExploreColors.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using Kind = QuickWin::Kind;

TEST(SummaryTables, ItemsTextCountsWithItsUnitAndTheLocalesGrouping) {
    test::ViewTestScope scope;
    struct Case {
        Kind kind;
        std::int64_t items;
        const char* text;
    };
    // Only 1 takes the singular; 0 is plural like the rest. Large files are counted as files with
    // their size limit, the other kinds here as plain items. Grouping shows from four digits on:
    // 4,500.
    const Case cases[] = {
        {Kind::largeFiles, 1, "1 file over 1 GB"},
        {Kind::largeFiles, 0, "0 files over 1 GB"},
        {Kind::largeFiles, 2, "2 files over 1 GB"},
        {Kind::downloads, 2, "2 items"},
        {Kind::trash, 1, "1 item"},
        {Kind::cachesAndLogs, 0, "0 items"},
        {Kind::cachesAndLogs, 12'345, "12,345 items"},
        {Kind::largeFiles, 4'500, "4,500 files over 1 GB"},
    };
    for (const Case& c : cases) {
        // Just the kind and the count are set, since the text depends on nothing else; the size
        // stays at its default.
        QuickWin win;
        win.kind = c.kind;
        win.items = c.items;
        EXPECT_EQ(QuickWins::itemsText(win), QString::fromUtf8(c.text));
    }
}

TEST(SummaryTables, EachQuickWinKindHasItsTitleSymbolAndColour) {
    struct Case {
        Kind kind;
        const char* title;
        const char* symbol;
        DynamicColor color;
    };
    // The loop runs over this table and not over the enum, so a new kind is covered once it has a
    // row here. The six colours are six different series, which keeps the kinds apart on screen.
    const Case cases[] = {
        {Kind::downloads, "Downloads", "arrow.down.circle", Theme::series[0]},
        {Kind::trash, "Trash", "trash", Theme::series[7]},
        {Kind::cachesAndLogs, "Caches & logs", "tray.full", Theme::series[1]},
        {Kind::simulators, "iOS Simulators", "iphone", Theme::series[6]},
        {Kind::derivedData, "Xcode DerivedData", "hammer", Theme::series[2]},
        {Kind::largeFiles, "Large files", "doc.badge.ellipsis", Theme::series[4]},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuickWins::title(c.kind), QString::fromUtf8(c.title));
        EXPECT_EQ(QuickWins::symbol(c.kind), c.symbol);
        EXPECT_EQ(ChartColors::of(c.kind), c.color);
    }
}

TEST(SummaryTables, EachFileTypeGroupHasOneColourInTheSidebarAndTheExplorer) {
    struct Case {
        FileTypeGroup group;
        const char* id;
        const char* title;
        DynamicColor color;
        // A sample name whose extension puts it in the group. It ties the sidebar's colour, taken
        // from the group, to the explorer's, taken from a file.
        const char* file;
    };
    const Case cases[] = {
        {FileTypeGroup::video, "video", "Video", Theme::series[4], "a.mp4"},
        {FileTypeGroup::audio, "audio", "Audio", Theme::series[6], "a.mp3"},
        {FileTypeGroup::image, "image", "Images", Theme::series[2], "a.png"},
        {FileTypeGroup::document, "document", "Documents", Theme::series[1], "a.pdf"},
        {FileTypeGroup::archive, "archive", "Archives", Theme::series[3], "a.zip"},
        {FileTypeGroup::diskImage, "diskImage", "Disk images & installers", Theme::series[7], "a.iso"},
        {FileTypeGroup::code, "code", "Code & developer", Theme::series[0], "a.cpp"},
        {FileTypeGroup::other, "other", "Other", Theme::other, "a.unknownext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(FileTypes::identifier(c.group), QString::fromUtf8(c.id));
        EXPECT_EQ(FileTypes::title(c.group), QString::fromUtf8(c.title));
        EXPECT_EQ(ChartColors::of(c.group), c.color);
        // Stops here if the name falls in another group, because the explorer's colour below would
        // then be compared with the wrong entry.
        ASSERT_EQ(fileTypeGroupOf(c.file), c.group);
        FileNode node;
        node.kind = NodeKind::file;
        node.displayName = c.file;
        ExploreColor explored = ExploreColors::color(node, 0, ColorBy::type, Date());
        // The explorer answers with a role and an index instead of a colour. A series index is
        // looked up in the theme and any other role is read as Theme::other, so both sides can be
        // compared as theme colours.
        EXPECT_EQ(explored.role == ExploreColor::Role::series ? Theme::seriesColor(explored.seriesIndex)
                                                              : Theme::other,
                  c.color);
    }
    // The tables above use series up to index 7. An index past them, or none, falls back to the
    // neutral colour and does not wrap round to the first series.
    EXPECT_EQ(ChartColors::series(8), Theme::other);
    EXPECT_EQ(ChartColors::series(std::nullopt), Theme::other);
}

TEST(SummaryTables, QuickWinFiguresAndTotals) {
    test::ViewTestScope scope;
    QuickWin partial{Kind::downloads, 1'500'000'000, 3, 1, true};
    QuickWin whole{Kind::trash, 500'000'000, 3, 2, false};
    EXPECT_EQ(SidebarRules::quickWinFigure(partial, ByteUnitStyle::decimal),
              QStringLiteral("\u2265 1.50 GB"));
    EXPECT_EQ(SidebarRules::quickWinFigure(whole, ByteUnitStyle::decimal), QStringLiteral("500 MB"));
    // 1.5 + 0.5 = 2.00 GB, written without the sign even though one part is a lower bound.
    EXPECT_EQ(SidebarRules::quickWinsTotal({partial, whole}, ByteUnitStyle::decimal),
              QStringLiteral("2.00 GB"));
    EXPECT_EQ(SidebarRules::quickWinsTotal({}, ByteUnitStyle::decimal), std::nullopt);
    // The 1.10 GB disk image in Downloads is one of the large files too: counted once.
    QuickWin large{Kind::largeFiles, 2'410'000'000, 2, std::nullopt, false, 1'100'000'000};
    QuickWin downloads{Kind::downloads, 1'190'000'000, 2, 3, false};
    // 2.41 + 1.19 = 3.60 GB, less the 1.10 GB that both wins contain, gives 2.50 GB. The overlap
    // is carried by the large-files win in its last field.
    EXPECT_EQ(SidebarRules::quickWinsTotal({large, downloads}, ByteUnitStyle::decimal),
              QStringLiteral("2.50 GB"));
    QuickWin empty{Kind::trash, 0, 0, 2, false};
    // A sum of zero gives no total, the same as an empty list, so the label never reads "0 bytes".
    EXPECT_EQ(SidebarRules::quickWinsTotal({empty}, ByteUnitStyle::decimal), std::nullopt);
    // The first argument says whether there is a scan. Without one the prompt is given even if
    // wins are passed in.
    EXPECT_EQ(SidebarRules::quickWinsStatus(false, {partial}),
              QStringLiteral("Scan to see the biggest easy wins."));
    EXPECT_EQ(SidebarRules::quickWinsStatus(true, {}), QStringLiteral("Nothing large in the usual places."));
    // With a scan and at least one win there is no status text, because the rows take its place.
    EXPECT_EQ(SidebarRules::quickWinsStatus(true, {partial}), std::nullopt);
}

} // namespace
} // namespace brevanto
