// The monitor model on fake sources and a fake clock: the sampling loop follows its
// observers and waits two seconds after each tick's readings came back; every other tick
// samples the processes and ports; the history keeps 150 points; the process list's
// filter and order; and the stop flow up to the signal (the signals themselves are sent
// to real children in MonitorRealChildrenTests).

#include "MonitorFixture.h"

#include <QSignalSpy>

namespace brevanto {
namespace {

using Key = MonitorModel::SortKey;

// Two processes to sample: 812 is the user's own and listens on port 5000, 900 belongs to another
// user. The model is not made here, so a test can still change the sources before it calls `make`.
class MonitorModelTest : public testing::Test {
protected:
    void SetUp() override {
        SystemReading::Memory memory;
        memory.physicalBytes = 16'000'000'000;
        memory.usedBytes = 4'000'000'000;
        system->memoryFigures = memory;
        system->load = SystemReading::LoadAverage{0.5, 0.25, 0.125};
        system->secondsUp = 1'000;
        fixture.add(812, {.name = "node", .resident = 50'000'000, .executable = "/usr/bin/node"});
        fixture.add(900, {.name = "postgres", .own = false, .resident = 80'000'000});
        // The inode 41 is what joins a port to its process: the listening entry names the inode,
        // and 812 holds a socket with it.
        fixture.processes->sockets[812] = {41};
        fixture.processes->listening = {{.inode = 41, .port = 5000, .address = "127.0.0.1", .isIPv6 = false}};
    }

