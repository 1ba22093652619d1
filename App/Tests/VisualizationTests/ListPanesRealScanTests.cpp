// The Top Sizes and Age Map panes over a real scan of a real tree: files changed across
// six years, two big files two years old, scanned into a real index in a temporary
// folder and read through the explorer model. Their pictures are saved light and dark.

#include "Design/SizeBar.h"
#include "Design/StatRow.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "ExplorerTests/ExplorerViewFixture.h"
#include "TestSupport/RealScan.h"
#include "TestSupport/ViewTestScope.h"
#include "Visualization/AgeMapPane.h"
#include "Visualization/TopSizesPane.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {
namespace {

constexpr double day = 86'400;
// Large enough to dwarf the rest: the biggest of the other files, the report of month 4, has 68 *
// 40,000 + 4 * 90,000 = 3,080,000 bytes.
constexpr std::int64_t bigFile = 120'000'000;

/// Writes `size` bytes of data (no holes) and dates the file `age` seconds before `now`.
void writeDated(const std::string& path, std::int64_t size, double now, double age) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    std::string chunk(1 << 20, 'x');
    // Writes 1 MiB at a time and the remainder last: 120,000,000 bytes take 115 writes, the final
    // one of 462,336. A short write fails the test instead of being continued.
    for (std::int64_t left = size; left > 0;) {
        const auto count = static_cast<size_t>(std::min<std::int64_t>(left, std::ssize(chunk)));
        ASSERT_EQ(::write(fd, chunk.data(), count), static_cast<ssize_t>(count));
        left -= static_cast<std::int64_t>(count);
    }
    // Set after the last write, since writing would move the modification time back to the
    // present. Access and modification time get the same value.
    const auto when = static_cast<time_t>(now - age);
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

/// The tree, scanned, and an application model over it whose clock is the real now.
class ListPanesRealScan : public test::ViewFixtureBase {
protected:
    void SetUp() override {
        // Whole seconds, as the files are dated in whole seconds from this same value.
        const double now = std::floor(Date::now().secondsSince1970);
        clock = std::make_shared<test::FakeClock>(Date::fromSecondsSince1970(now));
        data = tree.makeDirectory("data");
        // A file a month for six years, more bytes the more recent, and a few this week.
        for (int month = 0; month < 72; ++month) {
            // Twelve files to a folder, named 0 to 5. The oldest file, month 71, is 71 * 30.4 + 2
            // = 2160.4 days old, just under six years.
            const std::string folder = "data/projects/" + std::to_string(month / 12);
            tree.makeDirectory(folder);
            writeDated(tree.path(folder + "/report-" + std::to_string(month) + ".dat"),
                       (72 - month) * 40'000 + (month % 5) * 90'000, now, month * 30.4 * day + 2 * day);
        }
        tree.makeDirectory("data/recent");
        const double recentDays[] = {1, 3, 6, 15};
        for (int i = 0; i < 4; ++i)
            writeDated(tree.path("data/recent/draft-" + std::to_string(i) + ".txt"), 1'500'000 + i * 400'000,
                       now, recentDays[i] * day);
        tree.makeDirectory("data/archive");
        // 750 days, 20 past the two-year line, so a leap day cannot bring the files back under it.
        // Both get the same date and so fall into the same month.
        writeDated(tree.path("data/archive/backup-old.tar"), bigFile, now, 2 * 365 * day + 20 * day);
        writeDated(tree.path("data/archive/footage.mov"), bigFile, now, 2 * 365 * day + 20 * day);

        const std::string scanned = test::scanInto(data, tree.path("index.sqlite"));
        // A successful scan returns its id in digits; any other text is printed as the reason. The
        // check must come before stoll, which throws on text without a number.
        ASSERT_TRUE(!scanned.empty() && std::all_of(scanned.begin(), scanned.end(), ::isdigit)) << scanned;
        scanID = std::stoll(scanned);
        auto opened = test::await(opener.open(RawPath(tree.path("index.sqlite"))));
        ASSERT_TRUE(opened.has_value());
        storage = *opened;
        // The factory captures this and uses the clock and the opener, so the clock has to be set
        // before it runs.
        makeApp([this] {
            return std::make_unique<ExplorerModel>(
                ExplorerServices{clock, desktop, [this](const std::shared_ptr<StorageIndexInterface>& index) {
                                     return opener.explorerIndex(index);
                                 }});
        });
        test::await(explorer->open(storage, scanID, app->metric()));
        test::settle();
    }
    // The application goes first, while the opener, the work queue and the storage it was built
    // over still exist; as members of this class they are destroyed later.
    void TearDown() override { app.reset(); }

    /// Grabs `pane` light and dark under `name`.
    void picture(QWidget& pane, const QString& name) {
        // Settles after each switch so the grab shows the new appearance, and ends in light, where
        // the next checks expect to be.
        scope.desktop.light();
        test::settle();
        test::Pictures::grab(pane, name + QStringLiteral("-light"));
        scope.desktop.dark();
        test::settle();
        test::Pictures::grab(pane, name + QStringLiteral("-dark"));
        scope.desktop.light();
    }

