// The stop flow of the Monitor page offscreen on real children of the test, as a person
// goes through it: Stop… on a `sleep`, the dialog, Stop, and the signal that ended it as
// waitpid reports it; a child that ignores SIGTERM stays "Stopping…", is offered
// "Force Stop…" five seconds later (on the fake clock) and is killed; this program's own
// row and process 1 show the lock with their sentences. The samplers read the real
// system; only the clock is the test's.

#include "DesignTests/Pictures.h"
#include "Monitor/MonitorTable.h"
#include "PageFixture.h"
#include "TestSupport/TempTree.h"

#include <QScrollArea>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace brevanto {
namespace {

/// A child of the test running `sleep 600`, with SIGTERM ignored when asked; killed and
/// reaped when the test ends unless the test reaped it.
class Sleeper {
public:
    explicit Sleeper(bool ignoresTerm) {
        std::string program = "/usr/bin/sleep";
        if (::access(program.c_str(), X_OK) != 0)
            program = "/bin/sleep";
        if (ignoresTerm) {
            // An ignored signal stays ignored across exec; only calls that are safe after a
            // fork of a threaded process run in the child.
            pid_ = ::fork();
            if (pid_ == 0) {
                ::signal(SIGTERM, SIG_IGN);
                char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("600"), nullptr};
                ::execv(program.c_str(), argv);
                ::_exit(127);
            }
        } else {
            char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("600"), nullptr};
            posix_spawnattr_t attributes;
            ::posix_spawnattr_init(&attributes);
            sigset_t all;
            ::sigfillset(&all);
            ::posix_spawnattr_setsigdefault(&attributes, &all);
            ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
            if (::posix_spawn(&pid_, program.c_str(), nullptr, &attributes, argv, environ) != 0)
                pid_ = -1;
            ::posix_spawnattr_destroy(&attributes);
        }
        program_ = program;
    }
    ~Sleeper() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    pid_t pid() const { return pid_; }

    /// Its program is in place: the monitor then sees the process the user would.
    bool execed() const {
        return QTest::qWaitFor(
            [&] {
                std::string link(4096, '\0');
                ssize_t length =
                    ::readlink(("/proc/" + std::to_string(pid_) + "/exe").c_str(), link.data(), link.size());
                if (length <= 0)
                    return false;
                link.resize(static_cast<size_t>(length));
                char resolved[PATH_MAX];
                return ::realpath(program_.c_str(), resolved) && link == resolved;
            },
            30'000);
    }

    /// The signal that ended it, once it has ended (within a minute); absent otherwise.
    std::optional<int> endingSignal() {
        bool ended = QTest::qWaitFor(
            [&] {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_)
                    status_ = status;
                return status_.has_value();
            },
            60'000);
        if (!ended || !WIFSIGNALED(*status_))
            return std::nullopt;
        return WTERMSIG(*status_);
    }
    /// Whether it still runs, without reaping it.
    bool running() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }

private:
    pid_t pid_ = -1;
    std::string program_;
    std::optional<int> status_;
};

class RealChildren : public test::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        monitors.realSystem = true;
    }

    /// The page on screen once the process sample holds `pid`.
    std::unique_ptr<MonitorView> pageWith(pid_t pid) {
        auto view = page();
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(monitors.ticks(1));
        for (int tick = 0; tick < 4 && !monitor().process(pid); ++tick)
            EXPECT_TRUE(monitors.nextTick());
        EXPECT_NE(monitor().process(pid), nullptr) << "process " << pid << " listed";
        // Searched for, as a person finds it among the machine's processes.
        monitor().setSearch(QStringLiteral("sleep"));
        return view;
    }
    /// Processes and their pending stops are sampled on every other tick.
    void processTick() {
        ASSERT_TRUE(monitors.nextTick());
        if (monitor().tick() % 2 == 0) {
            ASSERT_TRUE(monitors.nextTick());
        }
    }
};

