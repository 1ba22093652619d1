// What the application model hands the explorer, on a real index in a temporary folder:
// the Large files quick win after a search, which lists the large files of the scan and
// never Brevanto's own databases, and a scan of the same folder again, which keeps the
// user in the folder they were in while it is still there.

#include "Explorer/ExplorerPage.h"
#include "Explorer/SearchCriteriaBar.h"
#include "ExplorerViewFixture.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"

namespace brevanto::test {
namespace {

constexpr int64_t gigabyte = 1'000'000'000;

class HandOffRealIndex : public RealIndexViews {
protected:
    HandOffRealIndex() { app->setIndex(storage); }

    /// Shows the stored scan as the application model shows a finished one.
    void show(int64_t id) {
        await(app->show(id));
        settleUntil([&] { return explorer->scanID() == id && !explorer->isLoading(); });
        settle();
    }

    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (const FileNode& node : explorer->rows())
            names.push_back(node.name);
        return names;
    }
    std::string shownFolder() const { return explorer->trail().empty() ? "" : explorer->trail().back().name; }
};

TEST_F(HandOffRealIndex, LargeFilesAfterASearchAreTheScansLargeFilesAndNeverBrevantosDatabases) {
    ScanTree scan;
    int64_t home = scan.add(std::nullopt, "/home/tester", NodeKind::directory);
    int64_t documents = scan.add(home, "Documents", NodeKind::directory);
    for (int i = 0; i < 20; ++i)
        scan.add(documents, "report-" + std::to_string(2000 + i) + ".pdf", NodeKind::file, 2'000'000 + i);
    int64_t videos = scan.add(home, "Videos", NodeKind::directory);
    scan.add(videos, "holiday.mkv", NodeKind::file, 3 * gigabyte);
    scan.add(home, "disk.iso", NodeKind::file, gigabyte + 500'000'000);
    int64_t data = scan.add(home, ".local", NodeKind::directory);
    data = scan.add(data, "share", NodeKind::directory);
    int64_t own = scan.add(data, "Brevanto", NodeKind::directory);
    int64_t indexFolder = scan.add(own, "Index", NodeKind::directory);
    scan.add(indexFolder, "index.sqlite", NodeKind::file, 4 * gigabyte);
    scan.add(indexFolder, "index.sqlite-wal", NodeKind::file, gigabyte + 1);
    scan.add(home, "large report.pdf", NodeKind::file, 20'000'000);
    cleanup->records = {RawPath("/home/tester/.local/share/Brevanto")};
    scanID = scan.store(*storage, "/home/tester");
    ASSERT_NE(scanID, 0);
    app->setSelection(ScanTarget::folder(RawPath("/home/tester")));
    show(scanID);

    settleUntil([&] { return !app->quickWins().empty(); });
    auto large = std::find_if(app->quickWins().begin(), app->quickWins().end(),
                              [](const QuickWin& win) { return win.kind == QuickWin::Kind::largeFiles; });
    ASSERT_NE(large, app->quickWins().end());
    EXPECT_EQ(large->items, 2);
    EXPECT_EQ(large->bytes, 4 * gigabyte + 500'000'000);

    loadAfter(*explorer, [&] {
        explorer->setSearchText(QStringLiteral("report"));
        clock->advance(0.2);
    });
    ASSERT_EQ(explorer->rows().size(), 21u);

    app->setPage(Page::overview);
    QuickWin win = *large;
    loadAfter(*explorer, [&] { app->openQuickWin(win); });
    EXPECT_EQ(app->page(), Page::explorer);
    EXPECT_EQ(explorer->mode(), ExplorerModel::Mode::largestFiles);
    EXPECT_EQ(explorer->searchText(), QString());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"holiday.mkv", "disk.iso"}));
    EXPECT_EQ(explorer->totalRowCount(), 2);
    // The criteria say what the list holds, and either can be taken away.
    std::vector<SearchCriteriaBar::Token> tokens =
        SearchCriteriaBar::tokens(explorer->findFilter(), explorer->mode(), app->unitStyle());
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].text, QStringLiteral("\u2265 1.00 GB"));
    EXPECT_EQ(tokens[1].text, SearchCriteriaBar::leftOutText);
    {
        DesktopScope desktopScope;
        ExplorerPage::Services services;
        services.showCoverage = {[] { return false; }, [](bool) {}};
        ExplorerPage page(*app, std::move(services));
        page.resize(900, 600);
        page.show();
        settle();
        Pictures::grab(page, "explorer-large-files");
        desktopScope.dark();
        QTest::qWait(20);
        Pictures::grab(page, "explorer-large-files-dark");
    }

    // Back is the search again.
    await(explorer->goBack());
    EXPECT_EQ(explorer->searchText(), QStringLiteral("report"));
    EXPECT_EQ(explorer->rows().size(), 21u);
}

TEST_F(HandOffRealIndex, AScanOfTheSameFolderAgainStaysInTheFolderShownWhileItIsThere) {
    auto store = [&](bool withDeep, bool withProjects) {
        ScanTree scan;
        int64_t root = scan.add(std::nullopt, "/scan", NodeKind::directory);
        if (withProjects) {
            int64_t projects = scan.add(root, "Projects", NodeKind::directory);
            scan.add(projects, "notes.txt", NodeKind::file, 50);
            if (withDeep)
                scan.add(scan.add(projects, "deep", NodeKind::directory), "code.c", NodeKind::file, 100);
            else
                scan.add(root, "deep", NodeKind::directory); // the same name elsewhere
        }
        scan.add(root, "other.bin", NodeKind::file, 10);
        return scan.store(*storage, "/scan");
    };
    int64_t first = store(true, true);
    show(first);
    ASSERT_EQ(shownFolder(), "/scan");
    await(explorer->activate(rowNamed(explorer->rows(), "Projects")));
    await(explorer->activate(rowNamed(explorer->rows(), "deep")));
    ASSERT_EQ(shownFolder(), "deep");

    int64_t second = store(true, true);
    show(second);
    EXPECT_EQ(explorer->scanID(), second);
    ASSERT_EQ(explorer->trail().size(), 3u);
    EXPECT_EQ(explorer->trail()[1].name, "Projects");
    EXPECT_EQ(shownFolder(), "deep");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"code.c"}));

    // Gone from the next scan: the folder above it, which is still there.
    int64_t third = store(false, true);
    show(third);
    EXPECT_EQ(shownFolder(), "Projects");
    EXPECT_EQ(explorer->trail().size(), 2u);

    // Gone with its parent: the root.
    int64_t fourth = store(false, false);
    show(fourth);
    EXPECT_EQ(explorer->trail().size(), 1u);
    EXPECT_EQ(shownFolder(), "/scan");
}

} // namespace
} // namespace brevanto::test
