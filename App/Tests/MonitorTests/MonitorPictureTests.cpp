// The Monitor page and the tray's panel as a person sees them, saved for looking at
// (BREVANTO_KEEP_PICTURES=1): hand-written readings of a few minutes with processes in
// every stop state, in both appearances and at a width where the tiles wrap to two
// columns; and this machine's own figures, processes and a listener of the test's.

#include "Design/Theme.h"
#include "DesignTests/Pictures.h"
#include "Model/AppModel.h"
#include "Monitor/MenuBarMonitor.h"
#include "Monitor/MetricGrid.h"
#include "Monitor/MetricTile.h"
#include "PageFixture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <arpa/inet.h>
#include <cmath>
#include <netinet/in.h>
#include <sys/socket.h>

namespace brevanto {
namespace {

// Puts the Monitor page or the tray panel on screen over scripted readings, saves pictures of it
// and checks widths, tile positions and a few pixels. Readings are written into the fixture's fake
// sources first, and the monitor picks them up at its next tick, so figures are always set before
// the tick that should show them. The processor, disk and network counters live in the fixture
// because the page shows differences between readings, not totals. The last test drops the script,
// reads the real system and looks for sockets that it opened itself.
class MonitorPictures : public test::PageTest {
protected:
    /// The figures of a busy afternoon at tick `tick`: counters that grow by a wave.
    void figuresAt(int tick) {
        test::FakeSystemSources& system = *monitors.system;
        // Swings between 0.1 and 0.9 and is 0.5 at tick 0; the other figures follow it, so the
        // charts move together and repeat exactly from run to run.
        double wave = 0.5 + 0.4 * std::sin(tick / 6.0);
        std::vector<ProcessorTimes> times;
        for (unsigned core = 0; core < 8; ++core) {
            ProcessorTimes& counted = cores[core];
            counted.number = core;
            // Each core gains about 200 counts a tick, odd cores being 0.6 times as busy. At tick
            // 0 core 0 has busy 100, giving 66 user, 33 system and 100 idle. Busy peaks at 180, so
            // the idle share never goes negative before the unsigned cast.
            double busy = 200 * wave * (core % 2 ? 0.6 : 1.0);
            counted.user += static_cast<std::uint64_t>(busy * 2 / 3);
            counted.system += static_cast<std::uint64_t>(busy / 3);
            counted.idle += static_cast<std::uint64_t>(200 - busy);
            times.push_back(counted);
        }
        system.times = times;
        SystemReading::Memory memory;
        memory.physicalBytes = 17'179'869'184;
        memory.usedBytes = static_cast<std::int64_t>(9.2e9 + 1.1e9 * wave);
        memory.swapUsedBytes = 268'435'456;
        memory.pressureLevel = 1;
        system.memoryFigures = memory;
        system.gpu = 0.1 + 0.3 * wave * wave;
        // The cube gives sharp peaks: at wave 0.5 the total grows by 8 million, at 0.9 by about 32
        // million.
        disk += static_cast<std::int64_t>(3e6 + 40e6 * wave * wave * wave);
        system.disk = BlockTotals{disk, disk / 2};
        // Runs against the wave, so the network is busiest when the processor is quietest: 2
        // million a tick at wave 0.1 and 400,000 at 0.9.
        network += static_cast<std::uint64_t>(200e3 + 2e6 * (1 - wave));
        system.network = NetworkTotals{network, network / 5};
        SystemReading::Battery battery;
        battery.percent = 76;
        battery.isCharging = true;
        battery.onACPower = true;
        battery.minutesToFull = 80;
        battery.cycleCount = 312;
        battery.condition = "Normal";
        system.batteryFigures = battery;
        system.thermal = ThermalState::fair;
        system.load = SystemReading::LoadAverage{2.41 * wave + 0.5, 1.87, 1.52};
        // 3 days, 4 hours and 5 minutes, or 273,900 seconds, plus two seconds a tick to keep pace
        // with the process clock in busyPage.
        system.secondsUp = ((3 * 24 + 4) * 60 + 5) * 60 + tick * 2;
    }