    test::MonitorFixture fixture;
    // Refers into `fixture`, so it has to be declared after it.
    std::shared_ptr<test::FakeSystemSources>& system = fixture.system;
};

TEST_F(MonitorModelTest, TheLoopRunsWhileAnyViewIsAttached) {
    MonitorModel& monitor = fixture.make();
    EXPECT_FALSE(monitor.isSampling());
    // The observer count stops at 0; were it to reach -1, the next attach would bring it only to 0
    // and the first view would go uncounted.
    monitor.detach();
    EXPECT_EQ(monitor.observers(), 0) << "a detach with nothing attached";

    monitor.attach();
    monitor.attach();
    EXPECT_TRUE(monitor.isSampling());
    ASSERT_TRUE(fixture.ticks(1)) << "the first tick runs at once";
    ASSERT_TRUE(fixture.nextTick());
    monitor.detach();
    EXPECT_TRUE(monitor.isSampling()) << "one view is still on screen";
    ASSERT_TRUE(fixture.nextTick());
    EXPECT_EQ(monitor.tick(), 3);

    monitor.detach();
    EXPECT_FALSE(monitor.isSampling());
    EXPECT_EQ(fixture.clock->pendingCount(), 0u) << "no wait for a next tick";
    fixture.clock->advance(10);
    // Readings come back from the pool through the event loop, so a tick wrongly started by the 10
    // s advance gets time to land before the number is checked.
    QTest::qWait(50);
    EXPECT_EQ(monitor.tick(), 3);
    EXPECT_EQ(monitor.points().size(), 3u) << "kept while idle";

    monitor.attach();
    ASSERT_TRUE(fixture.ticks(4)) << "a new first tick at once";
    EXPECT_EQ(monitor.points().size(), 4u) << "the history goes on";
}

TEST_F(MonitorModelTest, TheNextTickWaitsTwoSecondsAfterTheLastOneCameBack) {
    MonitorModel& monitor = fixture.make();
    monitor.attach();
    ASSERT_TRUE(fixture.ticks(1));
    // Goes to 0.1 s short of the period, where no tick is due, then covers the rest, so the wait
    // is bounded from both sides.
    fixture.clock->advance(MonitorModel::period - 0.1);
    QTest::qWait(50);
    EXPECT_EQ(monitor.tick(), 1);
    fixture.clock->advance(0.1);
    ASSERT_TRUE(fixture.ticks(2));
    EXPECT_DOUBLE_EQ(monitor.points()[1].at.secondsSince(monitor.points()[0].at), MonitorModel::period);
}

TEST_F(MonitorModelTest, TheFirstTickFillsProcessesAndPortsAndEveryOtherTickSamplesThemAgain) {
    MonitorModel& monitor = fixture.make();
    EXPECT_FALSE(monitor.hasSampledProcesses());
    monitor.attach();
    ASSERT_TRUE(fixture.ticks(1));
    ASSERT_TRUE(monitor.reading());
    // A processor share is the difference between two readings, so the first point has none, while
    // memory, an absolute figure, is there at once.
    EXPECT_FALSE(monitor.reading()->cpu) << "the sampler's first reading";
    ASSERT_EQ(monitor.points().size(), 1u);
    EXPECT_FALSE(monitor.points()[0].cpu);
    EXPECT_DOUBLE_EQ(*monitor.points()[0].memory, 0.25);
    EXPECT_EQ(monitor.processes().size(), 2u);
    EXPECT_TRUE(monitor.hasSampledProcesses());
    ASSERT_EQ(monitor.ports().size(), 1u);
    EXPECT_EQ(monitor.ports()[0].pid, 812);
    EXPECT_EQ(monitor.ports()[0].port, 5000);

    // Added after tick 1, the process stays unseen through tick 2 and turns up at tick 3: the odd
    // ticks sample processes and ports.
    fixture.add(950, {.name = "vim"});
    ASSERT_TRUE(fixture.nextTick());
    EXPECT_EQ(monitor.processes().size(), 2u) << "the second tick reads the system only";
    ASSERT_TRUE(fixture.nextTick());
    EXPECT_EQ(monitor.processes().size(), 3u);
}

TEST_F(MonitorModelTest, AnUnchangedSampleTellsNobody) {
    MonitorModel& monitor = fixture.make();
    monitor.attach();
    ASSERT_TRUE(fixture.ticks(1));
    // The spies start after tick 1, whose filling of the lists is a real change. Of the ticks 2 to
    // 5 that follow, 3 and 5 sample the processes again and find the same rows.
    QSignalSpy processes(&monitor, &MonitorModel::processesChanged);
    QSignalSpy ports(&monitor, &MonitorModel::portsChanged);
    QSignalSpy reading(&monitor, &MonitorModel::readingChanged);
    QSignalSpy points(&monitor, &MonitorModel::pointsChanged);
    for (int tick = 0; tick < 4; ++tick)
        ASSERT_TRUE(fixture.nextTick());
    EXPECT_EQ(monitor.tick(), 5);
    EXPECT_EQ(processes.count(), 0);
    EXPECT_EQ(ports.count(), 0);
    EXPECT_EQ(reading.count(), 4) << "every reading is told";
    EXPECT_EQ(points.count(), 4);
}

TEST_F(MonitorModelTest, TheHistoryKeepsTheLatest150Points) {
    MonitorModel& monitor = fixture.make();
    monitor.attach();
    ASSERT_TRUE(fixture.ticks(1));
    // Remembered to tell which point is dropped: at 150 points it is still in front, and one more
    // tick puts the point one period later there.
    Date first = monitor.points().front().at;
    for (int tick = 1; tick < 150; ++tick)
        ASSERT_TRUE(fixture.nextTick());
    ASSERT_EQ(monitor.points().size(), 150u);
    EXPECT_EQ(monitor.points().front().at, first);
    ASSERT_TRUE(fixture.nextTick());
    ASSERT_EQ(monitor.points().size(), 150u) << "the 151st drops the oldest";
    EXPECT_EQ(monitor.points().front().at, first.adding(MonitorModel::period));
    EXPECT_EQ(monitor.points().back().at, fixture.clock->now());
}

TEST(MonitorPoint, FiguresOfAReading) {
    SystemReading reading;
    reading.cpu = SystemReading::CPU{.total = 0.5, .user = 0.25, .system = 0.25, .perCore = {}};
    // Creates the memory figures with the physical size left at 0, so the share is 3 divided by 1,
    // giving 3.0 rather than a division by zero.
    reading.memory.emplace();
    reading.memory->usedBytes = 3;
    reading.diskReadRate = 10;
    reading.networkOutRate = 7;
    MonitorModel::Point point = MonitorModel::Point::of(reading, Date::fromSecondsSince1970(5));
    EXPECT_EQ(point.at, Date::fromSecondsSince1970(5));
    EXPECT_EQ(point.cpu, 0.5);
    EXPECT_EQ(point.memory, 3.0) << "used over one byte when the physical size is 0";
    EXPECT_FALSE(point.gpu);
    EXPECT_EQ(point.diskRead, 10);
    EXPECT_FALSE(point.diskWrite);
    EXPECT_FALSE(point.networkIn);
    EXPECT_EQ(point.networkOut, 7);
}

class VisibleProcesses : public MonitorModelTest {
protected:
    void SetUp() override {
        MonitorModelTest::SetUp();
        // 81 is both a whole number and the start of 812, and its name holds it as well; 7 and 8
        // have equal footprints, so their order shows how ties are broken.
        fixture.add(81, {.name = "Server81", .resident = std::nullopt});
        fixture.add(7, {.name = "zsh", .resident = 2'000'000, .executable = "/usr/bin/zsh"});
        fixture.add(8, {.name = "bash", .resident = 2'000'000, .executable = "/usr/bin/bash"});
        MonitorModel& monitor = fixture.make();
        monitor.attach();
        ASSERT_TRUE(fixture.ticks(1));
    }

