/*
 * Checks what LinuxSystemSources makes of small proc and sys trees that each test writes for
 * itself. Machine lays the files out and points the sources at them; the battery, thermal and
 * graphics tests run tables of cases, with a new Machine for each case so no file carries over.
 * Much of what is checked is how gaps are told from zeros: a figure that cannot be read is absent,
 * while the thermal state and the on-battery answer, which have no absent form, fall back to
 * nominal and false.
 */
#include "SystemMonitor/LinuxSystemSources.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <map>

namespace brevanto {
namespace {

using Files = std::map<std::string, std::string>;

/// A fixture /proc and /sys, each file given by its path below the tree.
struct Machine {
    // Has to be declared before sources, whose initializer asks it for paths; members are built in
    // the order they are declared.
    test::TempTree tree;
    // Built before the constructor body writes any file, so the tests also depend on the files
    // being read when a figure is asked for, not on construction.
    LinuxSystemSources sources{RawPath(tree.path("proc")), RawPath(tree.path("sys"))};

    // The two folders are made even with no files given, so an empty machine has a readable but
    // bare proc and sys. A path that ends in a slash becomes a folder and its contents are
    // ignored.
    explicit Machine(const Files& files = {}) {
        tree.makeDirectory("proc");
        tree.makeDirectory("sys");
        for (const auto& [path, contents] : files)
            if (path.ends_with("/"))
                tree.makeDirectory(path);
            else
                tree.writeFile(path, contents);
    }
};

// Joins two sets of files. On a path both hold, insert keeps the one from base, so more can add
// files but not override them.
Files with(Files base, const Files& more) {
    base.insert(more.begin(), more.end());
    return base;
}

TEST(LinuxSystemSources, DiskTotalsCountOnlyWholeHardwareDisks) {
    // Counting all rows would count the same bytes more than once: the 90 sectors read from sda1
    // are already in the 100 of sda, and dm and md devices pass their traffic on to disks below
    // them. A device folder in /sys/block marks the disks that count. The kernel writes the slash
    // of cciss/c0d0 as an exclamation mark there, since a folder name cannot hold a slash.
    Machine machine({
        {"proc/diskstats", "   8       0 sda 10 0 100 1 10 0 1000 1 0 1 1 0 0 0 0 0 0\n"
                           "   8       1 sda1 10 0 90 1 10 0 900 1 0 1 1 0 0 0 0 0 0\n"
                           "   7       0 loop0 10 0 50 1 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
                           " 253       0 dm-0 10 0 80 1 10 0 800 1 0 1 1 0 0 0 0 0 0\n"
                           "   9       0 md0 10 0 70 1 10 0 700 1 0 1 1 0 0 0 0 0 0\n"
                           " 252       0 zram0 10 0 60 1 10 0 600 1 0 1 1 0 0 0 0 0 0\n"
                           " 259       0 nvme0n1 10 0 4 1 10 0 8 1 0 1 1 0 0 0 0 0 0\n"
                           " 259       1 nvme0n1p1 10 0 4 1 10 0 8 1 0 1 1 0 0 0 0 0 0\n"
                           " 104       0 cciss/c0d0 10 0 2 1 10 0 2 1 0 1 1 0 0 0 0 0 0\n"},
        // Partitions are not in /sys/block; loop, dm, md and zram have no device there.
        {"sys/block/sda/device/", ""},
        {"sys/block/nvme0n1/device/", ""},
        {"sys/block/cciss!c0d0/device/", ""},
        {"sys/block/loop0/", ""},
        {"sys/block/dm-0/", ""},
        {"sys/block/md0/md/", ""},
        {"sys/block/zram0/", ""},
    });
    // The figures are sectors of 512 bytes, whatever the disk's own sector size: 106 read make
    // 54,272 bytes and 1010 written make 517,120.
    EXPECT_EQ(machine.sources.blockTotals(), (BlockTotals{(100 + 4 + 2) * 512, (1000 + 8 + 2) * 512}));

    Machine empty;
    EXPECT_EQ(empty.sources.blockTotals(), std::nullopt);
    // The row belongs to a disk that counts but ends before the sector columns, so the whole total
    // is absent rather than too small.
    Machine damaged({{"proc/diskstats", "   8 0 sda 1 2\n"}, {"sys/block/sda/device/", ""}});
    EXPECT_EQ(damaged.sources.blockTotals(), std::nullopt);
}

TEST(LinuxSystemSources, NetworkTotalsLeaveLoopbackOutByItsTypeAndWrap) {
    // Type 772 marks loopback, and the interface is left out by that number, not by being called
    // lo. An interface with no type file is counted, since nothing shows it to be loopback.
    Machine machine({
        {"proc/net/dev", "Inter-|   Receive |  Transmit\n"
                         " face |bytes    packets|bytes    packets\n"
                         "    lo: 5000 1 0 0 0 0 0 0 5000 1 0 0 0 0 0 0\n"
                         "  eth0: 18446744073709551615 1 0 0 0 0 0 0 300 1 0 0 0 0 0 0\n"
                         " wlan0: 11 1 0 0 0 0 0 0 20 1 0 0 0 0 0 0\n"
                         // Gone between the two files: no type, still counted.
                         "  tun0: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"},
        {"sys/class/net/lo/type", "772\n"},
        {"sys/class/net/eth0/type", "1\n"},
        {"sys/class/net/wlan0/type", "1\n"},
    });
    // Received: eth0 stands at the highest 64-bit value, so adding 11 from wlan0 wraps to 10, and
    // tun0 makes it 11. Sent: 300 + 20 + 1 = 321. Unsigned wrapping is harmless to a later
    // difference of two totals, which comes out right modulo 2^64.
    EXPECT_EQ(machine.sources.networkTotals(), (NetworkTotals{10 + 1, 321}));
    Machine empty;
    EXPECT_EQ(empty.sources.networkTotals(), std::nullopt);
}

TEST(LinuxSystemSources, TheBatteryIsTheFirstSystemBatteryAndOnBatteryNeedsItDischarging) {
    // The adapter is present but unplugged, which is not the same as having no mains supply
    // listed; the cases cover both.
    const Files mainsOffline = {{"sys/class/power_supply/AC/type", "Mains\n"},
                                {"sys/class/power_supply/AC/online", "0\n"}};
    const Files mainsOnline = {{"sys/class/power_supply/AC/type", "Mains\n"},
                               {"sys/class/power_supply/AC/online", "1\n"}};
    // The time left is in seconds in the file and in minutes in the reading: 11100 / 60 = 185.
    const Files discharging = {{"sys/class/power_supply/BAT0/type", "Battery\n"},
                               {"sys/class/power_supply/BAT0/status", "Discharging\n"},
                               {"sys/class/power_supply/BAT0/capacity", "57\n"},
                               {"sys/class/power_supply/BAT0/time_to_empty_now", "11100\n"},
                               {"sys/class/power_supply/BAT0/cycle_count", "312\n"},
                               {"sys/class/power_supply/BAT0/health", "Good\n"}};
    using Battery = SystemReading::Battery;
    struct Case {
        const char* what;
        Files files;
        // The values stand for percent, charging, plugged in, minutes to empty, minutes to full,
        // cycle count and health. An absent battery means the machine has none, while an empty
        // Battery means there is one that tells nothing usable.
        std::optional<Battery> battery;
        // Kept apart from battery because it cannot be worked out from it: the reading shows the
        // first battery only, while any system battery that discharges counts here, unless an
        // adapter is online.
        bool onBattery;
    };
    // Without a capacity file the percent comes from the energy or charge pair: 30,000,000 of
    // 40,000,000 is 75, and 4,100,000 of 4,000,000 would be 102.5 and is held to 100. If the full
    // figure is 0 there is nothing to divide by, so the current figure is taken as a percent when
    // it can be one, as 80 can and 45,000,000 cannot. An unreadable time leaves only that field
    // absent. Supplies with scope Device power something attached, such as a mouse, and count
    // neither as the battery nor as running on it.
    const Case cases[] = {
        {"no power supplies", {}, std::nullopt, false},
        {"mains only", mainsOnline, std::nullopt, false},
        {"discharging, adapter unplugged", with(mainsOffline, discharging),
         Battery{57, false, false, 185, std::nullopt, 312, "Good"}, true},
        {"discharging with no mains supply listed", discharging,
         Battery{57, false, false, 185, std::nullopt, 312, "Good"}, true},
        {"adapter plugged in", with(mainsOnline, discharging),
         Battery{57, false, true, 185, std::nullopt, 312, "Good"}, false},
        {"charging from energy figures",
         with(mainsOnline, {{"sys/class/power_supply/BAT1/type", "Battery\n"},
                            {"sys/class/power_supply/BAT1/status", "Charging\n"},
                            {"sys/class/power_supply/BAT1/energy_now", "30000000\n"},
                            {"sys/class/power_supply/BAT1/energy_full", "40000000\n"},
                            {"sys/class/power_supply/BAT1/time_to_full_now", "4800\n"}}),
         Battery{75, true, true, std::nullopt, 80, std::nullopt, std::nullopt}, false},
        {"charge figures a little beyond full",
         {{"sys/class/power_supply/BAT0/type", "Battery\n"},
          {"sys/class/power_supply/BAT0/status", "Full\n"},
          {"sys/class/power_supply/BAT0/charge_now", "4100000\n"},
          {"sys/class/power_supply/BAT0/charge_full", "4000000\n"}},
         Battery{100, false, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         false},
        {"full 0, current 80",
         {{"sys/class/power_supply/BAT0/type", "Battery\n"},
          {"sys/class/power_supply/BAT0/charge_now", "80\n"},
          {"sys/class/power_supply/BAT0/charge_full", "0\n"}},
         Battery{80, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         false},
        {"full 0 and a current that cannot be a percent",
         {{"sys/class/power_supply/BAT0/type", "Battery\n"},
          {"sys/class/power_supply/BAT0/energy_now", "45000000\n"},
          {"sys/class/power_supply/BAT0/energy_full", "0\n"}},
         Battery{},
         false},
        {"a driver that cannot answer for the time left",
         {{"sys/class/power_supply/BAT0/type", "Battery\n"},
          {"sys/class/power_supply/BAT0/status", "Discharging\n"},
          {"sys/class/power_supply/BAT0/capacity", "40\n"},
          {"sys/class/power_supply/BAT0/time_to_empty_now", "\n"}},
         Battery{40, false, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         true},
        {"a mouse's battery first in name order is not the machine's",
         with(discharging, {{"sys/class/power_supply/AAA-mouse-battery/type", "Battery\n"},
                            {"sys/class/power_supply/AAA-mouse-battery/scope", "Device\n"},
                            {"sys/class/power_supply/AAA-mouse-battery/status", "Discharging\n"},
                            {"sys/class/power_supply/AAA-mouse-battery/capacity", "5\n"}}),
         Battery{57, false, false, 185, std::nullopt, 312, "Good"}, true},
        {"only a headset's battery, discharging",
         with(mainsOffline, {{"sys/class/power_supply/hs/type", "Battery\n"},
                             {"sys/class/power_supply/hs/scope", "Device\n"},
                             {"sys/class/power_supply/hs/status", "Discharging\n"}}),
         std::nullopt, false},
        {"a second battery discharging while the first is idle",
         with(mainsOffline, {{"sys/class/power_supply/BAT0/type", "Battery\n"},
                             {"sys/class/power_supply/BAT0/status", "Not charging\n"},
                             {"sys/class/power_supply/BAT0/capacity", "90\n"},
                             {"sys/class/power_supply/BAT1/type", "Battery\n"},
                             {"sys/class/power_supply/BAT1/status", "Discharging\n"}}),
         Battery{90, false, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, true},
    };
    for (const Case& c : cases) {
        Machine machine(c.files);
        // The case's text is added to the failure message, as the line number alone would not tell
        // which row failed.
        EXPECT_EQ(machine.sources.battery(), c.battery) << c.what;
        EXPECT_EQ(machine.sources.isOnBattery(), c.onBattery) << c.what;
    }
}

TEST(LinuxSystemSources, ThermalStateIsTheHottestTripPointAnyZoneReached) {
    // Makes the files of one thermal zone, with its trip points numbered from 0 in the order
    // given. Temperatures are in thousandths of a degree Celsius, so 90000 is 90 degrees. Zones
    // with different numbers share no path and can be joined by with.
    auto zone = [](int n, const char* temp, std::vector<std::pair<const char*, const char*>> trips) {
        std::string folder = "sys/class/thermal/thermal_zone" + std::to_string(n) + "/";
        Files files{{folder + "temp", temp}};
        for (std::size_t i = 0; i < trips.size(); ++i) {
            files[folder + "trip_point_" + std::to_string(i) + "_type"] = trips[i].first;
            files[folder + "trip_point_" + std::to_string(i) + "_temp"] = trips[i].second;
        }
        return files;
    };
    // Active is where a fan starts, which is ordinary running and must not raise the state.
    const std::vector<std::pair<const char*, const char*>> laptop = {
        {"active\n", "60000\n"}, {"passive\n", "90000\n"}, {"hot\n", "100000\n"}, {"critical\n", "105000\n"}};
    struct Case {
        const char* what;
        Files files;
        ThermalState expected;
    };
    // Reaching a passive point gives serious, and a hot or critical one gives critical; being
    // exactly at the point is enough. The worst zone decides: 95000 in zone 1 is past passive at
    // 90000 but short of hot at 100000, so serious wins over the cool zone 0. Trip temperatures of
    // 0 or below are taken as unset, or a sensor at 40000 would seem past them. An unreadable trip
    // point is passed over alone, so the critical one beside it still counts.
    const Case cases[] = {
        {"no zones", {}, ThermalState::nominal},
        {"below every trip point but the fan's", zone(0, "65000\n", laptop), ThermalState::nominal},
        {"at the passive trip point", zone(0, "90000\n", laptop), ThermalState::serious},
        {"at the hot trip point", zone(0, "100000\n", laptop), ThermalState::critical},
        {"past the critical trip point", zone(0, "110000\n", {{"critical\n", "105000\n"}}),
         ThermalState::critical},
        {"the hottest of two zones", with(zone(0, "40000\n", laptop), zone(1, "95000\n", laptop)),
         ThermalState::serious},
        {"trip points the driver has not set",
         zone(0, "40000\n", {{"passive\n", "-274000\n"}, {"critical\n", "0\n"}}), ThermalState::nominal},
        {"a sensor that cannot be read", zone(0, "", laptop), ThermalState::nominal},
        {"a zone whose trip temperature cannot be read",
         zone(0, "95000\n", {{"passive\n", ""}, {"critical\n", "90000\n"}}), ThermalState::critical},
        {"cooling devices are not zones",
         {{"sys/class/thermal/cooling_device0/temp", "99000\n"},
          {"sys/class/thermal/cooling_device0/trip_point_0_type", "critical\n"},
          {"sys/class/thermal/cooling_device0/trip_point_0_temp", "1000\n"}},
         ThermalState::nominal},
    };
    for (const Case& c : cases) {
        Machine machine(c.files);
        EXPECT_EQ(machine.sources.thermalState(), c.expected) << c.what;
    }
}

TEST(LinuxSystemSources, GraphicsUseIsTheBusiestCardThatReportsOne) {
    struct Case {
        const char* what;
        Files files;
        // A fraction from 0 to 1, where the files hold a percent. Absent means no card gave a
        // figure, which is not the same as an idle card's 0.0.
        std::optional<double> expected;
    };
    // The highest card wins, not the sum or the mean: 20 and 45 give 0.45. The 99 sits under
    // card1-DP-1, which is a connector of card1 and not a card. Readings outside 0 to 100 are held
    // to that range, so 150 gives 1.0 and -5 gives 0.0. The suspended card's file holds no number,
    // so its 0.0 can only come from the power status.
    const Case cases[] = {
        {"no cards", {}, std::nullopt},
        {"a card without the figure", {{"sys/class/drm/card0/device/vendor", "0x8086\n"}}, std::nullopt},
        {"two cards",
         {{"sys/class/drm/card0/device/gpu_busy_percent", "20\n"},
          {"sys/class/drm/card1/device/gpu_busy_percent", "45\n"},
          {"sys/class/drm/card1-DP-1/device/gpu_busy_percent", "99\n"}},
         0.45},
        {"beyond 100",
         {{"sys/class/drm/card0/device/gpu_busy_percent", "150\n"},
          {"sys/class/drm/card1/device/gpu_busy_percent", "40\n"}},
         1.0},
        {"below 0", {{"sys/class/drm/card0/device/gpu_busy_percent", "-5\n"}}, 0.0},
        {"a sleeping card is idle and not asked",
         {{"sys/class/drm/card0/device/gpu_busy_percent", "not to be read\n"},
          {"sys/class/drm/card0/device/power/runtime_status", "suspended\n"}},
         0.0},
        {"an awake card is asked",
         {{"sys/class/drm/card0/device/gpu_busy_percent", "30\n"},
          {"sys/class/drm/card0/device/power/runtime_status", "active\n"}},
         0.3},
    };
    for (const Case& c : cases) {
        Machine machine(c.files);
        // Compared with no tolerance: 45 divided by 100 rounds to the same double as the literal
        // 0.45. Another way of scaling the percent could differ in the last bit and fail here.
        EXPECT_EQ(machine.sources.gpuUtilization(), c.expected) << c.what;
    }
}

TEST(LinuxSystemSources, ProcFilesGiveProcessorsMemoryAndUptime) {
    Machine machine({
        {"proc/stat", "cpu  4 0 2 6 0 0 0 0 0 0\ncpu0 2 0 1 3 0 0 0 0 0 0\ncpu1 2 0 1 3 0 0 0 0 0 0\n"},
        {"proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 400 kB\nSwapTotal: 10 kB\nSwapFree: 4 kB\n"},
        {"proc/pressure/memory", "some avg10=20.00 avg60=0.00 avg300=0.00 total=0\n"},
        {"proc/uptime", "1353.13 8171.08\n"},
    });
    // Index, user, system and idle ticks for each processor. The first row of the file, without a
    // number, is the sum of the others and must not appear as a processor of its own.
    EXPECT_EQ(machine.sources.processorTimes(), (std::vector<ProcessorTimes>{{0, 2, 1, 3}, {1, 2, 1, 3}}));
    std::optional<SystemReading::Memory> memory = machine.sources.memory();
    // An assertion rather than an expectation, since the lines below dereference the optional.
    ASSERT_TRUE(memory);
    // Used is the total less what is available, 1000 - 400 = 600 kB, given in bytes. Swap is
    // worked out in the same way from its total and free figures, 10 - 4 = 6 kB.
    EXPECT_EQ(memory->usedBytes, 600 * 1024);
    EXPECT_EQ(memory->swapUsedBytes, 6 * 1024);
    // Only the ten-second average is above zero in the file, so the level has to come from that
    // one.
    EXPECT_EQ(memory->pressureLevel, 2);
    // The second number in the file is idle time added up over the processors, which is why it can
    // exceed the uptime.
    EXPECT_EQ(machine.sources.uptime(), 1353.13);

    // Without pressure stall information the memory figures stand alone.
    Machine noPressure(Files{{"proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 400 kB\n"}});
    // This file has no swap lines either, and that must not cost the other memory figures.
    ASSERT_TRUE(noPressure.sources.memory());
    EXPECT_EQ(noPressure.sources.memory()->pressureLevel, std::nullopt);
}

TEST(LinuxSystemSources, MissingFilesLeaveEveryFigureAbsent) {
    // Both folders exist but are empty, so each reader meets a missing file or folder, not a
    // damaged one.
    Machine machine;
    EXPECT_EQ(machine.sources.processorTimes(), std::nullopt);
    EXPECT_EQ(machine.sources.memory(), std::nullopt);
    EXPECT_EQ(machine.sources.gpuUtilization(), std::nullopt);
    EXPECT_EQ(machine.sources.blockTotals(), std::nullopt);
    EXPECT_EQ(machine.sources.networkTotals(), std::nullopt);
    EXPECT_EQ(machine.sources.battery(), std::nullopt);
    EXPECT_FALSE(machine.sources.isOnBattery());
    EXPECT_EQ(machine.sources.thermalState(), ThermalState::nominal);
    EXPECT_EQ(machine.sources.uptime(), std::nullopt);
}

} // namespace
} // namespace brevanto
