/*
 * Turns the kernel's tables and attribute files into the figures of a system reading. Whole tables
 * under the proc root go through parsedFile to a parser of ProcTables; devices under the sys root
 * are found by listing a folder and reading their attributes one by one. Disk and network totals
 * need both: the counters come from the proc table, and sysfs decides which rows count. Batteries
 * and thermal zones are only gathered here, and PowerSupplies and ThermalZones judge them. No
 * reading is kept between calls, so rates have to be worked out by the caller from two totals.
 */
#include "SystemMonitor/LinuxSystemSources.h"

#include "StorageDomain/SaturatingArithmetic.h"
#include "SystemMonitor/KernelFiles.h"
#include "SystemMonitor/ProcTables.h"
#include "SystemMonitor/ThermalZones.h"

#include <algorithm>
#include <cstdlib>

namespace brevanto {

namespace {

/// The hardware type of a loopback interface (ARPHRD_LOOPBACK) in /sys/class/net/<name>/type.
constexpr std::int64_t loopbackType = 772;

/// A /proc table through its parser; absent when the file cannot be read or parsed.
template <typename Parser>
auto parsedFile(const RawPath& root, std::string_view relative, Parser parse)
    -> decltype(parse(std::string_view())) {
    // This text goes away on return, so a parser's result must not hold views into it.
    std::optional<std::string> text = KernelFiles::read(root.appending(relative));
    if (!text)
        return std::nullopt;
    return parse(*text);
}

/// "prefix" followed by one or more digits.
bool isNumbered(std::string_view name, std::string_view prefix) {
    // "card0" passes; "card" has no digits, and "card0-DP-1" fails because the rest is not wholly
    // a number.
    return name.starts_with(prefix) && name.size() > prefix.size() &&
           KernelFiles::parseUnsigned(name.substr(prefix.size())).has_value();
}

} // namespace

LinuxSystemSources::LinuxSystemSources(RawPath procRoot, RawPath sysRoot)
    : procRoot_(std::move(procRoot))
    , sysRoot_(std::move(sysRoot)) {}

std::optional<std::vector<ProcessorTimes>> LinuxSystemSources::processorTimes() const {
    return parsedFile(procRoot_, "stat", ProcTables::processorTimes);
}

std::optional<SystemReading::Memory> LinuxSystemSources::memory() const {
    std::optional<SystemReading::Memory> memory = parsedFile(procRoot_, "meminfo", ProcTables::memory);
    // Without pressure stall information (kernels before 4.20, or booted with psi=0)
    // the file is missing or refuses reads.
    if (memory)
        memory->pressureLevel = parsedFile(procRoot_, "pressure/memory", ProcTables::pressureLevel);
    return memory;
}

std::optional<double> LinuxSystemSources::gpuUtilization() const {
    RawPath cards = sysRoot_.appending("class/drm");
    std::optional<std::int64_t> busiest;
    for (const std::string& name : KernelFiles::names(cards)) {
        // card0-DP-1 and the like are the card's connectors.
        if (!isNumbered(name, "card"))
            continue;
        RawPath device = cards.appending(name).appending("device");
        RawPath busyFile = device.appending("gpu_busy_percent");
        if (!KernelFiles::exists(busyFile))
            continue;
        // Asking a card that sleeps (a laptop's second graphics processor) for its load
        // would wake it at every reading; asleep, it is idle.
        bool asleep = KernelFiles::readValue(device.appending("power/runtime_status")) == "suspended";
        // The 0 of a sleeping card is a real reading: a machine whose only card sleeps reports
        // 0.0, not an absent load. A card awake whose file cannot be read is skipped.
        std::optional<std::int64_t> busy = asleep ? 0 : KernelFiles::readInteger(busyFile);
        if (busy && (!busiest || *busy > *busiest))
            busiest = busy;
    }
    if (!busiest)
        return std::nullopt;
    // Cards at 40 and 75 percent give 0.75. The clamp keeps a driver's figure outside 0 to 100
    // within the range of a fraction.
    return std::clamp(static_cast<double>(*busiest) / 100.0, 0.0, 1.0);
}

std::optional<BlockTotals> LinuxSystemSources::blockTotals() const {
    std::optional<std::vector<ProcTables::DiskCounters>> disks =
        parsedFile(procRoot_, "diskstats", ProcTables::diskCounters);
    if (!disks)
        return std::nullopt;
    RawPath block = sysRoot_.appending("block");
    // Stays at zero, not absent, when the table was read but none of its rows is a hardware disk.
    BlockTotals totals;
    for (const ProcTables::DiskCounters& disk : *disks) {
        // sysfs spells a "/" in a device name (cciss/c0d0) as "!".
        std::string sysfsName = disk.name;
        // Left as it is, the slash would split the name into two path levels, the lookup would
        // fail and the disk would drop out of the totals.
        std::ranges::replace(sysfsName, '/', '!');
        if (!KernelFiles::exists(block.appending(sysfsName).appending("device")))
            continue;
        totals.readBytes = saturatingAdd(totals.readBytes, disk.readBytes);
        totals.writtenBytes = saturatingAdd(totals.writtenBytes, disk.writtenBytes);
    }
    return totals;
}

std::optional<NetworkTotals> LinuxSystemSources::networkTotals() const {
    std::optional<std::vector<ProcTables::InterfaceCounters>> interfaces =
        parsedFile(procRoot_, "net/dev", ProcTables::interfaceCounters);
    if (!interfaces)
        return std::nullopt;
    RawPath net = sysRoot_.appending("class/net");
    NetworkTotals totals;
    for (const ProcTables::InterfaceCounters& interface : *interfaces) {
        // An absent type is not equal to the loopback one, so an interface whose type cannot be
        // read is still counted.
        if (KernelFiles::readInteger(net.appending(interface.name).appending("type")) == loopbackType)
            continue;
        totals.receivedBytes += interface.receivedBytes;
        totals.sentBytes += interface.sentBytes;
    }
    return totals;
}

// Gathers the raw attributes for battery() and isOnBattery(). An attribute that is missing or
// refuses to be read leaves its field absent and the supply stays in the list, because drivers
// differ in which ones they offer.
std::vector<PowerSupplies::PowerSupply> LinuxSystemSources::powerSupplies(bool withBatteryDetails) const {
    RawPath folder = sysRoot_.appending("class/power_supply");
    std::vector<PowerSupplies::PowerSupply> supplies;
    bool detailed = false;
    for (const std::string& name : KernelFiles::names(folder)) {
        RawPath supplyFolder = folder.appending(name);
        auto value = [&](std::string_view attribute) {
            return KernelFiles::readValue(supplyFolder.appending(attribute));
        };
        auto integer = [&](std::string_view attribute) {
            return KernelFiles::readInteger(supplyFolder.appending(attribute));
        };
        PowerSupplies::PowerSupply supply;
        supply.name = name;
        supply.type = value("type");
        supply.scope = value("scope");
        if (supply.type == "Mains")
            supply.online = integer("online");
        // The test looks at type and scope, so both must be filled in before it.
        if (PowerSupplies::isSystemBattery(supply)) {
            supply.status = value("status");
            if (withBatteryDetails && !detailed) {
                // PowerSupplies::battery takes the first supply that passes this same test, and
                // the list keeps the order read here. The battery read in full is therefore the
                // one it reports; a change to the order or the test on one side only would leave
                // its figures absent.
                detailed = true;
                supply.capacity = integer("capacity");
                supply.energyNow = integer("energy_now");
                supply.energyFull = integer("energy_full");
                supply.chargeNow = integer("charge_now");
                supply.chargeFull = integer("charge_full");
                supply.timeToEmptyNow = integer("time_to_empty_now");
                supply.timeToFullNow = integer("time_to_full_now");
                supply.cycleCount = integer("cycle_count");
                supply.health = value("health");
            }
        }
        supplies.push_back(std::move(supply));
    }
    return supplies;
}

std::optional<SystemReading::Battery> LinuxSystemSources::battery() const {
    return PowerSupplies::battery(powerSupplies(true));
}

bool LinuxSystemSources::isOnBattery() const {
    // The test needs only the mains' online figure and the batteries' status, so the slower
    // details are not read.
    return PowerSupplies::isOnBattery(powerSupplies(false));
}

ThermalState LinuxSystemSources::thermalState() const {
    RawPath folder = sysRoot_.appending("class/thermal");
    std::vector<ThermalZones::ThermalZone> zones;
    for (const std::string& name : KernelFiles::names(folder)) {
        if (!isNumbered(name, "thermal_zone"))
            continue;
        RawPath zoneFolder = folder.appending(name);
        ThermalZones::ThermalZone zone;
        zone.temperature = KernelFiles::readInteger(zoneFolder.appending("temp"));
        // Without a current temperature there is nothing to hold against the trip points, so the
        // zone is left out.
        if (!zone.temperature)
            continue;
        // Trip points are numbered from 0 without gaps.
        for (int i = 0;; ++i) {
            std::string prefix = "trip_point_" + std::to_string(i);
            std::optional<std::string> type = KernelFiles::readValue(zoneFolder.appending(prefix + "_type"));
            // The type file decides where the trip points end. A trip point whose temperature
            // alone cannot be read is skipped, and the loop goes on to the next number.
            if (!type)
                break;
            if (std::optional<std::int64_t> temperature =
                    KernelFiles::readInteger(zoneFolder.appending(prefix + "_temp")))
                zone.tripPoints.push_back({*type, *temperature});
        }
        // A zone without any usable trip point is passed on as well; what it means for the state
        // is left to ThermalZones.
        zones.push_back(std::move(zone));
    }
    return ThermalZones::thermalState(zones);
}

std::optional<SystemReading::LoadAverage> LinuxSystemSources::loadAverage() const {
    SystemReading::LoadAverage load{};
    // getloadavg returns how many averages it filled in, or -1. Fewer than asked for counts as a
    // failure, so the zeros left in the array are never taken for a load.
    if (::getloadavg(load.data(), static_cast<int>(load.size())) != static_cast<int>(load.size()))
        return std::nullopt;
    return load;
}

std::optional<double> LinuxSystemSources::uptime() const {
    return parsedFile(procRoot_, "uptime", ProcTables::uptime);
}

std::shared_ptr<const SystemSources> SystemSources::system() {
    // One instance on the real /proc and /sys for the whole program, made at the first call. It is
    // handed out as const and its methods change no members, so callers can share it.
    static const std::shared_ptr<const SystemSources> running = std::make_shared<LinuxSystemSources>();
    return running;
}

} // namespace brevanto