    std::vector<std::int32_t> shown() const {
        std::vector<std::int32_t> pids;
        for (const ProcessRow& row : fixture.monitor->visibleProcesses())
            pids.push_back(row.identity.pid);
        return pids;
    }
    MonitorModel& monitor() { return *fixture.monitor; }
};

TEST_F(VisibleProcesses, OwnRowsOnlyUnlessAllUsersLargestFootprintFirstUnmeasuredLast) {
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{812, 7, 8, 81}))
        << "ties in sampled order; the row without a footprint last";
    monitor().setShowAllUsers(true);
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{900, 812, 7, 8, 81}));
}

TEST_F(VisibleProcesses, TheSearchMatchesNamesInAnyCaseOrTheWholeNumber) {
    struct Case {
        const char* search;
        std::vector<std::int32_t> shown;
    };
    // Spaces and tabs around the text are ignored, and blank text filters nothing. `81` finds 81
    // and not 812, since a number has to match whole, and `postgres` finds nothing while other
    // users' rows are hidden.
    const Case cases[] = {
        {" 812 ", {812}}, {"\t812\t", {812}},       {"81", {81}},   {"server", {81}}, {"NODE", {812}},
        {"postgres", {}}, {"   ", {812, 7, 8, 81}}, {"sh", {7, 8}},
    };
    for (const Case& c : cases) {
        monitor().setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(shown(), c.shown) << '"' << c.search << '"';
    }
    monitor().setShowAllUsers(true);
    // The same whole-number match now reaches another user's process, as the user filter no longer
    // removes it.
    monitor().setSearch(QStringLiteral("900"));
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{900}));
}

TEST_F(VisibleProcesses, HeaderClicksSortByTheirColumnAndASecondClickReverses) {
    using Order = std::vector<MonitorModel::SortComparator>;
    EXPECT_EQ(monitor().sortOrder(), (Order{{Key::memory, false}}));

    // A click moves its column to the front and keeps the older ones behind it as tie-breakers. A
    // column not yet in the order starts ascending here; one already in it is reversed.
    monitor().setSortOrder(MonitorModel::clicked(monitor().sortOrder(), Key::name));
    EXPECT_EQ(monitor().sortOrder(), (Order{{Key::name, true}, {Key::memory, false}}));
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{8, 812, 81, 7})) << "bash, node, Server81, zsh: any case";
    monitor().setSortOrder(MonitorModel::clicked(monitor().sortOrder(), Key::name));
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{7, 81, 812, 8}));

    // Memory was still in the order as descending, so this click turns it ascending. 7 and 8 tie
    // at 2'000'000 and fall to the name, now descending: zsh before bash.
    monitor().setSortOrder(MonitorModel::clicked(monitor().sortOrder(), Key::memory));
    EXPECT_EQ(monitor().sortOrder(), (Order{{Key::memory, true}, {Key::name, false}}));
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{81, 7, 8, 812}))
        << "ascending: the unmeasured row first, the name breaking the tie";

    monitor().setSortOrder(MonitorModel::clicked(monitor().sortOrder(), Key::pid));
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{7, 8, 81, 812}));
    monitor().setSortOrder(MonitorModel::clicked(monitor().sortOrder(), Key::program));
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{81, 8, 812, 7}))
        << "no program first, then /usr/bin/bash, /usr/bin/node, /usr/bin/zsh";
}

