// The live scan view during a real scan of a tree named by BREVANTO_LIVE_TREE (made by
// bench/make-tree), its progress carried to the view as the application model carries
// it: each record queued to the GUI thread. Pictures are taken after the first records
// and once the scan has ended; the test checks only what holds whenever they are taken.
// Skipped without the variable.

#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "LiveScanFixture.h"
#include "Overview/LiveEntriesModel.h"
#include "Scanner/CollectingSinks.h"
#include "Scanner/Scanner.h"

#include <QTest>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace brevanto {
namespace {

class LiveScanRealScan : public test::LiveScanTest {};

TEST_F(LiveScanRealScan, RowsAndCountersGrowMidScan) {
    const char* tree = std::getenv("BREVANTO_LIVE_TREE");
    if (!tree || !*tree)
        GTEST_SKIP() << "BREVANTO_LIVE_TREE names no tree";
    ScanRoot root;
    root.path = RawPath(tree);
    root.purpose = ScanRoot::Purpose::selected;
    ScanOptions options({root}, DirectoryReaderKind::bulk, Scanner::defaultWorkerCount(), false, {});
    auto cancellation = std::make_shared<ScanCancellation>();
    std::atomic<int> records = 0;
    std::atomic<bool> finished = false;

    model->setSelection(ScanTarget::folder(root.path));
    LiveScanView view(*model);
    view.resize(1100, 620);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QPointer<AppModel> receiver(model.get());
    std::jthread scan([&] {
        Scanner::scan(options, std::make_shared<RetrySink>(), MountTable::current(FirmlinkMap::empty()),
                      FirmlinkMap::empty(), cancellation, [&](const ScanProgress& progress) {
                          ++records;
                          QMetaObject::invokeMethod(
                              receiver.data(),
                              [receiver, progress] {
                                  if (receiver && receiver->activity() != AppModel::Activity::idle)
                                      receiver->setProgress(progress);
                              },
                              Qt::QueuedConnection);
                      });
        finished = true;
    });

    // The first record as the view draws it, before any later one is taken.
    std::int64_t earlyFiles = -1;
    QMetaObject::Connection first = QObject::connect(model.get(), &AppModel::progressChanged, &view, [&] {
        if (earlyFiles >= 0 || !model->progress())
            return;
        earlyFiles = model->progress()->totals.files;
        // Laid out as it is before it is painted, but before the next record.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::Pictures::grab(view, "live-scan-real-first");
    });
    // The last record, as the view shows it when the scan has just ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 600'000));
    QTest::qWait(50);
    QObject::disconnect(first);
    ASSERT_GE(earlyFiles, 0);
    test::Pictures::grab(view, "live-scan-real-last");

    ASSERT_TRUE(model->progress());
    EXPECT_FALSE(view.showsPlaceholder());
    EXPECT_GT(view.entries()->rowCount(), 0);
    EXPECT_GE(model->progress()->totals.files, earlyFiles);
    EXPECT_TRUE(view.footnoteText()->text().contains(QString::fromUtf8(tree)));
    scan.join();
    model->setActivity(AppModel::Activity::idle);
    QCoreApplication::processEvents();
}

} // namespace
} // namespace brevanto
