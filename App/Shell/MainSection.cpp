/*
 * Looks up a main section's title, symbol and page in one constant table, and searches the same
 * table in reverse to find the section of a page. Questions about a page try that table first and
 * then fall back to the header's list of secondary pages.
 */
#include "Shell/MainSection.h"

#include <algorithm>

namespace brevanto::MainSections {

namespace {

struct SectionEntry {
    MainSection section;
    std::string_view title;
    std::string_view symbol;
    Page page;
};

constexpr std::array<SectionEntry, 5> sections{{
    {MainSection::overview, "Overview", "chart.pie", Page::overview},
    {MainSection::explore, "Explore", "square.grid.2x2", Page::explorer},
    {MainSection::systemData, "System Data", "gearshape.2", Page::systemData},
    {MainSection::cleanup, "Cleanup", "sparkles", Page::cleanup},
    {MainSection::apps, "Apps", "app.badge", Page::applications},
}};

// Relies on the table holding a row for each enumerator: a new section needs its row here as well
// as its place in `all`.
const SectionEntry& entry(MainSection section) {
    return *std::find_if(sections.begin(), sections.end(),
                         [section](const SectionEntry& e) { return e.section == section; });
}

const MorePage* morePage(Page page) {
    auto found = std::find_if(morePages.begin(), morePages.end(),
                              [page](const MorePage& more) { return more.page == page; });
    return found == morePages.end() ? nullptr : &*found;
}

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

QString title(MainSection section) {
    return text(entry(section).title);
}

std::string_view symbol(MainSection section) {
    return entry(section).symbol;
}

Page page(MainSection section) {
    return entry(section).page;
}

std::optional<MainSection> forPage(Page page) {
    for (const SectionEntry& e : sections)
        if (e.page == page)
            return e.section;
    return std::nullopt;
}

// Page::applications is in the section table and gives "Apps"; Page::drives is not, so the
// secondary list gives "Drives". The page passed in must be in one of the two.
QString pageTitle(Page page) {
    if (auto section = forPage(page))
        return title(*section);
    return text(morePage(page)->title);
}

std::string_view pageSymbol(Page page) {
    if (auto section = forPage(page))
        return symbol(*section);
    return morePage(page)->symbol;
}

} // namespace brevanto::MainSections
