// The Monitor page offscreen over fake sources: it keeps the loop running while on
// screen, shows the last outcome in a banner until it is dismissed, asks before a stop
// and drops the request whichever way the dialog closes, sorts and filters the process
// table through the model, and says what stands in place of an empty port list.

#include "Design/Banner.h"
#include "Design/PlainButton.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Monitor/MetricGrid.h"
#include "Monitor/MetricTile.h"
#include "PageFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

namespace brevanto {
namespace {

// Fills the fake sources with a small, known set of processes before a page exists. The tests then
// drive the real page, model and table together, and move time on by ticks instead of waiting.
class MonitorPage : public test::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        SystemReading::Memory memory;
        memory.physicalBytes = 16'000'000'000;
        memory.usedBytes = 4'000'000'000;
        monitors.system->memoryFigures = memory;
        monitors.add(812, {.name = "node", .resident = 50'000'000, .executable = "/usr/bin/node"});
        monitors.add(813, {.name = "vim", .resident = 9'000'000, .executable = "/usr/bin/vim"});
        // The largest process by memory belongs to another user and is hidden at first. The first
        // row under the default order is therefore node, with 50 MB against vim's 9 MB.
        monitors.add(900, {.name = "postgres", .own = false, .resident = 80'000'000});
        // The app's name differs from the process's, so the tests can tell which one a text uses:
        // the stop dialog says "Node Editor", the rows and messages say "node".
        monitors.applications->running[812] = {.name = QStringLiteral("Node Editor"),
                                               .bundleIdentifier = QStringLiteral("node-editor"),
                                               .isRegular = true,
                                               .icon = {}};
    }

