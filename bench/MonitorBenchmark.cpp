// The monitor's refresh on a machine with many processes:
//
//   monitor-benchmark [CHILDREN] [RUNS]
//
// starts CHILDREN `sleep 600` children (2,000 unless told), then times one tick's pool
// work as the monitor runs it on a process tick (the system reading, every process, the
// listening ports of the user's own and the pruning of pending stops), RUNS times (30
// unless told), and reports its median and 99th percentile. Then the monitor model itself
// samples on the application's pool and clock for RUNS ticks while a 1 ms timer on the
// GUI thread watches for stalls (the GUI thread only applies each tick's result), beside
// the same watch for as long with nothing sampling. The children are killed and reaped
// at the end. The last line is one JSON object.

#include "Model/AsyncWork.h"
#include "Model/Clock.h"
#include "Monitor/MonitorModel.h"
#include "Monitor/MonitorSampling.h"
#include "StallProbe.h"
#include "SystemMonitor/ProcessSources.h"
#include "SystemMonitor/SystemSources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace brevanto;

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

/// `count` children running `sleep 600`; fewer when the system refuses more.
std::vector<pid_t> startSleepers(int count) {
    std::string program = ::access("/usr/bin/sleep", X_OK) == 0 ? "/usr/bin/sleep" : "/bin/sleep";
    char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("600"), nullptr};
    std::vector<pid_t> children;
    children.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        pid_t pid = -1;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            break;
        children.push_back(pid);
    }
    return children;
}

void stop(const std::vector<pid_t>& children) {
    for (pid_t pid : children)
        ::kill(pid, SIGKILL);
    for (pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int count = argc > 1 ? std::max(0, std::atoi(argv[1])) : 2000;
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;

    std::vector<pid_t> children = startSleepers(count);
    // Every child has left posix_spawn's vfork for its own program before the first pass.
    ::usleep(500'000);

    // One tick's pool work, timed on this thread.
    MonitorSampling sampling(SystemSources::system(), ProcessSources::system());
    std::vector<double> ticks;
    std::size_t rows = 0, ports = 0;
    for (int run = 0; run <= runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        MonitorSampling::Tick tick = sampling.take(Date::now(), true, {});
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rows = tick.processes ? tick.processes->size() : 0;
        ports = tick.ports.size();
        // The first pass only sets the processor baselines.
        if (run > 0)
            ticks.push_back(ms);
    }

    // The model on the application's pool and clock, with a watch on the GUI thread.
    AsyncWork work;
    auto clock = std::make_shared<QtClock>();
    MonitorModel monitor(MonitorServices{.clock = clock, .work = &work});
    bench::StallProbe probe;
    // The same wait with nothing sampling first: what the machine's load alone costs the
    // GUI thread.
    probe.phase = "idle";
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < static_cast<qint64>(runs) * 2'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    probe.phase = "sampling";
    monitor.attach();
    while (monitor.tick() < runs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    monitor.detach();

    stop(children);
    std::printf("children %zu, processes listed %zu, listening ports %zu\n", children.size(), rows, ports);
    std::printf("one process tick's pool work: p50 %.1f ms, p99 %.1f ms over %d runs\n",
                percentile(ticks, 0.5), percentile(ticks, 0.99), runs);
    std::printf("the GUI thread's longest stall over %d ticks of the model: %.1f ms (%.1f ms as long idle)\n",
                runs, probe.byPhase["sampling"], probe.byPhase["idle"]);
    std::printf("{\"children\": %zu, \"processes\": %zu, \"tick_p50_ms\": %.2f, \"tick_p99_ms\": %.2f, "
                "\"gui_longest_stall_ms\": %.2f, \"gui_longest_stall_idle_ms\": %.2f}\n",
                children.size(), rows, percentile(ticks, 0.5), percentile(ticks, 0.99),
                probe.byPhase["sampling"], probe.byPhase["idle"]);
    return 0;
}
