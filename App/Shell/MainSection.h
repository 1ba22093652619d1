#pragma once
// The five main sections of the main window and the secondary pages, in their fixed
// order, with the titles and symbols the menus, the workspace bar and the pages' own
// placeholders show. One declaration serves them all, so the menus and the bar always
// list the same pages under the same names.

#include "Model/Page.h"

#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace brevanto {

enum class MainSection { overview, explore, systemData, cleanup, apps };

namespace MainSections {

/// Every section, in tab and menu order.
inline constexpr std::array<MainSection, 5> all{MainSection::overview, MainSection::explore,
                                                MainSection::systemData, MainSection::cleanup,
                                                MainSection::apps};

/// "Overview", "Explore", "System Data", "Cleanup", "Apps".
QString title(MainSection section);
/// The section's symbol name.
std::string_view symbol(MainSection section);
/// The page the section shows.
Page page(MainSection section);
/// The section a page belongs to; the secondary pages belong to none.
std::optional<MainSection> forPage(Page page);

/// A secondary page, reached from the "More" menu and the View menu.
struct MorePage {
    Page page;
    std::string_view title;
    std::string_view symbol;
};

/// The secondary pages, in menu order.
inline constexpr std::array<MorePage, 6> morePages{{
    {Page::duplicates, "Duplicates", "square.on.square"},
    {Page::space, "Where Space Goes", "square.stack.3d.up"},
    {Page::monitor, "Monitor", "waveform.path.ecg"},
    {Page::activity, "Activity", "chart.xyaxis.line"},
    {Page::history, "Cleanup History & Restore", "clock.arrow.circlepath"},
    {Page::drives, "Drives", "externaldrive.connected.to.line.below"},
}};

/// The title of any page: its section's, or its secondary page's.
QString pageTitle(Page page);
/// The symbol of any page, chosen the same way.
std::string_view pageSymbol(Page page);

} // namespace MainSections

} // namespace brevanto
