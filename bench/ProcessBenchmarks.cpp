// The monitor's process list and listening ports read from this machine's /proc, as the
// monitor reads them every 4 seconds: a sample of every process, and the TCP listeners of
// the user's own processes; and the open-file inspection of deleted files still held
// (descriptors, mappings and programs), as the System Data pass makes it; and one tool
// run through the command runner, whose keeper process is forked from a process of the
// size given in MiB (touched, as an application's heap is). Part of micro-benchmarks; the
// figures depend on how many processes, descriptors and mappings the machine has, which
// each run reports.

#include "Scanner/ChildProcess.h"
#include "Scanner/OpenFileDescriptorInspector.h"
#include "SystemMonitor/ProcessSampler.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using namespace brevanto;

void processSample(benchmark::State& state) {
    ProcessSampler sampler;
    std::size_t processes = 0;
    for (auto _ : state) {
        std::vector<ProcessRow> rows = sampler.sample();
        processes = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["processes"] = static_cast<double>(processes);
}
BENCHMARK(processSample)->Unit(benchmark::kMillisecond)->UseRealTime();

void listeningPortsOfOwnProcesses(benchmark::State& state) {
    std::vector<std::int32_t> own;
    for (const ProcessRow& row : ProcessSampler().sample())
        if (row.isOwn)
            own.push_back(row.id());
    std::size_t ports = 0;
    for (auto _ : state) {
        std::vector<ListeningPort> found = ProcessSampler::listeningPorts(own);
        ports = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["processes"] = static_cast<double>(own.size());
    state.counters["ports"] = static_cast<double>(ports);
}
BENCHMARK(listeningPortsOfOwnProcesses)->Unit(benchmark::kMillisecond)->UseRealTime();

void deletedFilesStillHeld(benchmark::State& state) {
    OpenFileDescriptorInspector inspector;
    UnlinkedOpenFileReport report;
    for (auto _ : state) {
        report = inspector.inspect(Date::now());
        benchmark::DoNotOptimize(report);
    }
    state.counters["processes"] = static_cast<double>(report.processesInspected);
    state.counters["files"] = static_cast<double>(report.files.size());
}
BENCHMARK(deletedFilesStillHeld)->Unit(benchmark::kMillisecond)->UseRealTime();

void toolRunThroughItsKeeper(benchmark::State& state) {
    std::vector<char> heap(static_cast<std::size_t>(state.range(0)) << 20, 1);
    benchmark::DoNotOptimize(heap.data());
    for (auto _ : state) {
        auto run = ChildProcess::run("/bin/true", {}, std::chrono::seconds(20), 4096);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(toolRunThroughItsKeeper)
    ->Arg(0)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