TEST_F(RealChildren, StopAsksTheProcessToStopWithSigterm) {
    Sleeper sleeper(false);
    ASSERT_GT(sleeper.pid(), 0);
    ASSERT_TRUE(sleeper.execed());
    auto view = pageWith(sleeper.pid());
    QTableView& table = *view->processList()->table();
    ASSERT_TRUE(stopCell(table, sleeper.pid()).isValid());
    EXPECT_EQ(stopCell(table, sleeper.pid()).data(StopRows::identifierRole),
              QStringLiteral("monitor.stop.") + QString::number(sleeper.pid()));

    ASSERT_TRUE(clickStop(table, sleeper.pid()));
    ASSERT_NE(view->stopDialog(), nullptr);
    EXPECT_EQ(view->stopDialog()->text(), QStringLiteral("Stop \u201Csleep\u201D (PID ") +
                                              QString::number(sleeper.pid()) + QStringLiteral(")?"));
    EXPECT_TRUE(view->stopDialog()->informativeText().endsWith(QStringLiteral(
        "\n\nIt is asked to stop (SIGTERM). Programs usually save and exit; unsaved work in it may be "
        "lost.")));
    ASSERT_NE(confirmButton(*view), nullptr);
    confirmButton(*view)->click();

    EXPECT_EQ(sleeper.endingSignal(), SIGTERM);
    EXPECT_EQ(monitor().message(), QStringLiteral("Asked sleep to stop (SIGTERM)."));
    ASSERT_NE(view->banner(), nullptr);
    EXPECT_EQ(stopLook(table, sleeper.pid()).text, QStringLiteral("Stopping\u2026"));
    processTick();
    EXPECT_FALSE(stopCell(table, sleeper.pid()).isValid()) << "gone from the list at the next process sample";
    EXPECT_TRUE(monitor().pendingStops().empty());
}

TEST_F(RealChildren, AChildThatIgnoresSigtermIsOfferedAForcedStopFiveSecondsLater) {
    Sleeper sleeper(true);
    ASSERT_GT(sleeper.pid(), 0);
    ASSERT_TRUE(sleeper.execed());
    auto view = pageWith(sleeper.pid());
    QTableView& table = *view->processList()->table();
    ASSERT_TRUE(clickStop(table, sleeper.pid()));
    ASSERT_NE(confirmButton(*view), nullptr);
    confirmButton(*view)->click();
    EXPECT_EQ(monitor().message(), QStringLiteral("Asked sleep to stop (SIGTERM)."));

    processTick();
    EXPECT_TRUE(sleeper.running()) << "SIGTERM is ignored";
    EXPECT_EQ(stopLook(table, sleeper.pid()).text, QStringLiteral("Stopping\u2026"));
    EXPECT_FALSE(clickStop(table, sleeper.pid())) << "no button while it is stopping";
    monitors.clock->advance(MonitorModel::forceStopAfter);
    EXPECT_EQ(stopLook(table, sleeper.pid()).text, QStringLiteral("Force Stop\u2026"));

    ASSERT_TRUE(clickStop(table, sleeper.pid()));
    ASSERT_NE(view->stopDialog(), nullptr);
    EXPECT_EQ(view->stopDialog()->text(), QStringLiteral("Force stop \u201Csleep\u201D (PID ") +
                                              QString::number(sleeper.pid()) + QStringLiteral(")?"));
    ASSERT_NE(confirmButton(*view), nullptr);
    EXPECT_EQ(confirmButton(*view)->text(), QStringLiteral("Force Stop"));
    confirmButton(*view)->click();

    EXPECT_EQ(sleeper.endingSignal(), SIGKILL);
    EXPECT_EQ(monitor().message(), QStringLiteral("sleep was forced to stop."));
    EXPECT_EQ(stopLook(table, sleeper.pid()).text, QStringLiteral("Stopping\u2026")) << "a new pending stop";
}

