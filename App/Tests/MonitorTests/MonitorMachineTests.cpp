// The Monitor page offscreen on this machine, beside the tools a person would check it
// with: the memory total of `free -b`, no battery and a normal heat where sysfs has
// none, a `sleep` of the test found by its name with the PID `ps` gives, and a Python
// listener on 127.0.0.1 and [::1] (port 0, so the system picks it) in two port rows, as
// `ss -tlnp` lists them, its UDP socket in none.

#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Monitor/MetricGrid.h"
#include "Monitor/MetricTile.h"
#include "PageFixture.h"
#include "TestSupport/Programs.h"

#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace brevanto {
namespace {

const char* listenerScript = R"(
import socket, time
tcp4 = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
tcp4.bind(("127.0.0.1", 0))
tcp4.listen()
port = tcp4.getsockname()[1]
tcp6 = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
tcp6.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
tcp6.bind(("::1", port))
tcp6.listen()
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind(("127.0.0.1", 0))
print(port, udp.getsockname()[1], flush=True)
time.sleep(600)
)";

std::string tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

/// The whitespace-separated words of `text`.
std::vector<std::string> words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> all;
    for (std::string word; stream >> word;)
        all.push_back(word);
    return all;
}

/// Whether sysfs lists a power supply of type "Battery".
bool hasBattery() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/power_supply", error)) {
        std::ifstream file(entry.path() / "type");
        std::string type;
        if (std::getline(file, type) && type == "Battery")
            return true;
    }
    return false;
}

bool hasThermalZones() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/thermal", error))
        if (entry.path().filename().string().starts_with("thermal_zone"))
            return true;
    return false;
}

using MonitorMachine = test::PageTest;

TEST_F(MonitorMachine, TheFiguresAgreeWithFreePsAndSs) {
    std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : tool("python3");
    if (python.empty() || tool("ss").empty() || tool("ps").empty() || tool("free").empty())
        GTEST_SKIP() << "python3, ss, ps or free is missing";
    test::RunningProgram listener({python, "-c", listenerScript});
    ASSERT_TRUE(listener.waitForOutput("\n")) << listener.errors();
    std::vector<std::string> ports = words(listener.output());
    ASSERT_EQ(ports.size(), 2u);
    const int tcp = std::stoi(ports[0]);
    const int udp = std::stoi(ports[1]);
    test::RunningProgram sleeper({tool("sleep"), "600"});
    ASSERT_TRUE(sleeper.started());

    monitors.realSystem = true;
    auto view = page({1180, 1500});
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(monitors.ticks(1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A process started a moment ago may have been sampled before its sockets.
            int listed = 0;
            for (const ListeningPort& port : monitor().ports())
                listed += port.port == tcp;
            if (listed == 2 && monitor().process(sleeper.pid()))
                return true;
            EXPECT_TRUE(monitors.nextTick());
            return false;
        },
        60'000));
    QCoreApplication::processEvents();
    test::Pictures::grab(*view, "monitor-machine-checked");

    // Memory: the total is what free(1) says the machine has.
    std::optional<test::ProgramRun> free = test::runProgram({tool("free"), "-b"});
    ASSERT_TRUE(free);
    std::vector<std::string> figures = words(free->output);
    auto total = std::ranges::find(figures, "Mem:");
    ASSERT_NE(total, figures.end());
    QString memory = view->grid()->headline(1)->text();
    EXPECT_TRUE(memory.endsWith(QStringLiteral(" of ") + QString::fromStdString(ByteFormatting::string(
                                                             std::stoll(*(total + 1)), model->unitStyle()))))
        << memory.toStdString() << " beside free's " << *(total + 1);
    if (!hasBattery()) {
        EXPECT_EQ(view->grid()->headline(5)->text(), QStringLiteral("No battery"));
    }
    if (!hasThermalZones()) {
        EXPECT_EQ(view->grid()->headline(6)->text(), QStringLiteral("Normal"));
    }

    // The sleep, found by its name, with the number ps gives it.
    monitor().setSearch(QStringLiteral("sleep"));
    ProcessTableModel& rows = *view->processList()->rows();
    std::optional<int> row = rows.rowOf(sleeper.pid());
    ASSERT_TRUE(row);
    EXPECT_EQ(rows.index(*row, ProcessTableModel::name).data().toString(), QStringLiteral("sleep"));
    std::optional<test::ProgramRun> ps =
        test::runProgram({tool("ps"), "-o", "pid=,comm=", "-p", std::to_string(sleeper.pid())});
    ASSERT_TRUE(ps);
    EXPECT_EQ(words(ps->output), (std::vector<std::string>{std::to_string(sleeper.pid()), "sleep"}));
    EXPECT_EQ(rows.index(*row, ProcessTableModel::pid).data().toString().toStdString(), words(ps->output)[0]);
    test::Pictures::grab(*view, "monitor-machine-sleep");

    // The listener: its two TCP sockets as ss lists them, the UDP one nowhere.
    std::optional<test::ProgramRun> ss = test::runProgram({tool("ss"), "-tlnpH"});
    ASSERT_TRUE(ss);
    std::istringstream lines(ss->output);
    std::vector<std::string> addresses;
    const std::string owner = "pid=" + std::to_string(listener.pid()) + ",";
    for (std::string line; std::getline(lines, line);)
        if (line.find(owner) != std::string::npos)
            addresses.push_back(words(line)[3]);
    std::ranges::sort(addresses);
    EXPECT_EQ(addresses,
              (std::vector<std::string>{"127.0.0.1:" + std::to_string(tcp), "[::1]:" + std::to_string(tcp)}));

    PortTableModel& table = *view->portList()->rows();
    std::vector<std::string> shown;
    const std::string program =
        std::filesystem::read_symlink("/proc/" + std::to_string(listener.pid()) + "/exe").filename().string();
    for (int port = 0; port < table.rowCount(); ++port) {
        EXPECT_NE(table.rows()[static_cast<size_t>(port)].port, udp) << "a UDP socket is no listening port";
        if (table.rows()[static_cast<size_t>(port)].pid != listener.pid())
            continue;
        EXPECT_EQ(table.index(port, PortTableModel::program).data().toString().toStdString(),
                  program + " (PID " + std::to_string(listener.pid()) + ")");
        std::string address = table.index(port, PortTableModel::address).data().toString().toStdString();
        shown.push_back(address.find(':') == std::string::npos ? address + ":" + std::to_string(tcp)
                                                               : "[" + address + "]:" + std::to_string(tcp));
        EXPECT_EQ(table.index(port, PortTableModel::stop).data(StopRows::identifierRole),
                  StopButton::identifier(listener.pid()));
    }
    std::ranges::sort(shown);
    EXPECT_EQ(shown, addresses);
}

} // namespace
} // namespace brevanto
