// The Drives page as a person sees it, saved for looking at (BREVANTO_KEEP_PICTURES=1):
// hand-written volumes in both appearances, and this machine's own.

#include "Design/CapacityBar.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "DesignTests/Pictures.h"
#include "Drives/DrivesDelegate.h"
#include "Drives/DrivesSortModel.h"
#include "Drives/DrivesTableModel.h"
#include "DrivesFixture.h"
#include "Scanner/VolumeInventory.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace brevanto {
namespace {

using DrivesPictures = test::DrivesTest;

/// The colour at the middle of the Free column's bar in `row`, `along` of its width in.
QColor barColour(const DrivesView& view, const QImage& image, int row, double along) {
    // The row's rectangle is in viewport coordinates while the image covers the whole view, so the
    // origin is mapped across before any pixel is picked.
    QTableView* table = view.table();
    QRect cell = table->visualRect(view.sorted()->index(row, DrivesTableModel::free));
    QPoint origin = table->viewport()->mapTo(&view, cell.topLeft());
    QFontMetricsF figure(Typography::font(TextStyle::body, true));
    // The figure, the gap and the bar are centred in the cell as one block, so this must follow
    // the delegate's own layout. With a cell of 40, a figure of 16, a gap of 4 and a bar of 6, the
    // block is 26 high and starts at 7; the bar's middle is then at 7 + 16 + 4 + 3 = 30.
    double top =
        cell.height() / 2.0 - (figure.height() + DrivesDelegate::freeLineGap + DrivesDelegate::barHeight) / 2;
    double y =
        origin.y() + top + figure.height() + DrivesDelegate::freeLineGap + DrivesDelegate::barHeight / 2;
    // The bar ends at the cell's right padding, so its left end is found by going back one bar
    // width; `along` is 0 there and 1 at the right end.
    double right = origin.x() + cell.width() - TableCells::padding;
    double x = right - DrivesDelegate::barWidth + DrivesDelegate::barWidth * along;
    return test::pixel(image, static_cast<int>(x), static_cast<int>(y));
}

TEST_F(DrivesPictures, HandWrittenVolumesInBothAppearances) {
    ScanSession done;
    done.state = ScanState::completed;
    done.gapCount = 3;
    done.startedAt = Date::fromSecondsSince1970(1'736'089'440);
    // One volume gets a finished scan with gaps, so the pictures show a long Last scan text next
    // to rows without any scan.
    model->setLatestScanByVolume({{"mount:/", done}});
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? desktop.dark() : desktop.light();
        auto view = page();
        view->showSystemVolumes()->setChecked(true);
        view->resize(1100, 420);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Row 2 is Debian: the accent check below therefore reads the bar of a selected row, which
        // must keep its colour on the highlight.
        view->table()->selectRow(2);
        QCoreApplication::processEvents();
        QImage image = test::Pictures::grab(*view, dark ? "drives-dark" : "drives-light");

        // By name: boot, core22, Debian, home, usb disk 9 (99 % used), USB Disk 10.
        EXPECT_TRUE(test::near(barColour(*view, image, 4, 0.5), PlatformColor::orange.color(), 16));
        EXPECT_TRUE(test::near(barColour(*view, image, 2, 0.3), Theme::accent.color(), 16));
        // USB Disk 10 uses 4 of 64 GB, about 6 %, so the middle of its bar lies in the empty part
        // and must be clearly different from the accent.
        EXPECT_FALSE(test::near(barColour(*view, image, 5, 0.5), Theme::accent.color(), 40));
    }
}

// The box of "Show system volumes", unticked and ticked, stands out from the page by
// at least 3 : 1 in both appearances.
TEST_F(DrivesPictures, TheSystemVolumesBoxReadsInBothAppearances) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? desktop.dark() : desktop.light();
        auto view = page();
        view->resize(900, 360);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        for (bool ticked : {false, true}) {
            SCOPED_TRACE(ticked ? "ticked" : "unticked");
            view->showSystemVolumes()->setChecked(ticked);
            // The tick has to be painted before the grab, or the picture could still show the
            // previous state of the box.
            QCoreApplication::processEvents();
            QImage image = test::Pictures::grab(*view, QStringLiteral("drives-box-%1-%2")
                                                           .arg(dark ? "dark" : "light")
                                                           .arg(ticked ? "ticked" : "unticked"));
            QRect box = test::indicatorArea(*view->showSystemVolumes(), *view);
            // The contrast is measured against the surface right beside the box in the same image,
            // so the check holds for whichever page colour the appearance gives.
            EXPECT_GE(test::strongestContrast(image, box, test::surfaceBeside(image, box)), 3.0);
        }
    }
}

// The mounts differ from one machine to the next, so no content is asserted here: the test fails
// only if the listing fails or the window never shows.
TEST_F(DrivesPictures, ThisMachine) {
    VolumeInventory inventory;
    std::expected<std::vector<Volume>, InterfaceError> all = inventory.mountedVolumes();
    ASSERT_TRUE(all.has_value());
    show(*all);
    auto view = page();
    view->resize(1100, 360);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QCoreApplication::processEvents();
    test::Pictures::grab(*view, "drives-machine");
    view->showSystemVolumes()->setChecked(true);
    QCoreApplication::processEvents();
    test::Pictures::grab(*view, "drives-machine-system");
}

} // namespace
} // namespace brevanto
