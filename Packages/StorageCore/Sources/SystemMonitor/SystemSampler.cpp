#include "SystemMonitor/SystemSampler.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace brevanto {

namespace {

/// Ticks between two readings of a counter that only grows. A wrap past 2^64 still gives
/// the small true difference; a counter that went back (the kernel's I/O-wait time may)
/// counts as no time rather than as nearly 2^64 ticks.
std::uint64_t ticksBetween(std::uint64_t before, std::uint64_t now) {
    std::uint64_t delta = now - before;
    return delta > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? 0 : delta;
}

bool sameProcessors(const std::vector<ProcessorTimes>& a, const std::vector<ProcessorTimes>& b) {
    return std::ranges::equal(a, b, {}, &ProcessorTimes::number, &ProcessorTimes::number);
}

/// A rate that a view can show: finite and never negative.
double shownRate(double difference, double seconds) {
    double rate = difference / seconds;
    return std::isfinite(rate) && rate > 0 ? rate : 0;
}

} // namespace

SystemSampler::SystemSampler(std::shared_ptr<const SystemSources> sources)
    : sources_(std::move(sources)) {}

SystemReading SystemSampler::read(Date now) {
    const SystemSources& sources = *sources_;
    SystemReading reading;
    reading.takenAt = now;
    reading.loadAverage = sources.loadAverage();
    std::optional<BlockTotals> disk = sources.blockTotals();
    std::optional<NetworkTotals> network = sources.networkTotals();
    reading.cpu = cpu(sources.processorTimes());
    reading.memory = sources.memory();
    reading.gpuUtilization = sources.gpuUtilization();
    reading.battery = sources.battery();
    reading.thermalState = sources.thermalState();
    reading.uptime = sources.uptime();

    if (disk && previousDisk_ && now > previousDisk_->at) {
        double seconds = now.secondsSince(previousDisk_->at);
        const BlockTotals& before = previousDisk_->totals;
        // Totals drop when a disk goes away: that reading moved nothing it can show.
        reading.diskReadRate =
            shownRate(static_cast<double>(saturatingSubtract(disk->readBytes, before.readBytes)), seconds);
        reading.diskWriteRate = shownRate(
            static_cast<double>(saturatingSubtract(disk->writtenBytes, before.writtenBytes)), seconds);
    }
    if (network && previousNetwork_ && now > previousNetwork_->at) {
        double seconds = now.secondsSince(previousNetwork_->at);
        const NetworkTotals& before = previousNetwork_->totals;
        // A sum that went down (an interface went away) says nothing about this interval.
        if (network->receivedBytes >= before.receivedBytes && network->sentBytes >= before.sentBytes) {
            reading.networkInRate =
                shownRate(static_cast<double>(network->receivedBytes - before.receivedBytes), seconds);
            reading.networkOutRate =
                shownRate(static_cast<double>(network->sentBytes - before.sentBytes), seconds);
        }
    }

    // A source that failed clears its baseline: the next rate must not span the gap.
    previousDisk_ = disk ? std::optional<DiskBaseline>(DiskBaseline{*disk, now}) : std::nullopt;
    previousNetwork_ =
        network ? std::optional<NetworkBaseline>(NetworkBaseline{*network, now}) : std::nullopt;
    return reading;
}

std::optional<SystemReading::CPU> SystemSampler::cpu(std::optional<std::vector<ProcessorTimes>> times) {
    if (!times)
        return std::nullopt;
    if (!previousTimes_ || !sameProcessors(*previousTimes_, *times)) {
        previousTimes_ = std::move(times);
        return std::nullopt;
    }

    SystemReading::CPU result;
    result.perCore.reserve(times->size());
    double userSum = 0;
    double systemSum = 0;
    double grandSum = 0;
    for (std::size_t i = 0; i < times->size(); ++i) {
        const ProcessorTimes& before = (*previousTimes_)[i];
        const ProcessorTimes& now = (*times)[i];
        double user = static_cast<double>(ticksBetween(before.user, now.user));
        double system = static_cast<double>(ticksBetween(before.system, now.system));
        double idle = static_cast<double>(ticksBetween(before.idle, now.idle));
        double all = user + system + idle;
        result.perCore.push_back(all > 0 ? (user + system) / all : 0);
        userSum += user;
        systemSum += system;
        grandSum += all;
    }
    previousTimes_ = std::move(times);
    if (grandSum <= 0)
        return std::nullopt;
    result.user = userSum / grandSum;
    result.system = systemSum / grandSum;
    result.total = (userSum + systemSum) / grandSum;
    return result;
}

} // namespace brevanto