    // Returns a page that is on screen and has had one sample. The checks are EXPECT and not
    // ASSERT because a fatal GoogleTest assertion needs a function returning void; after a failure
    // here the page is still returned, so tests that depend on it closely ask HasFailure() next.
    std::unique_ptr<MonitorView> shownPage(QSize size = {1100, 900}) {
        auto view = page(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(monitors.ticks(1));
        return view;
    }
    /// Eighty processes of the user's: the process table scrolls at 900 × 600.
    void addWorkers() {
        // Has to be called before shownPage(), whose tick is what brings the processes into the
        // table.
        for (int pid = 2'000; pid < 2'080; ++pid)
            monitors.add(pid, {.name = "worker" + std::to_string(pid), .executable = "/usr/bin/worker"});
    }
};

TEST_F(MonitorPage, OnScreenItKeepsTheLoopRunning) {
    auto view = page();
    // Building the page is not enough to start sampling; only showing it attaches an observer, and
    // hiding it detaches that observer again. The count must return to 0, or the loop would go on
    // running for a page nobody sees.
    EXPECT_FALSE(monitor().isSampling());
    view->show();
    EXPECT_TRUE(monitor().isSampling());
    EXPECT_EQ(monitor().observers(), 1);
    view->hide();
    EXPECT_EQ(monitor().observers(), 0);
    EXPECT_FALSE(monitor().isSampling());
    view->show();
    EXPECT_EQ(monitor().observers(), 1);
    // The page is destroyed while still visible, without a hide() from the test. The observer has
    // to be released on this path too.
    view.reset();
    EXPECT_EQ(monitor().observers(), 0) << "a page deleted on screen lets go too";
}

TEST_F(MonitorPage, TheBannerShowsTheOutcomeUntilDismissedAndPushesTheColumnDown) {
    auto view = shownPage();
    QCoreApplication::processEvents();
    // Taken once the events are handled, so that the layout has settled. Both later positions are
    // compared with it.
    int top = view->scrollArea()->geometry().top();
    EXPECT_EQ(view->banner(), nullptr);

    monitor().setMessage(QStringLiteral("Asked node to stop (SIGTERM)."));
    ASSERT_NE(view->banner(), nullptr);
    EXPECT_EQ(view->banner()->kind(), Banner::Kind::info);
    EXPECT_EQ(view->banner()->textView()->text(), QStringLiteral("Asked node to stop (SIGTERM)."));
    ASSERT_NE(view->banner()->actionButton(), nullptr);
    EXPECT_EQ(view->banner()->actionButton()->text(), QStringLiteral("Dismiss"));
    // A view placed in a window on screen is shown once the event loop runs.
    QCoreApplication::processEvents();
    // Activating the layout applies the new geometry now instead of at some later event, so that
    // the positions read below are the final ones.
    view->layout()->activate();
    EXPECT_GT(view->banner()->height(), 20);
    // The column moves down by exactly the banner's height and the gap of 8. Dismissing the banner
    // must give back both, so that top is reached again.
    EXPECT_EQ(view->scrollArea()->geometry().top(), top + 8 + view->banner()->height());

    // The spy is set up after the message was put in, so the one signal it counts comes from the
    // button: dismissing clears the message in the model, and the banner goes because the model
    // says so.
    QSignalSpy messages(&monitor(), &MonitorModel::messageChanged);
    view->banner()->actionButton()->click();
    EXPECT_FALSE(monitor().message());
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(view->banner(), nullptr);
    QCoreApplication::processEvents();
    view->layout()->activate();
    EXPECT_EQ(view->scrollArea()->geometry().top(), top);
}

TEST_F(MonitorPage, TheStopDialogAsksAndItsStopButtonCarriesOutThatRequest) {
    auto view = shownPage();
    QTableView& table = *view->processList()->table();
    // Pressing the button in the row only raises a request in the model; the dialog is the page's
    // answer to it. Nothing is stopped until the dialog is confirmed.
    ASSERT_TRUE(clickStop(table, 812));
    ASSERT_TRUE(monitor().stopRequest());
    ASSERT_NE(view->stopDialog(), nullptr);
    EXPECT_EQ(view->stopDialog()->text(), QStringLiteral("Stop \u201CNode Editor\u201D (PID 812)?"));
    EXPECT_EQ(view->stopDialog()->informativeText(), MonitorView::stopMessage(*monitor().stopRequest()));
    ASSERT_NE(confirmButton(*view), nullptr);
    EXPECT_EQ(confirmButton(*view)->text(), QStringLiteral("Stop"));

    confirmButton(*view)->click();
    // The request is gone as soon as the button is clicked, while the dialog may need the event
    // loop to go away. The wait ends early once it has, with ten seconds as the limit.
    EXPECT_FALSE(monitor().stopRequest());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->stopDialog() == nullptr; }, 10'000));
    // For a running app, the stop goes through a quit request, with exactly one entry for 812.
    // That lets the app ask about unsaved work, as the message below says.
    EXPECT_EQ(monitors.applications->quitRequests, std::vector<std::int32_t>{812})
        << "asked to quit, no signal";
    EXPECT_EQ(monitor().message(),
              QStringLiteral("Asked node to quit. It may ask about unsaved work first."));
    ASSERT_NE(view->banner(), nullptr);
    // The process is still there, so its row shows the waiting state instead of offering the same
    // stop again.
    EXPECT_EQ(stopLook(table, 812).text, QStringLiteral("Stopping\u2026"));
}

TEST_F(MonitorPage, CancellingTheDialogDropsTheRequestAndStopsNothing) {
    auto view = shownPage();
    QTableView& table = *view->processList()->table();
    // The first pass uses the Cancel button, the second the Escape key. Both run on the same page,
    // so the second also shows that a cancelled dialog leaves nothing behind that would keep a new
    // one from opening.
    for (bool byEscape : {false, true}) {
        ASSERT_TRUE(clickStop(table, 813));
        ASSERT_NE(view->stopDialog(), nullptr);
        EXPECT_EQ(view->stopDialog()->text(), QStringLiteral("Stop \u201Cvim\u201D (PID 813)?"));
        if (byEscape)
            QTest::keyClick(view->stopDialog(), Qt::Key_Escape);
        else
            view->stopDialog()->button(QMessageBox::Cancel)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->stopDialog() == nullptr; }, 10'000));
        EXPECT_FALSE(monitor().stopRequest());
        // Checks each trace a stop would leave: a pending stop, a message and a changed button. An
        // abandoned request must leave none of them.
        EXPECT_TRUE(monitor().pendingStops().empty());
        EXPECT_FALSE(monitor().message());
        EXPECT_EQ(stopLook(table, 813).text, QStringLiteral("Stop\u2026"));
    }
}