    void processes() {
        struct Row {
            std::int32_t pid;
            const char* name;
            bool own;
            std::int64_t resident;
            const char* executable;
        };
        // The rows mix own and foreign processes, a name with spaces, one with a slash, a very
        // long path, and entries without an executable or resident size.
        const Row rows[] = {
            {1, "systemd", false, 12'800'000, "/usr/lib/systemd/systemd"},
            {812, "node", true, 612'000'000, "/usr/bin/node"},
            {1433, "firefox-esr", true, 1'410'000'000, "/usr/lib/firefox-esr/firefox-esr"},
            {1502, "Isolated Web Content", true, 388'000'000, "/usr/lib/firefox-esr/firefox-esr"},
            {2210, "code", true, 905'000'000, "/usr/share/code/code"},
            {2298, "rust-analyzer", true, 1'230'000'000,
             "/home/ana/.vscode/extensions/rust-lang.rust-analyzer-0.3.1850-linux-x64/server/rust-analyzer"},
            {3001, "postgres", false, 141'000'000, "/usr/lib/postgresql/15/bin/postgres"},
            {3120, "python3.11", true, 77'000'000, "/usr/bin/python3.11"},
            {3301, "cargo", true, 64'000'000, "/home/ana/.cargo/bin/cargo"},
            {4100, "pipewire", true, 18'000'000, "/usr/bin/pipewire"},
            {4410, "sleep", true, 1'000'000, "/usr/bin/sleep"},
            {4411, "yes", true, 1'500'000, "/usr/bin/yes"},
            {5000, "helper", true, 3'000'000, nullptr},
            {6000, "kworker/3:1", false, 0, nullptr},
        };
        for (const Row& row : rows) {
            // A null executable and a zero resident size are passed on as absent values, not as an
            // empty path or 0 bytes.
            std::optional<std::string> executable;
            if (row.executable)
                executable = row.executable;
            monitors.add(row.pid,
                         {.name = row.name,
                          .own = row.own,
                          .resident = row.resident ? std::optional<std::int64_t>(row.resident) : std::nullopt,
                          .executable = executable});
        }
        // A port finds its process through the inode: 812 holds 41 and 42, so it owns 5173 on both
        // IPv4 and IPv6, and 3120 holds 43, so it owns 8000. The numbers here and in the list
        // below must agree.
        monitors.processes->sockets[812] = {41, 42};
        monitors.processes->sockets[3120] = {43};
        monitors.processes->listening = {{.inode = 41, .port = 5173, .address = "127.0.0.1", .isIPv6 = false},
                                         {.inode = 42, .port = 5173, .address = "::1", .isIPv6 = true},
                                         {.inode = 43, .port = 8000, .address = "0.0.0.0", .isIPv6 = false}};
    }

    /// A page of two minutes of readings, with one stop pending and one that may be forced.
    std::unique_ptr<MonitorView> busyPage(QSize size) {
        processes();
        figuresAt(0);
        auto view = page(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(monitors.ticks(1));
        // With the first reading above this makes 60 readings, 118 seconds from first to last.
        for (int tick = 1; tick < 60; ++tick) {
            figuresAt(tick);
            monitors.processes->clock += 2'000'000'000;
            // CPU use is growth over elapsed time, so these ticks must rise together with the
            // clock above. 4410 is divisible by 7 and stays idle, 1433 gains 45 a step, and 4411
            // gains 9 + 190 = 199, which at 100 ticks a second is nearly one full core.
            for (auto& [pid, facts] : monitors.processes->processes)
                facts.stat.cpuTicks += static_cast<std::uint64_t>(pid % 7) * 9 + (pid == 4411 ? 190 : 0);
            EXPECT_TRUE(monitors.nextTick());
            if (tick == 54 || tick == 57) {
                // 4411 was asked 10 seconds ago and is still running; 4410 4 seconds ago.
                std::int32_t pid = tick == 54 ? 4411 : 4410;
                monitors.applications->running[pid] = {QString(), QStringLiteral("x"), true, {}};
                // Dereferences the sampled process, so the pid has to be in the latest sample;
                // that is why this comes after the tick.
                monitor().confirmStop({*monitor().process(pid), false, std::nullopt});
            }
        }
        // Set last, so that this sentence replaces whatever message the two stops left.
        monitor().setMessage(QStringLiteral("Asked sleep to quit. It may ask about unsaved work first."));
        QCoreApplication::processEvents();
        return view;
    }

    // Running totals that figuresAt only adds to. They carry over from one busyPage call to the
    // next within a test, which does no harm as long as they never fall.
    std::array<ProcessorTimes, 8> cores{};
    std::int64_t disk = 0;
    std::uint64_t network = 0;
};

TEST_F(MonitorPictures, ABusyAfternoonInBothAppearances) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? scope.desktop.dark() : scope.desktop.light();
        // Discards the previous appearance's model, so its history and pending stops do not show
        // up in the next picture. The view of that pass is already gone by then, as it is local to
        // the loop.
        monitors.monitor.reset();
        auto view = busyPage({1180, 1500});
        QImage image = test::Pictures::grab(*view, dark ? "monitor-dark" : "monitor-light");
        EXPECT_EQ(MetricGrid::columns(view->grid()->width()), 4) << "two rows of four tiles";
        const auto& tiles = view->grid()->tileViews();
        // With four columns, tile 4 opens the second row directly under tile 0.
        EXPECT_EQ(tiles[4]->y(), tiles[0]->y() + tiles[0]->height() + MetricGrid::spacing);
        // The surface of a tile stands apart from the page's.
        QPoint inside = tiles[3]->mapTo(view.get(), QPoint(4, tiles[3]->height() - 4));
        EXPECT_TRUE(test::near(test::pixel(image, inside.x(), inside.y()), Theme::card.color(), 3));
        // The CPU chart's line lies in the accent colour somewhere along its width.
        Sparkline& chart = *view->grid()->chart(0);
        QImage line = chart.grab().toImage();
        bool accent = false;
        for (int x = 0; x < line.width() && !accent; ++x)
            for (int y = 0; y < line.height() && !accent; ++y)
                accent = test::near(line.pixelColor(x, y), Theme::accent.color(), 24);
        EXPECT_TRUE(accent);
    }
}

TEST_F(MonitorPictures, ANarrowWindowWrapsTheTilesToTwoColumns) {
    auto view = busyPage({560, 1900});
    test::Pictures::grab(*view, "monitor-narrow");
    EXPECT_EQ(MetricGrid::columns(view->grid()->width()), 2);
    // QRect::right() is x + width - 1, so a tile ending flush with a grid 500 wide has its right
    // edge at 499.
    for (MetricTile* tile : view->grid()->tileViews())
        EXPECT_LE(tile->geometry().right(), view->grid()->width() - 1);
}

TEST_F(MonitorPictures, TheTrayPanel) {
    processes();
    figuresAt(0);
    app.volumes->set(
        std::vector<Volume>{test::volume("root", "/", {VolumeRole::startupData}, 123'000'000'000)});
    ASSERT_TRUE(test::settle(model->refreshVolumes()));
    // No page is built in this test, so the model is made explicitly before the panel takes it.
    monitors.make();
    for (bool dark : {false, true}) {
        dark ? scope.desktop.dark() : scope.desktop.light();
        MenuBarMonitor panel(*model, monitor(), [] {});
        panel.show();
        // One model serves both passes and the count runs on: the light pass uses two readings, so
        // the first one of the dark panel is the third.
        ASSERT_TRUE(monitors.ticks(dark ? 3 : 1));
        figuresAt(1);
        ASSERT_TRUE(monitors.nextTick());
        test::Pictures::grab(panel, dark ? "tray-panel-dark" : "tray-panel-light");
        EXPECT_EQ(panel.width(), MenuBarMonitor::panelWidth);
    }
}

/// A TCP socket of this process listening on a port the system picks, on the loopback
/// address of `family`; closed with the test.
class Listener {
public:
    explicit Listener(int family, int type = SOCK_STREAM, std::uint16_t port = 0)
        : fd_(::socket(family, type | SOCK_CLOEXEC, 0)) {
        // Large enough for either family; bind reads it and getsockname later overwrites it with
        // the address actually given.
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto& v4 = reinterpret_cast<sockaddr_in&>(address);
            v4.sin_family = AF_INET;
            v4.sin_port = htons(port);
            v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof v4;
        } else {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
            v6.sin6_family = AF_INET6;
            v6.sin6_port = htons(port);
            v6.sin6_addr = in6addr_loopback;
            length = sizeof v6;
        }
        // The order matters, as each step needs the one before and the chain stops at the first
        // failure. Datagram sockets skip listen, which they do not support. With port 0 the system
        // picks a port at bind, and only getsockname reveals which.
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
              (type != SOCK_STREAM || ::listen(fd_, 4) == 0) &&
              ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        if (ok_)
            port_ = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                            : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
    }
    // Tests the descriptor and not ok_, because a socket whose bind or listen failed is still
    // open.
    ~Listener() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool ok() const { return ok_; }
    std::uint16_t port() const { return port_; }

private:
    int fd_;
    bool ok_ = false;
    std::uint16_t port_ = 0;
};

TEST_F(MonitorPictures, ThisMachine) {
    Listener v4(AF_INET);
    ASSERT_TRUE(v4.ok());
    // Takes the port number of v4, which it can share because the address family differs. It may
    // fail on a machine without IPv6, so its result is not asserted but decides the expected count
    // below.
    Listener v6(AF_INET6, SOCK_STREAM, v4.port());
    Listener udp(AF_INET, SOCK_DGRAM);
    // Has to be set before the page is built and takes its first reading.
    monitors.realSystem = true;
    auto view = page({1180, 1500});
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(monitors.ticks(1));
    for (int tick = 0; tick < 3; ++tick) {
        // Real counters between readings: a little real time between the fake clock's ticks.
        QTest::qWait(300);
        ASSERT_TRUE(monitors.nextTick());
    }
    QCoreApplication::processEvents();
    test::Pictures::grab(*view, "monitor-machine");
    PortTableModel& ports = *view->portList()->rows();
    int ours = 0;
    // The machine may have listeners of its own, so only rows with this process's pid are counted:
    // two when the IPv6 socket opened, otherwise one.
    for (const ListeningPort& port : ports.rows())
        if (port.pid == ::getpid()) {
            ++ours;
            EXPECT_EQ(port.port, v4.port()) << "the UDP socket is not listed";
        }
    EXPECT_EQ(ours, v6.ok() ? 2 : 1);

    // Moves to the bottom so that the second picture shows the lower part of the page, now with
    // every user's processes listed.
    view->scrollArea()->verticalScrollBar()->setValue(view->scrollArea()->verticalScrollBar()->maximum());
    monitor().setShowAllUsers(true);
    QCoreApplication::processEvents();
    test::Pictures::grab(*view, "monitor-machine-all");
}

} // namespace
} // namespace brevanto