TEST_F(VisibleProcesses, SortByProcessorShareLeavesTheUnmeasuredLastWhenLargestFirst) {
    // The ticks are raised along with the fake clock: over 1'000'000'000 of its units, 50 more
    // ticks read as a share of 0.5 and 10 as 0.1, while 812 used none and reads 0.
    fixture.processes->processes[7].stat.cpuTicks = 50;
    fixture.processes->processes[8].stat.cpuTicks = 10;
    fixture.processes->clock += 1'000'000'000;
    // The same number comes back with start ticks of 200 instead of 100, which makes it another
    // process. It has no earlier sample to compare with, so its share is empty.
    fixture.processes->remove(81);
    fixture.add(81, {.name = "Server81", .resident = std::nullopt, .startTicks = 200});
    // Two ticks, because tick 2 leaves the processes out and only tick 3 samples them.
    ASSERT_TRUE(fixture.nextTick());
    ASSERT_TRUE(fixture.nextTick());
    monitor().setSortOrder({{Key::cpu, false}});
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{7, 8, 812, 81}))
        << "0.5, 0.1, 0, and a new process unmeasured";
    EXPECT_DOUBLE_EQ(*test::rowOf(monitor().processes(), 7)->cpu, 0.5);
    EXPECT_FALSE(test::rowOf(monitor().processes(), 81)->cpu);
}

// Starts from one finished tick, so the process list is filled; the tests then take `node`, or an
// altered copy of such a row, through `requestStop` and `confirmStop`.
class StopFlow : public MonitorModelTest {
protected:
    void SetUp() override {
        MonitorModelTest::SetUp();
        MonitorModel& monitor = fixture.make();
        monitor.attach();
        ASSERT_TRUE(fixture.ticks(1));
        // A copy, since later samples can replace the list the pointer leads into.
        node = *test::rowOf(monitor.processes(), 812);
    }
    MonitorModel& monitor() { return *fixture.monitor; }
    RunningApplication editor() {
        return {.name = QStringLiteral("Node Editor"),
                .bundleIdentifier = QStringLiteral("node-editor"),
                .isRegular = true,
                .icon = {}};
    }

    ProcessRow node;
};

TEST_F(StopFlow, ARequestClearsTheLastOutcomeAndNamesTheRunningApplication) {
    monitor().setMessage(QStringLiteral("earlier"));
    QSignalSpy requests(&monitor(), &MonitorModel::stopRequestChanged);
    monitor().requestStop(node, false);
    EXPECT_FALSE(monitor().message());
    ASSERT_TRUE(monitor().stopRequest());
    EXPECT_EQ(monitor().stopRequest()->row, node);
    EXPECT_FALSE(monitor().stopRequest()->appName) << "Linux knows no running applications";

    fixture.applications->running[812] = editor();
    monitor().requestStop(node, true);
    EXPECT_EQ(monitor().stopRequest()->appName, QStringLiteral("Node Editor"));
    EXPECT_TRUE(monitor().stopRequest()->force);
    // Two requests and these two resets make 4 signals; the second reset changes nothing and is
    // still told.
    monitor().setStopRequest(std::nullopt);
    monitor().setStopRequest(std::nullopt);
    EXPECT_EQ(requests.count(), 4) << "every assignment is told";
}

TEST_F(StopFlow, ARegularApplicationIsAskedToQuitAndAForcedStopIsOfferedFiveSecondsLater) {
    fixture.applications->running[812] = editor();
    QSignalSpy offered(&monitor(), &MonitorModel::forceStopOffered);
    monitor().requestStop(node, false);
    monitor().confirmStop(*monitor().stopRequest());
    EXPECT_FALSE(monitor().stopRequest());
    EXPECT_EQ(fixture.applications->quitRequests, std::vector<std::int32_t>{812});
    EXPECT_EQ(monitor().message(),
              QStringLiteral("Asked node to quit. It may ask about unsaved work first."));
    EXPECT_TRUE(monitor().isStopping(node));
    EXPECT_FALSE(monitor().canForceStop(node));

    // One second short of the delay the offer is still closed and unannounced; the last second
    // opens it without a further request.
    fixture.clock->advance(MonitorModel::forceStopAfter - 1);
    EXPECT_FALSE(monitor().canForceStop(node));
    EXPECT_EQ(offered.count(), 0);
    fixture.clock->advance(1);
    EXPECT_TRUE(monitor().canForceStop(node));
    EXPECT_EQ(offered.count(), 1) << "the views are told when the offer begins";
}