TEST_F(MonitorPage, ARequestRaisedOffScreenIsAskedWhenThePageComesBack) {
    auto view = shownPage();
    view->hide();
    // The request is put straight into the model while the page is hidden. It is kept there
    // without a dialog, and show() has to look for it, since no new change arrives at that point.
    monitor().requestStop(*monitor().process(813), false);
    EXPECT_EQ(view->stopDialog(), nullptr);
    view->show();
    ASSERT_NE(view->stopDialog(), nullptr);
    // The request is withdrawn in the model, not through the dialog. An open dialog without a
    // request would ask about something that confirming could no longer carry out.
    monitor().setStopRequest(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->stopDialog() == nullptr; }, 10'000))
        << "the dialog follows the request";
}

TEST_F(MonitorPage, TheStopCellsOfferWhatTheModelAllows) {
    // Added without an executable, so the model cannot tell what program it is and locks its row.
    monitors.add(814, {.name = "helper"});
    auto view = shownPage();
    QTableView& table = *view->processList()->table();
    EXPECT_EQ(stopCell(table, 900), QModelIndex()) << "another user's process is not listed";
    EXPECT_EQ(stopCell(table, 812).data(StopRows::identifierRole), QStringLiteral("monitor.stop.812"));
    // A locked cell has no button and so no identifier. Its reason is given as the accessible
    // text, so that it does not depend on seeing the lock or its tooltip.
    EXPECT_EQ(stopCell(table, 814).data(StopRows::identifierRole), QVariant());
    EXPECT_EQ(stopCell(table, 814).data(Qt::AccessibleTextRole),
              QStringLiteral("Its program could not be identified, so it is not stopped."));
    EXPECT_FALSE(clickStop(table, 814)) << "a lock, no button";

    // Choosing the second entry lists all users' processes, which brings in row 900, locked. The
    // way back is made through the model, and the picker has to follow: the setting has one value,
    // reachable from both ends.
    view->processList()->showPicker()->setCurrentIndex(1);
    EXPECT_TRUE(monitor().showAllUsers());
    EXPECT_EQ(stopLook(table, 900).tooltip, QStringLiteral("It belongs to another user or to the system."));
    monitor().setShowAllUsers(false);
    EXPECT_EQ(view->processList()->showPicker()->currentText(), QStringLiteral("My Processes"));
}

TEST_F(MonitorPage, ColumnTitlesSortThroughTheModel) {
    auto view = shownPage();
    QTableView& table = *view->processList()->table();
    QHeaderView& header = *table.horizontalHeader();
    using Key = MonitorModel::SortKey;
    // Before any click the header already shows the model's default order, largest memory first.
    EXPECT_EQ(header.sortIndicatorSection(), ProcessTableModel::memory);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(table.model()->index(0, ProcessTableModel::name).data().toString(), QStringLiteral("node"));

    // Clicks the middle of a column's title with a real mouse event. The section's position is
    // relative to the viewport, so it stays right if the header is scrolled sideways.
    auto click = [&](int column) {
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                                 header.height() / 2));
    };
    // The first click on a new column sorts upward, the second turns the order around. With two
    // rows, node and vim, the first row alone tells which way it went.
    click(ProcessTableModel::name);
    ASSERT_FALSE(monitor().sortOrder().empty());
    EXPECT_EQ(monitor().sortOrder().front(), (MonitorModel::SortComparator{Key::name, true}));
    EXPECT_EQ(header.sortIndicatorSection(), ProcessTableModel::name);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(table.model()->index(0, ProcessTableModel::name).data().toString(), QStringLiteral("node"));
    click(ProcessTableModel::name);
    EXPECT_EQ(monitor().sortOrder().front(), (MonitorModel::SortComparator{Key::name, false}));
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(table.model()->index(0, ProcessTableModel::name).data().toString(), QStringLiteral("vim"));

    // Neither the order nor the arrow may react to the stop column. Otherwise the arrow would
    // point at a column that the rows are not sorted by.
    auto order = monitor().sortOrder();
    click(ProcessTableModel::stop);
    EXPECT_EQ(monitor().sortOrder(), order) << "the stop column does not sort";
    EXPECT_EQ(header.sortIndicatorSection(), ProcessTableModel::name);

    // The spaces around the number check that the search is trimmed. The text matches by PID here,
    // as no name contains 813.
    monitor().setSearch(QStringLiteral(" 813 "));
    ASSERT_EQ(table.model()->rowCount(), 1);
    EXPECT_EQ(table.model()->index(0, ProcessTableModel::pid).data().toString(), QStringLiteral("813"));
}

