/*
 * Drives the sampler with fake sources and made-up times, so each rate can be worked out by hand.
 * A test sets the counters, reads once to lay a baseline, changes the counters and reads again at
 * a later time. Disk, network and processor figures come from the difference between readings,
 * while memory, battery, load and the like pass straight through. The tests also fix what becomes
 * of a baseline when a source fails, a counter drops or time stands still, and the rules differ
 * between the sources.
 */
#include "SystemMonitor/SystemSampler.h"
#include "SystemMonitorTests/FakeSystemSources.h"

#include <gtest/gtest.h>
#include <limits>

namespace brevanto {
namespace {

// Ten below 2^64, so a counter that goes from here to 10 has moved by 20 in unsigned arithmetic,
// and one that goes to 0 by 10.
constexpr std::uint64_t nearWrap = std::numeric_limits<std::uint64_t>::max() - 9;

// A fixed base keeps the tests off the real clock. A double holds it plus whole seconds exactly,
// which suits the exact comparisons of rates below.
Date at(double seconds) {
    return Date::fromSecondsSince1970(1'800'000'000 + seconds);
}

// Members are initialised in the order they are declared, so `sources` must stay above the sampler
// that is built from it. The test keeps its own pointer to change the figures between readings.
struct Sampling {
    std::shared_ptr<test::FakeSystemSources> sources = std::make_shared<test::FakeSystemSources>();
    SystemSampler sampler{sources};
};

TEST(SystemSampler, TheFirstReadingLaysBaselinesAndPassesInstantFiguresThrough) {
    Sampling s;
    s.sources->times = std::vector<ProcessorTimes>{{0, 100, 50, 850}};
    s.sources->disk = BlockTotals{1000, 2000};
    s.sources->network = NetworkTotals{10, 20};
    s.sources->memoryFigures = SystemReading::Memory{8'000, 3'000, 2'000, 1'000, 0, 500, 0, 1};
    s.sources->gpu = 0.25;
    s.sources->batteryFigures = SystemReading::Battery{57, false, true, std::nullopt, 20, 312, "Good"};
    s.sources->thermal = ThermalState::serious;
    s.sources->load = SystemReading::LoadAverage{1.5, 1.25, 0.75};
    s.sources->secondsUp = 4321.5;

    SystemReading first = s.sampler.read(at(0));
    EXPECT_EQ(first.takenAt, at(0));
    EXPECT_FALSE(first.cpu);
    EXPECT_FALSE(first.diskReadRate);
    EXPECT_FALSE(first.diskWriteRate);
    EXPECT_FALSE(first.networkInRate);
    EXPECT_FALSE(first.networkOutRate);
    EXPECT_EQ(first.memory, s.sources->memoryFigures);
    EXPECT_EQ(first.gpuUtilization, 0.25);
    EXPECT_EQ(first.battery, s.sources->batteryFigures);
    EXPECT_EQ(first.thermalState, ThermalState::serious);
    EXPECT_EQ(first.loadAverage, s.sources->load);
    EXPECT_EQ(first.uptime, 4321.5);

    // The processor moves by 30 user, 10 system and 60 idle, 100 in all, hence 0.3 and 0.1. The
    // disk and network differences are divided by the 2 seconds between readings: 4000 bytes read
    // give 2000 a second.
    s.sources->times = std::vector<ProcessorTimes>{{0, 130, 60, 910}};
    s.sources->disk = BlockTotals{5000, 2000 + 8000};
    s.sources->network = NetworkTotals{10 + 3000, 20 + 500};
    SystemReading second = s.sampler.read(at(2));
    ASSERT_TRUE(second.cpu);
    EXPECT_DOUBLE_EQ(second.cpu->user, 0.3);
    EXPECT_DOUBLE_EQ(second.cpu->system, 0.1);
    EXPECT_DOUBLE_EQ(second.cpu->total, 0.4);
    EXPECT_EQ(second.cpu->perCore.size(), 1u);
    EXPECT_EQ(second.diskReadRate, 2000.0);
    EXPECT_EQ(second.diskWriteRate, 4000.0);
    EXPECT_EQ(second.networkInRate, 1500.0);
    EXPECT_EQ(second.networkOutRate, 250.0);
}

TEST(SystemSampler, ReadingsWithoutTimeMovingForwardHaveNoRatesButReplaceTheBaselines) {
    Sampling s;
    s.sources->disk = BlockTotals{0, 0};
    s.sources->network = NetworkTotals{0, 0};
    s.sampler.read(at(10));

    s.sources->disk = BlockTotals{100, 100};
    s.sources->network = NetworkTotals{100, 100};
    // First no time passes, then time runs backwards; neither gives a span to divide by.
    for (double sameOrEarlier : {10.0, 9.0}) {
        SystemReading reading = s.sampler.read(at(sameOrEarlier));
        EXPECT_FALSE(reading.diskReadRate) << sameOrEarlier;
        EXPECT_FALSE(reading.networkInRate) << sameOrEarlier;
    }

    // Measured from the last reading (100 at 9 s), not from the first.
    s.sources->disk = BlockTotals{300, 300};
    s.sources->network = NetworkTotals{300, 300};
    // 200 bytes over the 2 seconds since 9 s give 100. The first reading as baseline would give
    // 300, and the new counters with the old time of 10 s would give 200, so the figure tells the
    // mistakes apart.
    SystemReading later = s.sampler.read(at(11));
    EXPECT_EQ(later.diskReadRate, 100.0);
    EXPECT_EQ(later.networkInRate, 100.0);
}

TEST(SystemSampler, CountersThatWentDownGiveNoDiskMovementAndNoNetworkRates) {
    Sampling s;
    s.sources->disk = BlockTotals{10'000, 10'000};
    s.sources->network = NetworkTotals{10'000, 10'000};
    s.sampler.read(at(0));

    // A disk and an interface went away.
    s.sources->disk = BlockTotals{4'000, 12'000};
    s.sources->network = NetworkTotals{12'000, 4'000};
    SystemReading dropped = s.sampler.read(at(1));
    // Disk directions are judged apart: the read counter fell and gives 0, while the write counter
    // still shows its 2,000.
    EXPECT_EQ(dropped.diskReadRate, 0.0);
    EXPECT_EQ(dropped.diskWriteRate, 2'000.0);
    // Network directions are judged together: the received bytes rose by 2,000, yet the fall in
    // sent bytes takes away both rates.
    EXPECT_FALSE(dropped.networkInRate);
    EXPECT_FALSE(dropped.networkOutRate);

    s.sources->disk = BlockTotals{5'000, 12'000};
    s.sources->network = NetworkTotals{12'100, 4'300};
    // The lower counters became the baseline, so sent bytes move from 4,000 to 4,300 and give 300.
    SystemReading next = s.sampler.read(at(2));
    EXPECT_EQ(next.diskReadRate, 1'000.0);
    EXPECT_EQ(next.networkInRate, 100.0);
    EXPECT_EQ(next.networkOutRate, 300.0);
}

TEST(SystemSampler, ASourceThatFailsClearsItsBaselineSoTheNextReadingHasNoRateEither) {
    Sampling s;
    s.sources->disk = BlockTotals{0, 0};
    s.sources->network = NetworkTotals{0, 0};
    s.sampler.read(at(0));

    s.sources->disk.reset();
    s.sources->network.reset();
    SystemReading failed = s.sampler.read(at(1));
    EXPECT_FALSE(failed.diskReadRate);
    EXPECT_FALSE(failed.networkInRate);

    s.sources->disk = BlockTotals{500, 500};
    s.sources->network = NetworkTotals{500, 500};
    // Had the zeros from the first reading been kept through the failure, this would show 250 a
    // second over 2 seconds. Instead this reading only lays a new baseline.
    SystemReading afterwards = s.sampler.read(at(2));
    EXPECT_FALSE(afterwards.diskReadRate);
    EXPECT_FALSE(afterwards.networkInRate);

    s.sources->disk = BlockTotals{1500, 500};
    EXPECT_EQ(s.sampler.read(at(3)).diskReadRate, 1000.0);
}

TEST(SystemSampler, ProcessorUseComparesEachProcessorWithItsOwnCounters) {
    struct Case {
        const char* what;
        // Each entry is the processor's number followed by its user, system and idle counters.
        std::vector<ProcessorTimes> before;
        std::vector<ProcessorTimes> after;
        std::optional<SystemReading::CPU> expected;
    };
    // Total, user and system are shares of the summed differences, not averages of the processors.
    // In the first case 60 user, 20 system and 120 idle make 200, hence 0.3 and 0.1. In the second
    // the unmoved processor adds nothing to the sum, so the total stays 0.5. In the wrapped case
    // the differences are 20, 10 and 20.
    const Case cases[] = {
        {"two processors, one busy and one idle",
         {{0, 0, 0, 0}, {1, 0, 0, 0}},
         {{0, 60, 20, 20}, {1, 0, 0, 100}},
         SystemReading::CPU{0.4, 0.3, 0.1, {0.8, 0.0}}},
        {"a processor whose counters did not move counts 0",
         {{0, 10, 10, 10}, {1, 5, 5, 5}},
         {{0, 20, 10, 20}, {1, 5, 5, 5}},
         SystemReading::CPU{0.5, 0.5, 0.0, {0.5, 0.0}}},
        {"counters that wrapped past 2^64 give the small difference",
         {{0, nearWrap, nearWrap, nearWrap}},
         {{0, 10, 0, 10}},
         SystemReading::CPU{0.6, 0.4, 0.2, {0.6}}},
        {"a counter that went back counts as no time",
         {{0, 100, 100, 1000}},
         {{0, 150, 150, 990}},
         SystemReading::CPU{1.0, 0.5, 0.5, {1.0}}},
        {"no time passed on any processor", {{0, 1, 1, 1}}, {{0, 1, 1, 1}}, std::nullopt},
        {"fewer processors (one went offline)", {{0, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 50, 0, 50}}, std::nullopt},
        {"as many processors but not the same ones",
         {{0, 0, 0, 0}, {1, 0, 0, 0}},
         {{0, 50, 0, 50}, {2, 50, 0, 50}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        // A new sampler for each case, so no baseline carries over from the one before.
        Sampling s;
        s.sources->times = c.before;
        s.sampler.read(at(0));
        s.sources->times = c.after;
        std::optional<SystemReading::CPU> cpu = s.sampler.read(at(1)).cpu;
        // Presence must match before either value is dereferenced; the cases that expect no figure
        // end at the check below.
        ASSERT_EQ(cpu.has_value(), c.expected.has_value()) << c.what;
        if (!cpu)
            continue;
        EXPECT_DOUBLE_EQ(cpu->total, c.expected->total) << c.what;
        EXPECT_DOUBLE_EQ(cpu->user, c.expected->user) << c.what;
        EXPECT_DOUBLE_EQ(cpu->system, c.expected->system) << c.what;
        ASSERT_EQ(cpu->perCore.size(), c.expected->perCore.size()) << c.what;
        for (std::size_t i = 0; i < cpu->perCore.size(); ++i)
            EXPECT_DOUBLE_EQ(cpu->perCore[i], c.expected->perCore[i]) << c.what << " processor " << i;
    }
}

TEST(SystemSampler, ProcessorUseAfterAChangeOrAFailedReadMeasuresFromTheRightBaseline) {
    Sampling s;
    s.sources->times = std::vector<ProcessorTimes>{{0, 0, 0, 0}, {1, 0, 0, 0}};
    s.sampler.read(at(0));

    // Unreadable: no figure, and the baseline stays.
    s.sources->times.reset();
    EXPECT_FALSE(s.sampler.read(at(1)).cpu);
    s.sources->times = std::vector<ProcessorTimes>{{0, 10, 0, 10}, {1, 10, 0, 10}};
    // Measured from the reading at 0 s, across the failed one. This differs from disk and network,
    // whose baselines a failure clears.
    std::optional<SystemReading::CPU> afterFailure = s.sampler.read(at(2)).cpu;
    ASSERT_TRUE(afterFailure);
    EXPECT_DOUBLE_EQ(afterFailure->total, 0.5);

    // A processor went offline: one reading without, then measured from the new set.
    s.sources->times = std::vector<ProcessorTimes>{{0, 20, 0, 20}};
    EXPECT_FALSE(s.sampler.read(at(3)).cpu);
    s.sources->times = std::vector<ProcessorTimes>{{0, 20, 10, 30}};
    std::optional<SystemReading::CPU> afterChange = s.sampler.read(at(4)).cpu;
    ASSERT_TRUE(afterChange);
    // From the reading at 3 s, system and idle each moved by 10, hence 0.5. Measured from the
    // reading at 2 s it would be 10 of 40, or 0.25.
    EXPECT_DOUBLE_EQ(afterChange->system, 0.5);
    EXPECT_EQ(afterChange->perCore.size(), 1u);
}

} // namespace
} // namespace brevanto
