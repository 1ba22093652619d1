#pragma once
// The monitor model over the core's fake sources, a fake clock and a pool of its own, with
// a registry of running applications the test fills; processes written by hand; and a
// wait for the loop's ticks, whose readings come back from the pool.

#include "Monitor/MonitorModel.h"
#include "SystemMonitorTests/FakeProcessSources.h"
#include "SystemMonitorTests/FakeSystemSources.h"
#include "TestSupport/FakeClock.h"

#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace brevanto::test {

class FakeRunningApplications final : public RunningApplications {
public:
    std::map<std::int32_t, RunningApplication> running;
    bool accepts = true;
    std::vector<std::int32_t> quitRequests;

    std::optional<RunningApplication> application(std::int32_t pid) const override {
        auto found = running.find(pid);
        return found == running.end() ? std::nullopt : std::optional(found->second);
    }
    bool requestQuit(std::int32_t pid) override {
        quitRequests.push_back(pid);
        return accepts;
    }
};

/// A process as the fake sources report it, started `startTicks` after boot.
struct ProcessShape {
    std::string name;
    bool own = true;
    std::optional<std::int64_t> resident = 1'000'000;
    std::optional<std::string> executable = std::nullopt;
    std::uint64_t startTicks = 100;
    std::uint64_t cpuTicks = 0;
};

struct MonitorFixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<AsyncWork> work = std::make_shared<AsyncWork>();
    std::shared_ptr<FakeSystemSources> system = std::make_shared<FakeSystemSources>();
    std::shared_ptr<FakeProcessSources> processes = std::make_shared<FakeProcessSources>();
    std::shared_ptr<FakeRunningApplications> applications = std::make_shared<FakeRunningApplications>();
    /// Set to use the running system's sources and the real terminator.
    bool realSystem = false;
    std::unique_ptr<MonitorModel> monitor;

    ~MonitorFixture() {
        // The model goes before the pool that may still run its last tick.
        monitor.reset();
    }

    MonitorModel& make() {
        MonitorServices services{.clock = clock, .work = work.get()};
        if (!realSystem) {
            services.system = system;
            services.processes = processes;
            services.applications = applications;
        }
        monitor = std::make_unique<MonitorModel>(std::move(services));
        return *monitor;
    }

    /// Adds a process to the fake sources: the user's own, or another user's.
    ProcessFacts& add(std::int32_t pid, const ProcessShape& shape) {
        std::uint32_t user = shape.own ? ::getuid() : ::getuid() + 1000;
        ProcessFacts facts;
        facts.stat = {.command = shape.name.substr(0, 15),
                      .state = 'S',
                      .parentPID = 1,
                      .sessionID = 1,
                      .cpuTicks = shape.cpuTicks,
                      .startTicks = shape.startTicks};
        facts.status = {.realUserID = user, .effectiveUserID = user, .residentBytes = shape.resident};
        if (shape.executable)
            facts.executable = RawPath(*shape.executable);
        return processes->add(pid, std::move(facts));
    }

    /// Waits until the loop has taken `count` ticks in all.
    bool ticks(int count) const {
        return QTest::qWaitFor([&] { return monitor->tick() >= count; }, 30'000);
    }
    /// Moves the clock to the next tick and waits for its readings.
    bool nextTick() {
        int now = monitor->tick();
        clock->advance(MonitorModel::period);
        return ticks(now + 1);
    }
};

/// The row of process `pid` in `rows`.
inline const ProcessRow* rowOf(const std::vector<ProcessRow>& rows, std::int32_t pid) {
    for (const ProcessRow& row : rows)
        if (row.identity.pid == pid)
            return &row;
    return nullptr;
}

} // namespace brevanto::test
