// The live scan view as a person sees it, in both appearances, saved for looking at
// (BREVANTO_KEEP_PICTURES=1), with the checks that its bars and marks are drawn.

#include "Design/Metric.h"
#include "Design/Theme.h"
#include "DesignTests/Pictures.h"
#include "LiveScanFixture.h"
#include "Overview/LiveEntriesModel.h"
#include "Overview/TableCells.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace brevanto {
namespace {

using test::liveEntry;
using test::liveRoot;
using test::progressOf;

// Mixes finished, growing and unreadable entries with a name too long for its column and one that
// is not UTF-8, so one picture shows them side by side.
ScanProgress midScan() {
    std::vector<LiveEntry> entries{
        liveEntry(1, "node_modules", 2'400'000'000, 2'100'000'000, NodeKind::directory, false, {}, 184'220),
        liveEntry(2, "Videos", 1'900'000'000, 1'900'000'000, NodeKind::directory, true, {}, 41),
        liveEntry(3, "backup-2024-11.tar.zst", 850'000'000, 850'000'000),
        liveEntry(4, "private", 4'096, 4'096, NodeKind::directory, true,
                  NodeFlags{NodeFlags::unreadable, NodeFlags::incomplete}),
        liveEntry(5, "a folder with a very long name that does not fit in its column at all, not even close",
                  120'000'000, 118'000'000, NodeKind::directory, false, {}, 3'201),
        liveEntry(6, "caf\xFF.txt", 12'288, 11'002),
        liveEntry(7, "Documents", 640'000'000, 600'000'000, NodeKind::directory, false, {}, 12'004),
    };
    // Sizes run from 2,000 down to 1,710 bytes, below each entry above, so these rows follow the
    // seven named ones.
    for (int i = 0; i < 30; ++i)
        entries.push_back(
            liveEntry(100 + i, "file-" + std::to_string(i) + ".log", 2'000 - i * 10, 1'900 - i * 10));
    // The first root carries 37 entries but reports 412, as a cut list does; the second root
    // brings up the root selector.
    ScanProgress progress = progressOf(
        {liveRoot("/home/tester", entries, 412), liveRoot("/srv/data", {liveEntry(9, "db", 1, 1)})});
    return progress;
}

class LiveScanPictures : public test::LiveScanTest {};

TEST_F(LiveScanPictures, MidScanInBothAppearances) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? desktop.dark() : desktop.light();
        LiveScanView view(*model);
        model->setProgress(midScan());
        view.resize(1100, 560);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QImage image = test::Pictures::grab(view, dark ? "live-scan-dark" : "live-scan-light");

        // The largest row's share bar: 2.4 GB of the root's total, filled in the accent
        // colour from its leading edge, the rest on the faint track.
        QTableView* table = view.table();
        QHeaderView* header = table->horizontalHeader();
        // Row 0 is node_modules, the largest by allocated size. The picture is of the whole view,
        // so the cell's place in the viewport is mapped to the view before pixels are read.
        QRect cell = table->visualRect(view.entries()->index(0, LiveEntriesModel::share));
        QPoint origin = table->viewport()->mapTo(&view, cell.topLeft());
        double used =
            view.entries()->index(0, LiveEntriesModel::share).data(LiveEntriesModel::usedRole).toDouble();
        double total =
            view.entries()->index(0, LiveEntriesModel::share).data(LiveEntriesModel::totalRole).toDouble();
        int barLeft = origin.x() + TableCells::padding;
        int barWidth = header->sectionSize(LiveEntriesModel::share) - 2 * TableCells::padding;
        int y = origin.y() + cell.height() / 2;
        // The root's entries add up to about 5.91 GB, so 2.4 GB fills about 0.41 of the bar: a bar
        // 200 pixels wide would end its fill at 81.
        int filledEnd = barLeft + static_cast<int>(barWidth * used / total);
        // The samples keep a few pixels away from both ends of the fill, so rounding cannot decide
        // the result. The last check uses the wider tolerance of 40 because it expects a
        // difference: the track must be clearly unlike the accent.
        EXPECT_TRUE(test::near(test::pixel(image, barLeft + 4, y), Theme::accent.color(), 12));
        EXPECT_TRUE(test::near(test::pixel(image, filledEnd - 3, y), Theme::accent.color(), 12));
        EXPECT_FALSE(test::near(test::pixel(image, filledEnd + 4, y), Theme::accent.color(), 40));
    }
}

// The first picture is taken before any record exists. The second needs a record before the stop,
// so that the counters have values to lay out.
TEST_F(LiveScanPictures, StartingAndStopping) {
    LiveScanView view(*model);
    view.resize(900, 320);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    test::Pictures::grab(view, "live-scan-starting");
    model->setProgress(midScan());
    model->cancelScan();
    QCoreApplication::processEvents(); // the header lays out its counters
    test::Pictures::grab(view, "live-scan-stopping");
    for (Metric* counter : view.counters())
        EXPECT_GE(counter->width(), counter->sizeHint().width());
}

} // namespace
} // namespace brevanto