    test::ViewTestScope scope;
    test::TempTree tree;
    std::string data;
    AsyncWork work;
    // Takes the work queue by reference in its constructor, so it has to be declared after it.
    StorageExplorerIndex::Opener opener{work};
    std::shared_ptr<StorageIndexInterface> storage;
    int64_t scanID = 0;
};

TEST_F(ListPanesRealScan, TopSizesRanksTheBiggestFilesAndFoldersOfTheScan) {
    explorer->setMode(ExplorerModel::Mode::topSizes);
    test::settle();
    TopSizesPane pane(*app, *explorer);
    pane.resize(720, 520);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.segment(TopSizesModel::Scope::files)->click();
    // The click starts a load; rows read before it ends could belong to the previous scope.
    test::settleUntil([&] { return !pane.model().loading(); });
    ASSERT_GE(pane.shownRows().size(), 10u);
    EXPECT_EQ(pane.shownRows()[0].size(SizeMetric::logical), bigFile);
    EXPECT_EQ(pane.shownRows()[1].size(SizeMetric::logical), bigFile);
    EXPECT_NEAR(pane.barRect(1).width(), pane.barRect(0).width(), 1);
    // The next file is at most about 3.1 MB against 120 MB, under 3% of the longest bar.
    EXPECT_LT(pane.barRect(2).width(), pane.barRect(0).width() / 10);
    picture(pane, QStringLiteral("top-sizes-files"));

    pane.segment(TopSizesModel::Scope::folders)->click();
    test::settleUntil([&] { return !pane.model().loading(); });
    ASSERT_FALSE(pane.shownRows().empty());
    // The archive holds 240,000,000 bytes and the projects together 117,810,000. The scanned
    // folder contains both and is larger still, but is not ranked.
    EXPECT_EQ(pane.shownRows()[0].displayName, "archive");
    picture(pane, QStringLiteral("top-sizes-folders"));

    pane.segment(TopSizesModel::Scope::here)->click();
    test::settle();
    EXPECT_EQ(test::ids(pane.shownRows()), rowIDs());
    picture(pane, QStringLiteral("top-sizes-here"));
}

TEST_F(ListPanesRealScan, AgeMapShowsTheBandsTheMonthsAndTheUntouchedFiles) {
    explorer->setMode(ExplorerModel::Mode::ageMap);
    test::settle();
    AgeMapPane pane(*app, *explorer, clock);
    pane.resize(720, 1080);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    test::settleUntil([&] { return !pane.model().loading(); });
    ASSERT_TRUE(pane.model().showsHistogram());

    for (size_t band = 0; band < pane.bandBars().size(); ++band) {
        ASSERT_TRUE(pane.bandBars()[band]->fraction()) << band;
        EXPECT_GT(*pane.bandBars()[band]->fraction(), 0) << band;
    }
    // The longest bar is 1.0 and the others are measured against it.
    EXPECT_DOUBLE_EQ(*pane.bandBars()[5]->fraction(), 1.0) << "the two big files are over two years old";
    EXPECT_TRUE(pane.undatedRow()->isHidden());

    const auto years = pane.model().years();
    EXPECT_EQ(years.back(), QDate::currentDate().year());
    // The busiest month holds both big files: full accent. A month after today: the track.
    test::settle();
    const QImage light = test::Pictures::grab(pane, QStringLiteral("age-map-probe"));
    // The same offset the files were written with, so the cell looked up is the month they were
    // dated in.
    const QDateTime big = QDateTime::fromSecsSinceEpoch(
        static_cast<qint64>(clock->now().secondsSince1970 - 2 * 365 * day - 20 * day));
    const QRectF busiest = pane.cellRect(big.date().year(), big.date().month());
    ASSERT_FALSE(busiest.isEmpty());
    EXPECT_TRUE(test::near(test::pixel(light, qRound(busiest.center().x()), qRound(busiest.center().y())),
                           Theme::accent.resolve(false)));
    const QDate today = QDate::currentDate();
    // December has no later month in its year, so there is no future cell to probe then.
    if (today.month() < 12) {
        const QRectF later = pane.cellRect(today.year(), 12);
        EXPECT_TRUE(test::near(test::pixel(light, qRound(later.center().x()), qRound(later.center().y())),
                               Theme::track.resolve(false)));
    }
    // A year outside the histogram has no cell, which shows as an empty rectangle.
    EXPECT_TRUE(pane.cellRect(years.front() - 1, 1).isEmpty());

    // Age alone does not list a file here: the report of month 24 is 731.6 days old but has only
    // 2,280,000 bytes, and it must not appear.
    ASSERT_EQ(pane.untouchedRows().size(), 2u);
    EXPECT_EQ(pane.untouchedRows()[0].size(SizeMetric::logical), bigFile);
    EXPECT_TRUE(pane.untouchedDetail(0)->startsWith(QStringLiteral("Changed ")));
    EXPECT_TRUE(pane.noneFoundText()->isHidden());
    picture(pane, QStringLiteral("age-map"));
}

} // namespace
} // namespace brevanto