/// A child of the test started from `argv` (the program first), killed and reaped when
/// the test ends.
class Child {
public:
    explicit Child(std::vector<std::string> argv) {
        std::vector<char*> pointers;
        for (std::string& argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        if (::posix_spawn(&pid_, argv.front().c_str(), nullptr, nullptr, pointers.data(), environ) != 0)
            pid_ = -1;
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

TEST_F(RealChildren, AProgramNamedWithANewlineIsOneReadableRowInEveryList) {
    if (::access("/usr/bin/python3", X_OK) != 0 || ::access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "python3 or bash is missing";
    // A program file may be named anything: a copy of python3 named with a newline,
    // listening on a loopback port of its own, and a `sleep` started by `exec -a` with
    // that name as its argv[0] (which the lists do not show: they name the program).
    test::TempTree folder;
    const std::string named = folder.path("two\nlines (x)");
    std::filesystem::copy_file("/usr/bin/python3", named);
    std::filesystem::permissions(named, std::filesystem::perms::owner_all);
    Child listener({named, "-c",
                    "import socket, time\n"
                    "s = socket.socket()\n"
                    "s.bind(('127.0.0.1', 0))\n"
                    "s.listen()\n"
                    "time.sleep(600)\n"});
    Child renamed({"/bin/bash", "-c", "exec -a \"$0\" sleep 600", "two\nlines (x)"});
    ASSERT_GT(listener.pid(), 0);
    ASSERT_GT(renamed.pid(), 0);

    auto view = page({1100, 1400});
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(monitors.ticks(1));
    auto listening = [&] {
        return std::ranges::any_of(monitor().ports(),
                                   [&](const ListeningPort& port) { return port.pid == listener.pid(); });
    };
    for (int tick = 0; tick < 40 && !(listening() && monitor().process(renamed.pid()) &&
                                      monitor().process(renamed.pid())->name == "sleep");
         ++tick) {
        QTest::qWait(100);
        ASSERT_TRUE(monitors.nextTick());
    }
    ASSERT_TRUE(listening()) << "the copy listens";
    ASSERT_NE(monitor().process(renamed.pid()), nullptr);

    const QString shown = QStringLiteral("two\\x0Alines (x)");
    QTableView& processes = *view->processList()->table();
    QAbstractItemModel& rows = *processes.model();
    auto rowOf = [&](pid_t pid) {
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.index(row, ProcessTableModel::pid).data().toString() == QString::number(pid))
                return row;
        return -1;
    };
    for (pid_t pid : {listener.pid(), renamed.pid()}) {
        SCOPED_TRACE(pid);
        int row = rowOf(pid);
        ASSERT_GE(row, 0);
        for (int column = 0; column < rows.columnCount(); ++column)
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                EXPECT_FALSE(rows.index(row, column).data(role).toString().contains(QLatin1Char('\n')));
        EXPECT_EQ(processes.rowHeight(row), MonitorTable::rowHeight);
    }
    EXPECT_EQ(rows.index(rowOf(listener.pid()), ProcessTableModel::name).data().toString(), shown);
    EXPECT_EQ(rows.index(rowOf(listener.pid()), ProcessTableModel::program).data().toString(),
              QString::fromStdString(folder.root()) + QStringLiteral("/") + shown);
    EXPECT_EQ(rows.index(rowOf(renamed.pid()), ProcessTableModel::name).data().toString(),
              QStringLiteral("sleep"))
        << "argv[0] is not the program's name";

    QTableView& ports = *view->portList()->table();
    bool portRow = false;
    for (int row = 0; row < ports.model()->rowCount(); ++row) {
        QString program = ports.model()->index(row, PortTableModel::program).data().toString();
        if (program.endsWith(QStringLiteral("(PID ") + QString::number(listener.pid()) + QLatin1Char(')'))) {
            portRow = true;
            EXPECT_EQ(program,
                      shown + QStringLiteral(" (PID ") + QString::number(listener.pid()) + QLatin1Char(')'));
        }
    }
    EXPECT_TRUE(portRow);
    monitor().setSearch(QStringLiteral("lines"));
    QCoreApplication::processEvents();
    test::Pictures::grab(*view, "monitor-newline-name");

    ASSERT_TRUE(clickStop(processes, listener.pid()));
    ASSERT_NE(view->stopDialog(), nullptr);
    EXPECT_EQ(view->stopDialog()->text(), QStringLiteral("Stop \u201C") + shown +
                                              QStringLiteral("\u201D (PID ") +
                                              QString::number(listener.pid()) + QStringLiteral(")?"));
    EXPECT_FALSE(view->stopDialog()
                     ->informativeText()
                     .section(QStringLiteral("\n\n"), 0, 0)
                     .contains(QLatin1Char('\n')));
    test::Pictures::grab(*view->stopDialog(), "monitor-newline-stop-dialog");
    view->stopDialog()->reject();
}

TEST_F(RealChildren, ThisProgramAndProcessOneShowTheLock) {
    auto view = page();
    monitor().setShowAllUsers(true);
    view->show();
    ASSERT_TRUE(monitors.ticks(1));
    QTableView& table = *view->processList()->table();
    struct Case {
        std::int32_t pid;
        const char* reason;
    };
    const Case cases[] = {{::getpid(), "Brevanto does not stop itself."},
                          {1, "It belongs to another user or to the system."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        ASSERT_TRUE(stopCell(table, c.pid).isValid());
        StopButton::Look look = stopLook(table, c.pid);
        EXPECT_EQ(look.kind, StopButton::Kind::locked);
        EXPECT_EQ(look.tooltip, QString::fromUtf8(c.reason));
        EXPECT_EQ(stopCell(table, c.pid).data(StopRows::identifierRole), QVariant());
        EXPECT_FALSE(clickStop(table, c.pid));
    }
    EXPECT_FALSE(monitor().stopRequest());
}

} // namespace
} // namespace brevanto