TEST_F(MonitorPage, FiguresFollowTheUnitStyleAtOnce) {
    auto view = shownPage();
    QTableView& table = *view->processList()->table();
    // Reads the cell anew on each call, so that it can be compared before and after the change of
    // units.
    auto memoryCell = [&] { return table.model()->index(0, ProcessTableModel::memory).data().toString(); };
    auto bytes = [](std::int64_t count, ByteUnitStyle style) {
        return QString::fromStdString(ByteFormatting::string(count, style));
    };
    EXPECT_EQ(memoryCell(), bytes(50'000'000, ByteUnitStyle::decimal));
    QString headline = view->grid()->headline(1)->text();
    // No tick follows, so the new texts have to come from the last sample. The table and the tiles
    // must both listen to the style itself and not wait for the next reading.
    model->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_EQ(memoryCell(), bytes(50'000'000, ByteUnitStyle::binary));
    EXPECT_EQ(view->grid()->headline(1)->text(), bytes(4'000'000'000, ByteUnitStyle::binary) +
                                                     QStringLiteral(" of ") +
                                                     bytes(16'000'000'000, ByteUnitStyle::binary));
    // Makes sure that the two styles do give different texts for these figures; if they did not,
    // the check above would pass with a stale headline.
    EXPECT_NE(view->grid()->headline(1)->text(), headline);
}

TEST_F(MonitorPage, ThePortListSaysWhatStandsInPlaceOfAnEmptyTable) {
    auto view = page();
    PortList& ports = *view->portList();
    // Two states of an empty list must be told apart: not measured yet, and measured with nothing
    // found. This page has not been shown, so the first applies.
    EXPECT_EQ(ports.empty()->text(), QStringLiteral("Measuring\u2026")) << "before the page first attached";
    view->show();
    ASSERT_TRUE(monitors.ticks(1));
    EXPECT_TRUE(ports.table()->isHidden());
    EXPECT_EQ(ports.empty()->text(), QStringLiteral("None of your programs is listening for connections."));

    // One process listens on the same port twice, over IPv4 and IPv6. Each socket keeps a row of
    // its own, with the same port, program and stop identifier; only the address differs.
    monitors.processes->sockets[812] = {41, 42};
    monitors.processes->listening = {{.inode = 41, .port = 8080, .address = "127.0.0.1", .isIPv6 = false},
                                     {.inode = 42, .port = 8080, .address = "::1", .isIPv6 = true}};
    // Lets two more ticks pass before the rows are read, so the test does not ask that a newly
    // opened port be found on the very next one. The same is done below when the ports have gone.
    ASSERT_TRUE(monitors.nextTick());
    ASSERT_TRUE(monitors.nextTick());
    EXPECT_FALSE(ports.table()->isHidden());
    EXPECT_TRUE(ports.empty()->isHidden());
    QAbstractItemModel& rows = *ports.table()->model();
    ASSERT_EQ(rows.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(rows.index(row, PortTableModel::port).data().toString(), QStringLiteral("8080"));
        EXPECT_EQ(rows.index(row, PortTableModel::program).data().toString(),
                  QStringLiteral("node (PID 812)"));
        EXPECT_EQ(rows.index(row, PortTableModel::stop).data(StopRows::identifierRole),
                  QStringLiteral("monitor.stop.812"));
    }
    EXPECT_EQ(rows.index(0, PortTableModel::address).data().toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(rows.index(1, PortTableModel::address).data().toString(), QStringLiteral("::1"));

    // Both lists raise the same request in the model, so the page's one dialog serves the port
    // list as well. It is cancelled next, so that no request is open when the page is hidden.
    ASSERT_TRUE(clickStop(*ports.table(), 812)) << "the port list's own stop button";
    EXPECT_EQ(monitor().stopRequest()->row.identity.pid, 812);
    view->stopDialog()->button(QMessageBox::Cancel)->click();

    // The ports close while the page is off screen. After it returns, the list must take up the
    // new state and not keep the rows from before.
    view->hide();
    monitors.processes->listening.clear();
    view->show();
    ASSERT_TRUE(monitors.nextTick());
    ASSERT_TRUE(monitors.nextTick());
    EXPECT_EQ(ports.empty()->text(), QStringLiteral("None of your programs is listening for connections."));
}

TEST_F(MonitorPage, TheWheelOverATableScrollsItThenThePageOnceItIsAtItsEnd) {
    addWorkers();
    auto view = shownPage({900, 600});
    ASSERT_FALSE(HasFailure());
    QCoreApplication::processEvents();
    QScrollBar& pageBar = *view->scrollArea()->verticalScrollBar();
    QTableView& table = *view->processList()->table();
    QScrollBar& tableBar = *table.verticalScrollBar();
    ASSERT_GT(pageBar.maximum(), 0) << "the page scrolls at this size";
    ASSERT_GT(tableBar.maximum(), 0) << "so does the table";

    // Vertical wheel turns over the middle of the table's rows, as the desktop sends them:
    // a mouse's notches, and a touchpad's gesture in phases.
    auto turn = [&](int notches, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        QPoint at = table.viewport()->rect().center();
        QWheelEvent wheel(at, table.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(table.viewport(), &wheel);
    };
    turn(1);
    EXPECT_GT(tableBar.value(), 0) << "the table scrolls first";
    EXPECT_EQ(pageBar.value(), 0);

    // Puts the table at its end, so the next turn has nothing left to move there and must be
    // passed on to the page.
    tableBar.setValue(tableBar.maximum());
    turn(1);
    EXPECT_EQ(tableBar.value(), tableBar.maximum());
    EXPECT_GT(pageBar.value(), 0) << "at its end the page scrolls on, toward the ports list";
    int scrolled = pageBar.value();
    // The gesture's phases come in the order that a touchpad sends them. The closing event carries
    // no distance, as it only marks the end of the gesture.
    turn(1, Qt::ScrollBegin);
    turn(1, Qt::ScrollUpdate);
    turn(1, Qt::ScrollUpdate);
    EXPECT_GT(pageBar.value(), scrolled) << "a touchpad's gesture too";
    turn(0, Qt::ScrollEnd);

    // Upward at the table's top, the page comes back.
    tableBar.setValue(0);
    scrolled = pageBar.value();
    turn(-1);
    EXPECT_LT(pageBar.value(), scrolled);
    EXPECT_EQ(tableBar.value(), 0);
    // The ports list below the table can be reached by the wheel alone.
    for (int i = 0; i < 40 && pageBar.value() < pageBar.maximum(); ++i) {
        tableBar.setValue(tableBar.maximum());
        turn(3);
    }
    EXPECT_EQ(pageBar.value(), pageBar.maximum());
}

TEST_F(MonitorPage, AFastBurstOfWheelTurnsScrollsThePageOnlyOnceTheTableIsAtItsEnd) {
    addWorkers();
    // Another user's processes, hidden at first. Switching them on and off changes the number of
    // rows, and with it the table's length, in the middle of a burst.
    for (int pid = 4'000; pid < 4'020; ++pid)
        monitors.add(pid, {.name = "daemon" + std::to_string(pid), .own = false});
    auto view = shownPage({900, 600});
    ASSERT_FALSE(HasFailure());
    QCoreApplication::processEvents();
    QScrollBar& pageBar = *view->scrollArea()->verticalScrollBar();
    QTableView& table = *view->processList()->table();
    QScrollBar& tableBar = *table.verticalScrollBar();
    ASSERT_GT(pageBar.maximum(), 0);
    ASSERT_GT(tableBar.maximum(), 0);
    // Whether the table shows its last row whole, by the rows it holds rather than by its
    // scroll bar's range (which the table sets only when it lays the rows out, and which
    // a question to the table itself would have it do first).
    auto tableAtEnd = [&] {
        return tableBar.value() + table.viewport()->height() >= table.verticalHeader()->length();
    };

    struct Burst {
        const char* name;
        QPoint angle; // per event
        QPoint pixels;
        Qt::ScrollPhase phase;
        /// The rows are made anew (other users' processes shown, then not) every this many
        /// turns, between two turns of the burst: before the table has laid them out.
        int refreshEvery;
    };
    // The angle is in units of 120 to a notch: -480 is four notches in one event, -30 a quarter of
    // one. A quarter must add up over several events rather than be lost, and a large step must
    // not spill over into the page. The last two cases repeat this with rows changing underneath.
    const Burst bursts[] = {
        {"a mouse spun fast: several notches to an event", {0, -4 * 120}, {}, Qt::NoScrollPhase, 0},
        {"a high-resolution wheel: a fraction of a notch to an event", {0, -30}, {}, Qt::NoScrollPhase, 0},
        {"a touchpad's gesture", {0, -40}, {0, -18}, Qt::ScrollUpdate, 0},
        {"fast notches while the table refreshes", {0, -2 * 120}, {}, Qt::NoScrollPhase, 2},
        {"fractions while the table refreshes", {0, -30}, {}, Qt::NoScrollPhase, 3},
    };
    for (const Burst& burst : bursts) {
        SCOPED_TRACE(burst.name);
        // A burst with refreshes can end with other users' processes still shown. Each burst has
        // to start from the same rows and with both bars at the top.
        monitor().setShowAllUsers(false);
        QCoreApplication::processEvents();
        tableBar.setValue(0);
        pageBar.setValue(0);
        QCoreApplication::processEvents();
        bool pageMoved = false;
        // Ends at the first turn that moves the page; the cap keeps a wheel that gets nowhere from
        // running on. No events are processed inside the loop, so a refresh is not laid out before
        // the next turn arrives.
        for (int turn = 0; turn < 2'000 && !pageMoved; ++turn) {
            if (burst.refreshEvery && turn % burst.refreshEvery == 0)
                monitor().setShowAllUsers(!monitor().showAllUsers());
            // Taken after the refresh and before the wheel event. The turn that brings the table
            // to its end may not move the page as well; only a turn that finds it there already
            // may.
            const bool atEndBefore = tableAtEnd();
            const int pageBefore = pageBar.value();
            QPoint at = table.viewport()->rect().center();
            QWheelEvent wheel(at, table.viewport()->mapToGlobal(at), burst.pixels, burst.angle, Qt::NoButton,
                              Qt::NoModifier, burst.phase, false);
            QApplication::sendEvent(table.viewport(), &wheel);
            if (pageBar.value() != pageBefore) {
                pageMoved = true;
                EXPECT_TRUE(atEndBefore) << "the page moved at turn " << turn << " with the table at "
                                         << tableBar.value() << " of " << tableBar.maximum();
            }
        }
        // Without this, a burst in which the page did not move at all would pass, as the check
        // inside the loop would not have run.
        EXPECT_TRUE(pageMoved) << "the wheel reaches the page once the table is at its end";
        EXPECT_TRUE(tableAtEnd());
    }
}

TEST_F(MonitorPage, TheTilesFlowInAsFewEvenRowsAsFitAt210Each) {
    struct Case {
        int width;
        int columns;
    };
    // A row of n tiles needs n × 210 and n - 1 gaps of 12: 432 for two, 654 for three, 876 for
    // four, 1,764 for eight. Each limit is tried one pixel below and at it. Five to seven columns
    // would still need two rows, as four do, so 1,500 stays at four. Below 210 one column is left.
    const Case cases[] = {{200, 1}, {210, 1},  {431, 1},  {432, 2},  {653, 2},  {654, 3}, {875, 3},
                          {876, 4}, {1100, 4}, {1500, 4}, {1763, 4}, {1764, 8}, {3000, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(MetricGrid::columns(c.width), c.columns) << c.width;

    monitors.make();
    MetricGrid grid(*model, monitor());
    grid.show();
    monitor().attach();
    ASSERT_TRUE(monitors.ticks(1));
    for (int width : {500, 700, 900, 1300}) {
        // The height depends on the width, so the grid is asked for it first and given just that.
        // The event loop then lets the tiles take their places.
        grid.resize(width, grid.heightForWidth(width));
        QCoreApplication::processEvents();
        int columns = MetricGrid::columns(width);
        const auto& tiles = grid.tileViews();
        int height = tiles[0]->height();
        EXPECT_GE(height, MetricTile::minimumHeight);
        for (size_t i = 0; i < tiles.size(); ++i) {
            SCOPED_TRACE(width);
            EXPECT_EQ(tiles[i]->height(), height) << "one height for all";
            EXPECT_GE(tiles[i]->width(), MetricGrid::minimumColumnWidth);
            // QRect::right() is left + width - 1, so the last pixel column inside the grid is
            // width - 1.
            EXPECT_LE(tiles[i]->geometry().right(), width - 1) << i;
            // The integer division gives the row of a tile. At width 700 there are three columns,
            // so tile 7 is in row 2, below two tiles and two gaps.
            EXPECT_EQ(tiles[i]->y(), static_cast<int>(i) / columns * (height + MetricGrid::spacing)) << i;
        }
        // Rounds up, so that a last row that is not full still counts: with three columns, (8 + 2)
        // / 3 gives 3 rows. There is one gap fewer than there are rows.
        int rows = (8 + columns - 1) / columns;
        EXPECT_EQ(grid.heightForWidth(width), rows * height + (rows - 1) * MetricGrid::spacing);
    }
}

TEST(Headline, ShrinksToFitDownToSixTenthsThenIsCutShort) {
    QFont font = Typography::font(TextStyle::title2, QFont::DemiBold, true);
    QString text = QStringLiteral("Read 2.29 MB/s · Write 1.15 MB/s");
    double full = QFontMetricsF(font).horizontalAdvance(text);
    // With room to spare the font must come back unchanged, not enlarged to fill the width.
    EXPECT_EQ(Headline::fitted(text, font, full + 1), font);
    // The shares approach the smallest scale from above; 0.61 is just inside it. Text widths do
    // not shrink exactly in step with the font size, so the fitted font is measured again instead
    // of being compared with a computed size.
    for (double share : {0.95, 0.8, 0.61}) {
        QFont fitted = Headline::fitted(text, font, full * share);
        EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(text), full * share) << share;
        EXPECT_GE(Typography::pixels(fitted), Typography::pixels(font) * Headline::minimumScale) << share;
    }
    // At 0.3 of the width no permitted size fits. The font stops exactly at the smallest scale,
    // and the text is then wider than its space.
    QFont least = Headline::fitted(text, font, full * 0.3);
    EXPECT_DOUBLE_EQ(Typography::pixels(least), Typography::pixels(font) * Headline::minimumScale);
}

} // namespace
} // namespace brevanto
