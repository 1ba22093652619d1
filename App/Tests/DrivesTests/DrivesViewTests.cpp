// The Drives page on volumes written by hand: what it lists, its order, its selection,
// and what Refresh, Explore, the row menu and the primary action do.

#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "Drives/DrivesDelegate.h"
#include "Drives/DrivesSortModel.h"
#include "Drives/DrivesTableModel.h"
#include "DrivesFixture.h"
#include "StorageDomain/ByteFormatting.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace brevanto {
namespace {

using test::volume;

// Reads through the sorted model, so the result is in the order on screen and leaves out the rows
// that are filtered away.
std::vector<QString> column(const DrivesView& view, int column) {
    std::vector<QString> shown;
    for (int row = 0; row < view.sorted()->rowCount(); ++row)
        shown.push_back(view.sorted()->index(row, column).data().toString());
    return shown;
}

// Marks disabled actions in the text itself, so that one list comparison checks titles, order and
// enabled state together.
QStringList actions(QMenu& menu) {
    QStringList titles;
    for (QAction* action : menu.actions())
        titles << action->text() + (action->isEnabled() ? "" : " (disabled)");
    return titles;
}

// Returns null when no title matches. The callers use the result at once, so they must ask for a
// title the menu is known to hold.
QAction* action(QMenu& menu, const QString& title) {
    for (QAction* candidate : menu.actions())
        if (candidate->text() == title)
            return candidate;
    return nullptr;
}

// The position is relative to the header's viewport, so the table needs its final layout first:
// tests resize and show the page before they click. The centre keeps the click clear of the
// section edges, where a press would start a resize.
void clickTitle(QTableView& table, int column) {
    QHeaderView* header = table.horizontalHeader();
    QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

// Looks the row up by its shown name, so tests need not know the sort position. If no row has that
// name, the selection stays as it was.
void selectRow(DrivesView& view, const QString& name) {
    for (int row = 0; row < view.sorted()->rowCount(); ++row)
        if (view.sorted()->index(row, DrivesTableModel::name).data().toString() == name)
            view.table()->selectRow(row);
}

// These ids are "mount:" followed by the mount path. They must equal the ids of the fixture's
// volumes, because scans, selections and row menus are all keyed by them.
const std::string rootID = "mount:/";
const std::string homeID = "mount:/home";
const std::string usbID = "mount:/media/ana/USB Disk 10";

using DrivesViewTest = test::DrivesTest;

TEST_F(DrivesViewTest, ListsTheScannableVolumesUntilSystemVolumesAreShown) {
    auto view = page();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Drives"));
    EXPECT_EQ(column(*view, DrivesTableModel::name),
              (std::vector<QString>{"Debian", "usb disk 9", "USB Disk 10"}));
    EXPECT_EQ(view->windowSubtitle(), QStringLiteral("3 mounted"));
    EXPECT_EQ(view->subtitleText()->text(), QStringLiteral("3 mounted"));
    EXPECT_FALSE(view->showSystemVolumes()->isChecked());

    // Ticking the box changes the rows of the open page and both subtitles. The three added names
    // fall among the others because letter case is ignored: "boot" and "core22" come before
    // "Debian".
    view->showSystemVolumes()->setChecked(true);
    EXPECT_EQ(column(*view, DrivesTableModel::name),
              (std::vector<QString>{"boot", "core22", "Debian", "home", "usb disk 9", "USB Disk 10"}));
    EXPECT_EQ(view->windowSubtitle(), QStringLiteral("6 mounted"));
    // The system volumes were never scanned and cannot be.
    for (int row = 0; row < view->sorted()->rowCount(); ++row) {
        QString name = view->sorted()->index(row, DrivesTableModel::name).data().toString();
        QString last = view->sorted()->index(row, DrivesTableModel::lastScan).data().toString();
        // The condition picks out the three scannable volumes: Debian and the two whose names
        // begin with "usb" in either case. They read "Never", the others a dash.
        EXPECT_EQ(last, name == "Debian" || name.startsWith("usb", Qt::CaseInsensitive) ? "Never" : "\u2014")
            << qPrintable(name);
    }
    // A selected row is not enough for Explore: home is listed here but cannot be scanned, so the
    // button stays disabled.
    view->table()->selectRow(3); // home
    EXPECT_FALSE(view->exploreButton()->isEnabled());
}

TEST_F(DrivesViewTest, CellsOfOneRow) {
    // The running scan is set before the page is made, so the first reading of the Last scan cell
    // already has it.
    model->setLatestScanByVolume({{usbID, [] {
                                       ScanSession session;
                                       session.state = ScanState::running;
                                       return session;
                                   }()}});
    auto view = page();
    int row = 2; // USB Disk 10, by name
    // Asks the model anew on each call, so the same helper also sees the changes of unit style and
    // scans made further down.
    auto cell = [&](int column, int role = Qt::DisplayRole) {
        return view->sorted()->index(row, column).data(role);
    };
    EXPECT_EQ(cell(DrivesTableModel::name).toString(), QStringLiteral("USB Disk 10"));
    EXPECT_EQ(cell(DrivesTableModel::name, DrivesTableModel::mountPathRole).toString(),
              QStringLiteral("/media/ana/USB Disk 10"));
    EXPECT_EQ(cell(DrivesTableModel::name, DrivesTableModel::symbolRole).toString(),
              QStringLiteral("externaldrive"));
    EXPECT_EQ(cell(DrivesTableModel::kind).toString(), QStringLiteral("External"));
    EXPECT_EQ(cell(DrivesTableModel::format).toString(), QStringLiteral("EXFAT"));
    EXPECT_EQ(cell(DrivesTableModel::capacity).toString(), QStringLiteral("64.0 GB"));
    EXPECT_EQ(cell(DrivesTableModel::free).toString(), QStringLiteral("60.0 GB"));
    // Used is capacity less free: 64 GB - 60 GB = 4 GB.
    EXPECT_EQ(cell(DrivesTableModel::free, DrivesTableModel::usedRole).toLongLong(), 4'000'000'000);
    EXPECT_EQ(cell(DrivesTableModel::state).toString(), QStringLiteral("Writable"));
    EXPECT_EQ(cell(DrivesTableModel::state, Qt::ToolTipRole).toString(), QStringLiteral("Writable"));
    EXPECT_EQ(cell(DrivesTableModel::lastScan).toString(), QStringLiteral("Running"));

    // The open page must follow a change of units: 64,000,000,000 / 1,073,741,824 is about 59.6.
    model->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_EQ(cell(DrivesTableModel::capacity).toString(), QStringLiteral("59.6 GiB"));
    // Taking the scan away must bring the cell back to "Never" without a new listing.
    model->setLatestScanByVolume({});
    EXPECT_EQ(cell(DrivesTableModel::lastScan).toString(), QStringLiteral("Never"));
}

TEST_F(DrivesViewTest, UsedReservedAndFreeOfAFileSystemThatReservesBlocks) {
    Volume root = volume({.name = "Root", .path = "/", .total = 270'000'000'000, .free = 73'000'000'000});
    // With a separate in-use figure, total less free no longer equals used: 270 - 73 = 197 GB, of
    // which files take 30 GB.
    root.capacity.inUseBytes = 30'000'000'000;
    Volume stick =
        volume({.name = "Stick", .path = "/media/stick", .total = 64'000'000'000, .free = 60'000'000'000});
    show({root, stick});
    auto view = page();
    auto cell = [&](int row, int column, int role) { return view->sorted()->index(row, column).data(role); };
    // Root first by name; its bar shows what the file system uses, then its reserve.
    EXPECT_EQ(cell(0, DrivesTableModel::free, DrivesTableModel::usedRole).toLongLong(), 30'000'000'000);
    // The reserve is what neither files nor free space account for: 270 - 30 - 73 = 167 GB.
    EXPECT_EQ(cell(0, DrivesTableModel::free, DrivesTableModel::reservedRole).toLongLong(), 167'000'000'000);
    const QString figures =
        QString::fromUtf8("Used 30.0 GB \u00B7 Reserved for the system 167 GB \u00B7 Free 73.0 GB");
    // Both columns give the same sentence as their tooltip, and the Free cell gives it to screen
    // readers too, since the parts of the bar are otherwise only drawn.
    EXPECT_EQ(cell(0, DrivesTableModel::free, Qt::ToolTipRole).toString(), figures);
    EXPECT_EQ(cell(0, DrivesTableModel::capacity, Qt::ToolTipRole).toString(), figures);
    EXPECT_EQ(cell(0, DrivesTableModel::free, Qt::AccessibleTextRole).toString(), figures);
    // A volume read without its in-use figure reserves nothing.
    EXPECT_EQ(cell(1, DrivesTableModel::free, DrivesTableModel::reservedRole).toLongLong(), 0);
    // With nothing reserved, the middle part of the sentence is left out rather than shown as
    // zero, and used falls back to 64 - 60 = 4 GB.
    EXPECT_EQ(cell(1, DrivesTableModel::free, Qt::ToolTipRole).toString(),
              QString::fromUtf8("Used 4.00 GB \u00B7 Free 60.0 GB"));
}

// A network mount whose figures could not be read (its server did not answer) is not
// "0 bytes" of anything: its capacity and free space read "Unknown", the tooltip says
// why, and it sorts below every figure that was read, 0 included.
TEST_F(DrivesViewTest, FiguresThatCouldNotBeReadAreUnknown) {
    Volume share = volume({.name = "Share", .path = "/mnt/share", .total = 0, .free = 0});
    // Share and Empty carry the same zeros; this flag alone tells a figure that was not read from
    // a true zero.
    share.capacity.isKnown = false;
    Volume empty = volume({.name = "Empty", .path = "/media/empty", .total = 0, .free = 0});
    Volume stick =
        volume({.name = "Stick", .path = "/media/stick", .total = 64'000'000'000, .free = 60'000'000'000});
    show({share, empty, stick});
    auto view = page();
    // Rows are found by name because the order is part of what this test changes. A missing name
    // gives an invalid value, whose empty text fails the comparisons.
    auto cell = [&](const QString& name, int column, int role = Qt::DisplayRole) {
        for (int row = 0; row < view->sorted()->rowCount(); ++row)
            if (view->sorted()->index(row, DrivesTableModel::name).data().toString() == name)
                return view->sorted()->index(row, column).data(role);
        return QVariant();
    };
    EXPECT_EQ(cell("Share", DrivesTableModel::capacity).toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(cell("Share", DrivesTableModel::free).toString(), QStringLiteral("Unknown"));
    const QString why = QStringLiteral(
        "This file system did not answer in time, so its capacity and free space are unknown.");
    EXPECT_EQ(cell("Share", DrivesTableModel::free, Qt::ToolTipRole).toString(), why);
    EXPECT_EQ(cell("Share", DrivesTableModel::capacity, Qt::ToolTipRole).toString(), why);
    EXPECT_EQ(cell("Share", DrivesTableModel::free, Qt::AccessibleTextRole).toString(), why);
    // A known zero is formatted like other byte counts and must not turn into "Unknown".
    EXPECT_EQ(cell("Empty", DrivesTableModel::free).toString(),
              QString::fromStdString(ByteFormatting::string(0, ByteUnitStyle::decimal)));

    view->resize(1200, 400);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The first click on a new column sorts ascending. By name, Empty would come before Share, so
    // Share in front shows that unknown ranks below zero and is not merely tied with it.
    clickTitle(*view->table(), DrivesTableModel::capacity);
    EXPECT_EQ(column(*view, DrivesTableModel::name), (std::vector<QString>{"Share", "Empty", "Stick"}));
    clickTitle(*view->table(), DrivesTableModel::free);
    EXPECT_EQ(column(*view, DrivesTableModel::name), (std::vector<QString>{"Share", "Empty", "Stick"}));
}

// Capacity less free would be 100 - 250 = -150 here; used stops at zero, so the bar never gets a
// negative length.
TEST_F(DrivesViewTest, MoreFreeThanTotalDrawsAnEmptyBar) {
    show({volume({.name = "Odd", .path = "/media/odd", .total = 100, .free = 250})});
    auto view = page();
    EXPECT_EQ(view->sorted()->index(0, DrivesTableModel::free).data(DrivesTableModel::usedRole).toLongLong(),
              0);
}

TEST_F(DrivesViewTest, TitlesSortButStateAndLastScanDoNot) {
    auto view = page();
    view->resize(1200, 400);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Names in natural order: letter case aside, "9" before "10".
    EXPECT_EQ(column(*view, DrivesTableModel::name),
              (std::vector<QString>{"Debian", "usb disk 9", "USB Disk 10"}));
    // The page opens sorted by name ascending, so the first click on that title reverses the
    // order.
    clickTitle(*view->table(), DrivesTableModel::name);
    EXPECT_EQ(column(*view, DrivesTableModel::name),
              (std::vector<QString>{"USB Disk 10", "usb disk 9", "Debian"}));
    // Byte counts as numbers: 8 GB, 64 GB, 500 GB.
    clickTitle(*view->table(), DrivesTableModel::capacity);
    // Sorted as text, "500 GB" would come before "64.0 GB" and Debian would be first; this order
    // needs the raw counts.
    EXPECT_EQ(column(*view, DrivesTableModel::name),
              (std::vector<QString>{"usb disk 9", "USB Disk 10", "Debian"}));
    // Moving to another title starts ascending again, and the second click on the same title below
    // reverses it.
    clickTitle(*view->table(), DrivesTableModel::free);
    EXPECT_EQ(column(*view, DrivesTableModel::name),
              (std::vector<QString>{"usb disk 9", "USB Disk 10", "Debian"}));
    clickTitle(*view->table(), DrivesTableModel::free);
    EXPECT_EQ(column(*view, DrivesTableModel::name),
              (std::vector<QString>{"Debian", "USB Disk 10", "usb disk 9"}));

    for (int title : {int(DrivesTableModel::state), int(DrivesTableModel::lastScan)}) {
        clickTitle(*view->table(), title);
        // A click on a title that does not sort must leave the indicator alone as well as the
        // rows; otherwise the arrow would name a column the rows are not ordered by.
        EXPECT_EQ(view->table()->horizontalHeader()->sortIndicatorSection(), DrivesTableModel::free);
        EXPECT_EQ(view->table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        EXPECT_EQ(column(*view, DrivesTableModel::name),
                  (std::vector<QString>{"Debian", "USB Disk 10", "usb disk 9"}));
    }
}

TEST_F(DrivesViewTest, RowsAreTallAndOneAtATime) {
    auto view = page();
    EXPECT_GE(view->table()->verticalHeader()->defaultSectionSize(), DrivesDelegate::minimumRowHeight);
    EXPECT_GE(DrivesDelegate::minimumRowHeight, 38);
    // The page keeps one selected volume for Explore, so the table must not allow several rows,
    // nor single cells.
    EXPECT_EQ(view->table()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view->table()->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(DrivesViewTest, EveryColumnIsOnScreenWhileTheirMinimumsFit) {
    auto view = page();
    // The system volumes add longer texts, such as the format of core22, so the widths are tested
    // against the fuller list.
    view->showSystemVolumes()->setChecked(true);
    QHeaderView* header = view->table()->horizontalHeader();
    // The page area of a window at its default width, at its least width, and wide.
    for (int width : {850, 650, 1350}) {
        SCOPED_TRACE(width);
        view->resize(width, 500);
        view->show();
        // The column widths are worked out when the resize is handled, so the events must run
        // before any section is measured.
        QApplication::processEvents();
        int total = 0;
        for (int column = 0; column < header->count(); ++column) {
            // Name gives way first, down to what its volumes' names need.
            EXPECT_GE(header->sectionSize(column),
                      column == DrivesTableModel::name
                          ? DrivesView::nameLeast
                          : DrivesView::columnWidths[static_cast<size_t>(column)].minimum)
                << column;
            // The sections must add up to exactly the viewport's width: less would leave a blank
            // strip at the right, more would push a column out of sight.
            total += header->sectionSize(column);
        }
        EXPECT_EQ(total, view->table()->viewport()->width());
        EXPECT_EQ(view->table()->horizontalScrollBar()->maximum(), 0);
    }
    // With room to spare, "SQUASHFS, case-sensitive" is whole, and a short state takes no
    // more than it needs.
    QFontMetrics metrics(TableCells::textFont());
    // The loop above ended at 1350, and the two checks that follow rely on the page still having
    // that width.
    int widest = 0;
    for (int row = 0; row < view->sorted()->rowCount(); ++row)
        widest =
            std::max(widest, metrics.horizontalAdvance(
                                 view->sorted()->index(row, DrivesTableModel::format).data().toString()));
    // Padding is taken off both sides, since only the space between is left for the text.
    EXPECT_GE(header->sectionSize(DrivesTableModel::format) - 2 * TableCells::padding, widest);
    EXPECT_LT(header->sectionSize(DrivesTableModel::state),
              DrivesView::columnWidths[DrivesTableModel::state].ideal);
}

TEST_F(DrivesViewTest, NoTextIsCutInANarrowWindowAndTheLastScanTakesOneLineInAWideOne) {
    // The longest texts of each kind: completed scans, an encrypted writable volume, a
    // case-sensitive format.
    ScanSession scan;
    scan.state = ScanState::completed;
    scan.startedAt = Date::fromSecondsSince1970(1'736'089'440);
    // The start time is fixed and both volumes share one scan, so the Last scan text has the same
    // length on each run.
    model->setLatestScanByVolume({{rootID, scan}, {usbID, scan}});
    auto view = page();
    QHeaderView* header = view->table()->horizontalHeader();
    // Returns a gtest result instead of a bool, so a failure names the text that was cut and the
    // width it had.
    auto fits = [&](int column) {
        for (int row = 0; row < view->sorted()->rowCount(); ++row) {
            QModelIndex index = view->sorted()->index(row, column);
            // The needed width comes from the delegate and may be less than the text on one line,
            // because a cell can break its text. That is how Format passes at 650 while being too
            // narrow for its whole text.
            if (header->sectionSize(column) - 2 * TableCells::padding <
                DrivesDelegate::contentWidth(column, index))
                return testing::AssertionFailure()
                       << index.data().toString().toStdString() << " in " << header->sectionSize(column);
        }
        return testing::AssertionSuccess();
    };
    auto lay = [&](int width) {
        view->resize(width, 500);
        view->show();
        QApplication::processEvents();
    };
    // The page area of a window of 900 × 600 and of 1400 × 900.
    for (int width : {650, 1150}) {
        SCOPED_TRACE(width);
        lay(width);
        for (int column = 0; column < header->count(); ++column)
            EXPECT_TRUE(fits(column)) << column;
        EXPECT_EQ(view->table()->horizontalScrollBar()->maximum(), 0) << "every column on screen";
    }
    QFontMetricsF metrics(TableCells::textFont());
    // The loop left the page at 1150, so the narrow layout has to be made again before Format is
    // measured.
    lay(650);
    EXPECT_LT(header->sectionSize(DrivesTableModel::format) - 2 * TableCells::padding,
              metrics.horizontalAdvance(QStringLiteral("EXT4, case-sensitive")))
        << "on two lines";

    // A scan that could not read everything says how much: the longest text there is.
    // It is never cut; in a wide window it is one line.
    scan.gapCount = 12'345;
    // Setting the scans again on the open page must widen the column: the text grows by ", 12,345
    // unreadable" and the widths have to follow.
    model->setLatestScanByVolume({{rootID, scan}, {usbID, scan}});
    for (int width : {650, 1150}) {
        SCOPED_TRACE(width);
        lay(width);
        for (int column = 0; column < header->count(); ++column)
            EXPECT_TRUE(fits(column)) << column;
    }
    // Row 0 is Debian, mounted at "/", which is one of the two volumes given a scan.
    QString lastScan = view->sorted()->index(0, DrivesTableModel::lastScan).data().toString();
    ASSERT_TRUE(lastScan.endsWith(QStringLiteral(", 12,345 unreadable"))) << lastScan.toStdString();
    // The page is still 1150 wide from the last pass. The full one-line length is compared here,
    // which is stricter than the delegate's needed width used in the loop.
    EXPECT_GE(header->sectionSize(DrivesTableModel::lastScan) - 2 * TableCells::padding,
              metrics.horizontalAdvance(lastScan));
    EXPECT_EQ(view->table()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(DrivesViewTest, TheSelectionOutlivesANewListing) {
    auto view = page();
    EXPECT_FALSE(view->exploreButton()->isEnabled());
    // The selection is held as a volume id rather than a row number, which is what lets it survive
    // the new listing below.
    selectRow(*view, "USB Disk 10");
    EXPECT_EQ(view->selection(), usbID);
    EXPECT_TRUE(view->exploreButton()->isEnabled());

    // A new listing: the same volume with fresh figures, and another one before it.
    std::vector<Volume> all = test::machineVolumes();
    // Index 5 is USB Disk 10. It has to be changed before the insertion, which moves it to index
    // 6.
    all[5].capacity.freeBytes = 1;
    // Archive sorts before Debian, so the selected volume moves from row 2 to row 3. A selection
    // kept by row would end up on "usb disk 9".
    all.insert(all.begin() + 1, volume({.name = "Archive", .path = "/media/ana/Archive"}));
    show(all);
    ASSERT_NE(view->selectedVolume(), nullptr);
    // The volume handed out is the record of the new listing, not a copy made when the row was
    // picked.
    EXPECT_EQ(view->selectedVolume()->capacity.freeBytes, 1);
    // The table's own highlight is checked apart from the page's selection, as the two could drift
    // when the rows are replaced.
    QModelIndexList picked = view->table()->selectionModel()->selectedRows();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.front().data().toString(), QStringLiteral("USB Disk 10"));

    // Gone from the list: nothing is selected, and nothing can be explored.
    show({all[0]});
    EXPECT_EQ(view->selectedVolume(), nullptr);
    EXPECT_FALSE(view->exploreButton()->isEnabled());
}

TEST_F(DrivesViewTest, ExploreSelectsTheModelsFreshRecordOnTheExplorer) {
    auto view = page();
    selectRow(*view, "USB Disk 10");
    // The model's record changes without the rows hearing of it.
    std::vector<Volume> offered = model->volumes();
    auto usb = std::find_if(offered.begin(), offered.end(), [](const Volume& v) { return v.id == usbID; });
    ASSERT_NE(usb, offered.end());
    usb->capacity.freeBytes = 42;
    Volume fresher = *usb;
    {
        // With the model's signals blocked, the page's rows keep the old figures. The inner scope
        // ends the blocking before the click, so that Explore's own changes are announced as
        // usual.
        QSignalBlocker quiet(model.get());
        model->setVolumes(offered);
    }
    QTest::mouseClick(view->exploreButton(), Qt::LeftButton);
    EXPECT_EQ(model->page(), Page::explorer);
    ASSERT_TRUE(model->selection());
    ASSERT_TRUE(model->selection()->isVolume());
    // The whole record is compared: had the page passed on its row's copy, free would be 60 GB
    // instead of 42 bytes.
    EXPECT_EQ(*model->selection()->volumeValue(), fresher);
}

TEST_F(DrivesViewTest, DoubleClickAndReturnExplore) {
    auto view = page();
    view->resize(1200, 400);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QTableView& table = *view->table();
    QRect usb = table.visualRect(view->sorted()->index(2, 0));
    // The view takes a double click only on the row the first click pressed.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, usb.center());
    // The single click sent just before selects the row but does not explore; the double click
    // does.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, usb.center());
    EXPECT_EQ(model->page(), Page::explorer);
    ASSERT_TRUE(model->selection());
    EXPECT_EQ(model->selection()->volumeValue()->id, usbID);

    // Going back to Drives first gives the Return key something to prove, since the page is
    // already Explorer after the double click.
    model->setPage(Page::drives);
    table.setFocus();
    // Another row is made current, so the selection left from the double click cannot satisfy the
    // last check.
    table.setCurrentIndex(view->sorted()->index(0, 0));
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_EQ(model->page(), Page::explorer);
    EXPECT_EQ(model->selection()->volumeValue()->id, rootID);
}

TEST_F(DrivesViewTest, TheRowMenu) {
    auto view = page();
    // The menu is built from the ids passed in, and no row is selected, so its actions do not
    // depend on the page's selection.
    auto menu = view->rowMenu({usbID});
    EXPECT_EQ(actions(*menu), (QStringList{"Explore", "Show in File Manager", "Copy Mount Point"}));

    action(*menu, "Copy Mount Point")->trigger();
    EXPECT_EQ(services->clipboard, std::vector<QString>{QStringLiteral("/media/ana/USB Disk 10")});
    action(*menu, "Show in File Manager")->trigger();
    ASSERT_EQ(services->reveals.size(), 1u);
    // The file manager gets a URL with its spaces encoded as %20, while the clipboard above gets
    // the plain path.
    EXPECT_EQ(services->reveals[0], QList<QUrl>{QUrl(QStringLiteral("file:///media/ana/USB%20Disk%2010"))});
    action(*menu, "Explore")->trigger();
    EXPECT_EQ(model->selection()->volumeValue()->id, usbID);

    // Below the last row: nothing to act on.
    EXPECT_TRUE(view->rowMenu({})->actions().isEmpty());
    // A volume no longer listed, and one of several: the first listed in model order.
    EXPECT_TRUE(view->rowMenu({homeID})->actions().isEmpty());
    // The ids are passed with the USB disk first, yet "/" is copied: the order of the listing
    // decides, not that of the argument. The temporary menu lives to the end of the statement,
    // long enough for the action to run.
    view->rowMenu({usbID, rootID}).get()->actions()[2]->trigger();
    EXPECT_EQ(services->clipboard.back(), QStringLiteral("/"));
}

TEST_F(DrivesViewTest, NothingIsExploredDuringAScanButTheRestWorks) {
    auto view = page();
    selectRow(*view, "USB Disk 10");
    ASSERT_TRUE(view->exploreButton()->isEnabled());
    // Cancelling counts as busy too: a scan being stopped has not ended yet, so Explore stays off
    // until the model is idle.
    for (auto activity : {AppModel::Activity::scanning, AppModel::Activity::cancelling}) {
        model->setActivity(activity);
        // Puts the page back to Drives so that the check after the activation can tell whether
        // anything navigated away.
        model->setPage(Page::drives);
        EXPECT_FALSE(view->exploreButton()->isEnabled());
        auto menu = view->rowMenu({usbID});
        EXPECT_EQ(actions(*menu),
                  (QStringList{"Explore (disabled)", "Show in File Manager", "Copy Mount Point"}));
        // Calls the activation directly, past the disabled button and menu entry, so the refusal
        // has to come from the activation itself.
        view->activateRows({usbID});
        EXPECT_EQ(model->page(), Page::drives);
        action(*menu, "Show in File Manager")->trigger();
        action(*menu, "Copy Mount Point")->trigger();
        EXPECT_TRUE(view->refreshButton()->isEnabled());
    }
    // One reveal and one copy in each of the two rounds.
    EXPECT_EQ(services->reveals.size(), 2u);
    EXPECT_EQ(services->clipboard.size(), 2u);
    model->setActivity(AppModel::Activity::idle);
    // Explore comes back by the change of activity alone, because the row was selected all along.
    EXPECT_TRUE(view->exploreButton()->isEnabled());
}

TEST_F(DrivesViewTest, EachShowingListsTheVolumesAgain) {
    auto view = page();
    // The gate counts the listings made so far. Later checks compare with this starting count, so
    // listings made during set-up do not matter.
    int listings = fixture.volumes->gate.arrived();
    std::vector<Volume> all = test::machineVolumes();
    all.push_back(volume({.name = "Camera", .path = "/media/ana/Camera"}));
    // This changes only what the next listing will return; the page goes on showing three volumes
    // until it is shown.
    fixture.volumes->set(all);

    view->show();
    // The listing arrives asynchronously, so the test waits for the fourth row: the three
    // scannable volumes and Camera.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->sorted()->rowCount() == 4; }));
    EXPECT_EQ(fixture.volumes->gate.arrived(), listings + 1);
    EXPECT_EQ(view->windowSubtitle(), QStringLiteral("4 mounted"));
    view->hide();
    // Being shown a second time must list again even though the volumes have not changed, so the
    // count is watched here instead of the rows.
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.volumes->gate.arrived() == listings + 2; }));
}

/// An index whose latest stored scan of every drive is `done`, for the page's model.
ScanSession storeOneScanOfEveryDrive(AppModel& model) {
    auto index = std::make_shared<test::FakeStorageIndex>();
    ScanSession done = test::storedScan(7, ScanState::completed);
    done.startedAt = Date::fromSecondsSince1970(1'736'089'440);
    // The fake gives this one answer whichever drive is asked about, so a test can expect the same
    // date in each scannable row.
    index->latestScanCall.answer = std::optional<ScanSession>(done);
    model.setIndex(index);
    return done;
}

TEST_F(DrivesViewTest, RefreshListsTheVolumesAndReadsTheirLatestScans) {
    // The index is set before the page is made, and the returned scan supplies the date the rows
    // are compared with.
    ScanSession done = storeOneScanOfEveryDrive(*model);
    auto view = page();
    int listings = fixture.volumes->gate.arrived();

    QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
    // Three entries, one for each scannable volume; the three system volumes get none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->latestScanByVolume().size() == 3; }));
    // The listing runs on the pool beside the scans' query and may come in after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.volumes->gate.arrived() == listings + 1; }));
    for (int row = 0; row < view->sorted()->rowCount(); ++row)
        EXPECT_EQ(view->sorted()->index(row, DrivesTableModel::lastScan).data().toString(),
                  DriveRows::startDate(done.startedAt));
}

TEST_F(DrivesViewTest, RefreshReadsTheStoredScanOfADriveMountedSinceTheLastListing) {
    ScanSession done = storeOneScanOfEveryDrive(*model);
    auto view = page();
    std::vector<Volume> all = test::machineVolumes();
    Volume camera = volume({.name = "Camera", .path = "/media/ana/Camera"});
    all.push_back(camera);
    fixture.volumes->set(all);
    // The new listing is slow to come, as the mount table of a busy machine is.
    fixture.volumes->gate.close();
    // The closed gate still counts a listing that arrives at it, so the wait below can tell that
    // the refresh has begun while its result is held back.
    int listings = fixture.volumes->gate.arrived();

    QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.volumes->gate.arrived() == listings + 1; }));
    // Opened only once the listing is waiting, so there is a stretch in which the refresh runs
    // without knowing Camera.
    fixture.volumes->gate.open();
    // If scans were read just for the volumes known at the click, Camera would never get an entry
    // and this wait would run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->latestScanByVolume().contains(camera.id); }));
    // The older drives must have their dates as well, and the name is printed so that a failure
    // tells which drive was missed.
    for (int row = 0; row < view->sorted()->rowCount(); ++row)
        EXPECT_EQ(view->sorted()->index(row, DrivesTableModel::lastScan).data().toString(),
                  DriveRows::startDate(done.startedAt))
            << view->sorted()->index(row, DrivesTableModel::name).data().toString().toStdString();
}

TEST_F(DrivesViewTest, TheFooterAndTheBar) {
    auto view = page();
    EXPECT_EQ(view->showSystemVolumes()->text(), QStringLiteral("Show system volumes"));
    EXPECT_EQ(view->noteText()->text(),
              QStringLiteral("Subvolumes of one btrfs file system share its capacity and free space."));
    EXPECT_EQ(view->refreshButton()->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(view->refreshButton()->toolTip(), QStringLiteral("Read the mount table again"));
    EXPECT_EQ(view->refreshButton()->symbol(), "arrow.triangle.2.circlepath");
    EXPECT_EQ(view->exploreButton()->text(), QStringLiteral("Explore"));
    EXPECT_EQ(view->exploreButton()->toolTip(), QStringLiteral("Open the selected volume in Explore"));
    EXPECT_EQ(view->exploreButton()->symbol(), "magnifyingglass");
    // The macOS wording is read from the text constants directly, since the page on this platform
    // shows the btrfs note instead.
    EXPECT_EQ(DrivesView::footerNote.darwinText,
              "APFS volumes in the same container share its capacity and free space.");
    EXPECT_EQ(DrivesView::revealTitle.darwinText, "Show in Finder");
}

} // namespace
} // namespace brevanto
