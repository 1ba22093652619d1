// The live scan view on the real road: the application model scans the tree that
// BREVANTO_LIVE_TREE names (made by bench/make-tree) with the real scanner into a real
// index in a temporary folder, and publishes its progress as it does in the
// application. Pictures are taken of the first record and of a later one; the test
// checks only what holds whenever they are taken. Skipped without the variable.

#include "Design/Metric.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "LiveScanFixture.h"
#include "Model/StorageIndexAdapter.h"
#include "Overview/LiveEntriesModel.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/TempTree.h"

#include <QTest>
#include <cstdlib>

namespace brevanto {
namespace {

class LiveScanRealScan : public test::LiveScanTest {};

TEST_F(LiveScanRealScan, RowsAndCountersGrowMidScan) {
    const char* tree = std::getenv("BREVANTO_LIVE_TREE");
    if (!tree || !*tree)
        GTEST_SKIP() << "BREVANTO_LIVE_TREE names no tree";
    test::TempTree folder;
    auto opened = StorageIndex::open(RawPath(folder.path("index/index.sqlite")));
    ASSERT_TRUE(opened.has_value());
    model->setIndex(std::make_shared<StorageIndexAdapter>(std::shared_ptr<StorageIndex>(std::move(*opened)),
                                                          *fixture.work));
    model->setActivity(AppModel::Activity::idle);
    model->setSelection(ScanTarget::folder(RawPath(tree)));

    LiveScanView view(*model);
    view.resize(1100, 620);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Each picture as the view is laid out before it is painted, before the next record.
    int records = 0;
    std::int64_t firstFiles = -1, laterFiles = -1;
    QObject::connect(model.get(), &AppModel::progressChanged, &view, [&] {
        // Records before the root's first entries show nothing worth a picture.
        if (!model->progress() || model->progress()->live.empty() ||
            model->progress()->live[0].entries.empty())
            return;
        ++records;
        if (records != 1 && records != 4)
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::Pictures::grab(view, records == 1 ? "live-scan-real-first" : "live-scan-real-later");
        (records == 1 ? firstFiles : laterFiles) = model->progress()->totals.files;
        EXPECT_FALSE(view.showsPlaceholder());
        EXPECT_EQ(static_cast<size_t>(view.entries()->rowCount()), model->progress()->live[0].entries.size());
        EXPECT_TRUE(view.footnoteText()->text().contains(QString::fromUtf8(tree)));
        for (Metric* counter : view.counters())
            EXPECT_FALSE(counter->isHidden());
    });

    ASSERT_TRUE(test::settle(model->requestScan()));
    ASSERT_EQ(model->activity(), AppModel::Activity::scanning);
    QFuture<void> running = model->scanTask();
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.isFinished(); }, 600'000));
    ASSERT_GE(records, 1);
    if (laterFiles >= 0) {
        EXPECT_GE(laterFiles, firstFiles);
    }
    EXPECT_EQ(model->activity(), AppModel::Activity::idle);
}

} // namespace
} // namespace brevanto