TEST_F(StopFlow, AnApplicationThatRefusesToQuitIsNotPending) {
    fixture.applications->running[812] = editor();
    fixture.applications->accepts = false;
    // The request is built by hand, as `confirmStop` works from its argument and needs no earlier
    // `requestStop`.
    monitor().confirmStop({node, false, QStringLiteral("Node Editor")});
    EXPECT_EQ(monitor().message(), QStringLiteral("node did not accept the request to quit."));
    EXPECT_FALSE(monitor().isStopping(node));
}

TEST_F(StopFlow, RefusedStopsSayWhyAndLeaveNothingPending) {
    struct Case {
        const char* what;
        // Changes the fake sources or the row after the row was sampled, so the stop has to be
        // judged on fresh facts and not on the sampled ones. `startTicks` going from 100 to 101 is
        // enough to make 812 another process.
        std::function<void(test::MonitorFixture&, ProcessRow&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"quit meanwhile", [](test::MonitorFixture& f, ProcessRow&) { f.processes->remove(812); },
         "node was not stopped. It has already quit."},
        {"its number reused",
         [](test::MonitorFixture& f, ProcessRow&) { f.processes->processes[812].stat.startTicks += 1; },
         "node was not stopped. Another process now has that number; nothing was stopped."},
        {"another user's",
         [](test::MonitorFixture& f, ProcessRow&) { f.processes->processes[812].status.realUserID += 1; },
         "node was not stopped. It belongs to another user or to the system."},
        {"a login leader",
         [](test::MonitorFixture& f, ProcessRow&) { f.processes->processes[812].stat.sessionID = 812; },
         "node was not stopped. It is part of your desktop; stopping it could log you out or break the "
         "system."},
        {"this program", [](test::MonitorFixture&, ProcessRow& row) { row.identity.pid = ::getpid(); },
         "node was not stopped. Brevanto does not stop itself."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fixture for each case, because the changes stay in the fake sources and would spoil
        // the next case.
        test::MonitorFixture fresh;
        fresh.add(812, {.name = "node", .executable = "/usr/bin/node"});
        MonitorModel& monitor = fresh.make();
        monitor.attach();
        ASSERT_TRUE(fresh.ticks(1));
        ProcessRow row = *test::rowOf(monitor.processes(), 812);
        c.change(fresh, row);
        // Force does not get round a refusal: both kinds of stop give the same message and leave
        // no pending entry.
        for (bool force : {false, true}) {
            monitor.confirmStop({row, force, std::nullopt});
            EXPECT_EQ(monitor.message(), QString::fromUtf8(c.message));
            EXPECT_TRUE(monitor.pendingStops().empty());
        }
    }
}

TEST_F(StopFlow, APendingStopIsDroppedAtTheProcessTickAfterItsProcessExited) {
    fixture.applications->running[812] = editor();
    monitor().confirmStop({node, false, std::nullopt});
    ASSERT_TRUE(monitor().isStopping(node));
    // Ticks 2 and 3: the third samples the processes, finds 812 alive and keeps the pending stop.
    ASSERT_TRUE(fixture.nextTick());
    ASSERT_TRUE(fixture.nextTick());
    EXPECT_TRUE(monitor().isStopping(node)) << "still running";

    // A zombie is still listed by the sources, yet counts as exited. Tick 4 reads only the system,
    // so the pending stop is dropped at tick 5, with one signal.
    fixture.processes->processes[812].stat.state = 'Z';
    QSignalSpy pending(&monitor(), &MonitorModel::pendingStopsChanged);
    ASSERT_TRUE(fixture.nextTick());
    EXPECT_TRUE(monitor().isStopping(node)) << "a tick without the process sample";
    ASSERT_TRUE(fixture.nextTick());
    EXPECT_FALSE(monitor().isStopping(node));
    EXPECT_EQ(pending.count(), 1);
}

} // namespace
} // namespace brevanto
