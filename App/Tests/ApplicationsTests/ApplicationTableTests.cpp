// The application table offscreen: its texts, its order by the sort keys in turn, and
// the selection kept by bundle path while the rows are rebuilt.

#include "Applications/ApplicationRows.h"
#include "Applications/ApplicationSortModel.h"
#include "Applications/ApplicationTable.h"
#include "ApplicationsFixture.h"

#include <QHeaderView>
#include <gtest/gtest.h>
#include <map>

namespace brevanto::test {
namespace {

// Checks the texts, the row order and the selection of the application table. The text helpers are
// called directly with plain values; the other tests refresh a model over the fake source and then
// build rows or a table on it, so the data must be set before the refresh. The order is read back
// as bundle paths from top to bottom, which `shown` turns into plain strings so that lists compare
// and print easily. The selection is checked in both directions, from the model to the table and
// back.
std::vector<std::string> shown(const ApplicationTable& table) {
    std::vector<std::string> paths;
    for (const RawPath& path : table.shownPaths())
        paths.push_back(path.bytes());
    return paths;
}

TEST(ApplicationTableTests, SizeTexts) {
    struct Case {
        std::optional<ItemMeasurement> measurement;
        ByteUnitStyle style;
        const char* text;
        bool secondary;
    };
    // No measurement gives a dash. 2'097'152 bytes are 2 × 1024 × 1024, so 2.00 MiB. An incomplete
    // measurement that found nothing says "Not readable", while one that found 3000 bytes gives
    // them as a lower bound. `secondary` is true for each text that is not a firm size.
    const std::vector<Case> cases = {
        {std::nullopt, ByteUnitStyle::decimal, "—", true},
        {sized(2'000'000), ByteUnitStyle::decimal, "2.00 MB", false},
        {sized(2'097'152), ByteUnitStyle::binary, "2.00 MiB", false},
        {sized(0, false, 0), ByteUnitStyle::decimal, "Not readable", true},
        {sized(3000, false, 4), ByteUnitStyle::decimal, "≥ 3.00 KB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto [text, secondary] = ApplicationRows::sizeText(c.measurement, c.style);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(secondary, c.secondary);
    }
}

TEST(ApplicationTableTests, SupportTextsAndSubtitles) {
    EXPECT_EQ(ApplicationRows::supportText(0, 0), "");
    // An unknown size and a size of zero both leave the size out and keep the count; only the
    // count decides between singular and plural.
    EXPECT_EQ(ApplicationRows::supportText(1, std::nullopt), "+1 support file");
    EXPECT_EQ(ApplicationRows::supportText(2, 0), "+2 support files");
    EXPECT_EQ(ApplicationRows::supportText(2, 1'500'000), QString::fromUtf8("+2 support files · 1.50 MB"));

    // The present is passed in, so the relative text depends on the two dates alone: 30 seconds
    // apart reads as under a minute.
    const Date now = Date::fromSecondsSince1970(1'700'000'000);
    InstalledApplication app = application("Vim", "/usr/bin/vim");
    EXPECT_EQ(ApplicationRows::subtitle(app, std::nullopt, now), "") << "no version, signature or last use";
    app.version = "9.0";
    EXPECT_EQ(ApplicationRows::subtitle(app, std::nullopt, now), "9.0")
        << "without a signature the version alone";
    app.signing = CodeSigningInfo{};
    app.signing->signer = CodeSigner::adHoc;
    EXPECT_EQ(ApplicationRows::subtitle(app, std::nullopt, now),
              QString::fromUtf8("9.0 · Ad hoc (no identity)"));
    // Linux knows when a running application started, not when it was last used.
    EXPECT_EQ(ApplicationRows::subtitle(app, Date::fromSecondsSince1970(now.secondsSince1970 - 30), now),
              "Running for under a minute");
}

TEST(ApplicationTableTests, RowsOfOneNameSayWhatDiffers) {
    using Desktop = InstalledApplication::Desktop;
    ModelUnderTest t;
    // Makes an entry whose file path follows from its id, so two entries differ only in the id and
    // the package a test gives them.
    auto entry = [](std::string id, std::optional<std::string> package) {
        return Desktop{id, RawPath("/usr/share/applications/" + id), std::nullopt, Desktop::Manager::dpkg,
                       std::move(package)};
    };
    InstalledApplication vim = application("Vim", "/usr/bin/vim.basic");
    vim.desktop = entry("vim.desktop", "vim");
    vim.version = "9.0";
    InstalledApplication gvim = application("Vim", "/usr/bin/vim.gtk3");
    gvim.desktop = entry("gvim.desktop", "vim-gtk3");
    InstalledApplication image = application("Vim", "/home/u/Applications/Vim.AppImage");
    InstalledApplication other = application("Other", "/usr/bin/other");
    other.desktop = entry("other.desktop", "other");
    // Three records share the name "Vim". Two are told apart by their entry ids, with the version
    // after it where there is one; the image has no entry and falls back to its path.
    t.source->inventory.applications = {vim, gvim, image, other};
    t.model->refresh();
    ApplicationRows rows(*t.model, ByteUnitStyle::decimal);
    // Keyed by path, so the checks do not depend on the order of the rows.
    std::map<std::string, QString> subtitles;
    for (const AppRow& row : rows.rows())
        subtitles[row.app.path.bytes()] = row.subtitle;
    EXPECT_EQ(subtitles["/usr/bin/vim.basic"], QString::fromUtf8("vim.desktop · 9.0"));
    EXPECT_EQ(subtitles["/usr/bin/vim.gtk3"], "gvim.desktop");
    EXPECT_EQ(subtitles["/home/u/Applications/Vim.AppImage"], "/home/u/Applications/Vim.AppImage");
    EXPECT_EQ(subtitles["/usr/bin/other"], "") << "a name of its own needs nothing more";

    // Where the entries are alike, the packages tell them apart.
    InstalledApplication a = application("Tool", "/usr/bin/a"), b = application("Tool", "/usr/bin/b");
    a.desktop = entry("tool.desktop", "tool-a");
    b.desktop = entry("tool.desktop", "tool-b");
    // The list of namesakes includes the application itself. Both entries are `tool.desktop`, so
    // the id tells nothing apart and the package `tool-a` is used.
    EXPECT_EQ(ApplicationRows::distinction(a, {&a, &b}), "tool-a");
}

class ApplicationTableOrderTests : public testing::Test {
protected:
    void SetUp() override {
        // The names mix upper and lower case and hold the numbers 9 and 10, so sorting by plain
        // bytes would give another order than the one expected.
        t.source->inventory.applications = {application("app 10", "/a"), application("App 9", "/b"),
                                            application("zed", "/c"), application("Beta", "/d"),
                                            application("alpha", "/e")};
        // /c is a measured empty bundle, /a and /d tie, /b and /e are not measured.
        t.source->sizes = {
            {RawPath("/a"), sized(500)}, {RawPath("/c"), sized(0)}, {RawPath("/d"), sized(500)}};
        t.model->refresh();
    }
    ModelUnderTest t;
};

TEST_F(ApplicationTableOrderTests, SortsByItsKeysInTurnThenTheModelsOrder) {
    ApplicationTable table(*t.model, ByteUnitStyle::decimal);
    EXPECT_EQ(shown(table), (std::vector<std::string>{"/a", "/d", "/c", "/b", "/e"}))
        << "largest first; equal sizes in the model's order; unmeasured after an empty bundle";

    // Emitting the header's signal stands for a mouse click. Size is already the sort key, so the
    // click turns its direction round. Ties keep the model's order both ways: /a stays before /d,
    // where a mere reversal of the list would put /d first.
    table.horizontalHeader()->sectionClicked(ApplicationRows::size);
    EXPECT_EQ(shown(table), (std::vector<std::string>{"/b", "/e", "/c", "/a", "/d"}))
        << "smallest first: unmeasured before an empty bundle";

    // A click on another column starts it ascending: alpha, App 9, app 10, Beta, zed. Compared as
    // text, "10" would come before "9".
    table.horizontalHeader()->sectionClicked(ApplicationRows::name);
    EXPECT_EQ(shown(table), (std::vector<std::string>{"/e", "/b", "/a", "/d", "/c"}))
        << "case-insensitive, digit runs by value";
    EXPECT_EQ(table.horizontalHeader()->sortIndicatorSection(), ApplicationRows::name);

    // Size first again, Name then breaks its ties.
    table.sorted()->setKeys(
        {{ApplicationRows::size, Qt::AscendingOrder}, {ApplicationRows::name, Qt::DescendingOrder}});
    EXPECT_EQ(shown(table), (std::vector<std::string>{"/b", "/e", "/c", "/d", "/a"}));
}

TEST_F(ApplicationTableOrderTests, TheSelectionFollowsItsPathAcrossRebuilds) {
    ApplicationTable table(*t.model, ByteUnitStyle::decimal);
    t.model->setSelectedApp(RawPath("/e"));
    // Gives the row on screen, or -1 when nothing is selected there; the model's own selection is
    // checked apart from it.
    auto selectedRow = [&] {
        QModelIndexList rows = table.selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    };
    EXPECT_EQ(selectedRow(), 4);

    // A measurement arrives and the row moves; the selection moves with it.
    t.source->sizes[RawPath("/e")] = sized(9000);
    t.model->measure({RawPath("/e")});
    EXPECT_EQ(selectedRow(), 0);

    // A filter hides it: nothing is selected on screen, the model keeps it.
    t.model->setFilterText("beta");
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(t.model->selectedApp(), RawPath("/e"));
    t.model->setFilterText("");
    EXPECT_EQ(selectedRow(), 0);

    // Picking a row writes its path; clearing writes none.
    table.selectRow(1);
    EXPECT_EQ(t.model->selectedApp(), RawPath("/a"));
    table.clearSelection();
    EXPECT_EQ(t.model->selectedApp(), std::nullopt);
}

TEST_F(ApplicationTableOrderTests, BinarySizesBesideADecimalSupportText) {
    const RawPath bundle("/a");
    // The footprint lists the bundle itself too, but only the other item counts as support, hence
    // "+1" from two items.
    t.source->inventory.graph.footprints[bundle] = ApplicationFootprint{
        bundle,
        {item("/a", AssociatedItemKind::bundle, EvidenceStrength::strong),
         item("/home/u/.config/a", AssociatedItemKind::preferences, EvidenceStrength::strong)}};
    t.source->sizes = {{bundle, sized(2'097'152)}, {RawPath("/home/u/.config/a"), sized(1'500'000)}};
    t.model->refresh();
    // The support file is measured by an explicit request, so its size is known before the rows
    // are built; the table has no detail view beside it that would ask.
    t.model->measure({RawPath("/home/u/.config/a")});
    // The binary style applies to the bundle's size only: 2'097'152 bytes read 2.00 MiB, while the
    // support text keeps decimal units and gives 1'500'000 bytes as 1.50 MB.
    ApplicationTable table(*t.model, ByteUnitStyle::binary);
    const ApplicationRows& rows = *table.rows();
    const AppRow& row = rows.rows().front();
    ASSERT_EQ(row.app.path, bundle);
    EXPECT_EQ(row.sizeText, "2.00 MiB");
    EXPECT_EQ(row.supportText, QString::fromUtf8("+1 support file · 1.50 MB"));
}

} // namespace
} // namespace brevanto::test
