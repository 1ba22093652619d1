// The Overview page on the real road: the application model scans a small temporary
// folder with the real scanner into a real index, shows the stored scan, and the page
// draws the usage the accounting builds for it (over a fixed disk layout).

#include "DesignTests/Pictures.h"
#include "Model/StorageIndexAdapter.h"
#include "Overview/OverviewTexts.h"
#include "Overview/OverviewView.h"
#include "Overview/StatusCards.h"
#include "Overview/UsageSection.h"
#include "OverviewFixture.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/TempTree.h"

#include <QScrollArea>
#include <QTest>

namespace brevanto {
namespace {

// Runs one scan from an empty index to a drawn page and compares the figures with a file count
// kept while the folder is built. The index, the selection and the page are set on the model
// before the view exists, and the view must show its not-scanned card before the scan is
// requested. Three waits follow, for the scan task, for the usage figures and for the overview's
// own task, and the widgets are read after them.
TEST(OverviewRealScan, ScannedFolderShowsItsUsageAndCoverage) {
    test::ViewTestScope scope;
    test::AppModelFixture fixture;
    std::unique_ptr<AppModel> model = fixture.make();
    test::TempTree folder;
    int files = 0;
    for (const char* sub : {"tree/Videos", "tree/Documents", "tree/src/lib"}) {
        folder.makeDirectory(sub);
        // Seven files of 4096 * (i + 1) bytes make 28 * 4096 = 114,688 bytes a folder. sub[5] is
        // the first letter after "tree/", so only Videos is multiplied by 8, to 917,504 bytes, and
        // is the largest folder.
        for (int i = 0; i < 7; ++i, ++files)
            folder.writeFile(std::string(sub) + "/f" + std::to_string(i) + ".bin",
                             std::string(static_cast<size_t>(4096 * (i + 1) * (sub[5] == 'V' ? 8 : 1)), 'x'));
    }
    folder.writeFile("tree/README", "hello");
    ++files;
    // The index lies beside the scanned tree, not in it, so its own file cannot enter the count of
    // 3 * 7 + 1 = 22.
    auto opened = StorageIndex::open(RawPath(folder.path("index/index.sqlite")));
    ASSERT_TRUE(opened.has_value());
    model->setIndex(std::make_shared<StorageIndexAdapter>(std::shared_ptr<StorageIndex>(std::move(*opened)),
                                                          *fixture.work));
    model->setSelection(ScanTarget::folder(RawPath(folder.path("tree"))));
    model->setPage(Page::overview);

    OverviewView view(*model, CoverageFlag{[] { return false; }, [](bool) {}});
    view.resize(980, 1200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(test::shows(*view.notScannedCard(), QStringLiteral("Not scanned yet")));

    // The request and the scan are separate futures: the request is settled first, then the scan's
    // task is fetched and awaited.
    ASSERT_TRUE(test::settle(model->requestScan()));
    QFuture<void> running = model->scanTask();
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.isFinished(); }, 120'000));
    ASSERT_TRUE(model->session());
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->overview().usage().has_value(); }, 30'000));
    ASSERT_TRUE(test::settle(model->overview().task()));
    QApplication::processEvents();

    EXPECT_EQ(model->session()->totals.files, files);
    EXPECT_TRUE(test::shows(view, QStringLiteral("Scan Again")));
    EXPECT_TRUE(test::shows(view, QStringLiteral("Explore")));
    EXPECT_TRUE(
        view.lastScanLine()->text().endsWith(QString::number(files) + QStringLiteral(" files measured")));
    ASSERT_NE(view.usage(), nullptr);
    ASSERT_NE(view.usage()->ring(), nullptr);
    EXPECT_EQ(view.usage()->ring()->caption(), QStringLiteral("Measured"));
    EXPECT_TRUE(test::shows(*view.usage(),
                            QString::fromUtf8(OverviewTexts::folderNote.data(),
                                              static_cast<qsizetype>(OverviewTexts::folderNote.size()))));
    EXPECT_TRUE(test::shows(*view.usage(), QStringLiteral("Videos")));
    EXPECT_EQ(view.coverageSummary()->findChildren<Metric*>().size(), 4);
    EXPECT_TRUE(test::shows(*view.coverageSummary(), QStringLiteral("Files, ") + QString::number(files)));
    EXPECT_TRUE(view.permissionCard()->isVisibleTo(&view));
    EXPECT_FALSE(view.notScannedCard()->isVisibleTo(&view));

    // Growing the window to the content's full height, at least 600, lets the picture hold the
    // whole column instead of the scrolled part.
    view.resize(980, std::max(view.scrollArea()->widget()->sizeHint().height(), 600));
    QApplication::processEvents();
    test::Pictures::grab(view, "overview-real-folder");
}

} // namespace
} // namespace brevanto
