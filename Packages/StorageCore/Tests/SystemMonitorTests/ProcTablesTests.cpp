/*
 * Checks the parsers that turn the text of Linux's machine-wide /proc tables into figures:
 * processor times, memory, pressure, disk and network counters, and uptime. The tests pass literal
 * text and compare the whole result, so they depend on no live machine and share no state. A
 * parser answers nullopt when the text lacks the form it needs, and the tests keep that apart from
 * a real zero or an empty list. Limits of 64 bits are tried too, since the results differ there:
 * processor time sums wrap, while memory and disk bytes stop at INT64_MAX.
 */
#include "SystemMonitor/ProcTables.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using ProcTables::DiskCounters;
using ProcTables::InterfaceCounters;

// The kernel's "kB" means 1024 bytes, and the parsed readings are in bytes, so expected values can
// be written with the figures of the table.
constexpr std::int64_t kB(std::int64_t kibibytes) {
    return kibibytes * 1024;
}

// The head of a 4-processor machine's /proc/stat, with the lines that follow the
// processors.
constexpr std::string_view statTail = "intr 3761751 0 0 0 0 0 0 270 191\n"
                                      "ctxt 1705394\nbtime 1798530688\nprocesses 40268\n"
                                      "procs_running 3\nprocs_blocked 0\nsoftirq 1843 0 5 0\n";

// The expected rows are processor number, user + nice, system + irq + softirq + steal, and idle +
// iowait. For cpu0 the busy system part is 7290 + 0 + 294 + 116 = 7700. The last two columns,
// guest times, are left out because the kernel already counts them in user and nice: cpu1 has 7
// and 1 there and its sums do not include them.
TEST(ProcTables, ProcessorTimesFoldTheKernelsTenKindsIntoThree) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::vector<ProcessorTimes>> expected;
    };
    // The number comes from the "cpuN" label and not from the position, so cpu2 stays 2 when cpu1
    // is missing. In the wrap case 18446744073709551615 + 2 passes 2^64 and leaves 1. One more
    // than that counter, 2^64 itself, no longer fits and voids the whole result, as does a line
    // with fewer than four counters. The sum line "cpu " is not a processor, so a text with
    // nothing else gives nullopt.
    const Case cases[] = {
        {"a captured machine",
         "cpu  565057 529230 112964 817108 2419 0 943 1771 0 0\n"
         "cpu0 37650 35801 7290 53939 209 0 294 116 0 0\n"
         "cpu1 37469 34865 7889 54588 164 3 206 115 7 1\n" +
             std::string(statTail),
         std::vector<ProcessorTimes>{{0, 37650 + 35801, 7290 + 0 + 294 + 116, 53939 + 209},
                                     {1, 37469 + 34865, 7889 + 3 + 206 + 115, 54588 + 164}}},
        {"a processor offline leaves a gap in the numbers",
         "cpu  2 0 2 2\ncpu0 1 0 1 1 0 0 0 0 0 0\ncpu2 1 0 1 1 0 0 0 0 0 0\n",
         std::vector<ProcessorTimes>{{0, 1, 1, 1}, {2, 1, 1, 1}}},
        {"counters near 2^64 and sums that wrap",
         "cpu0 18446744073709551615 2 18446744073709551610 0 0 0 0 0 0 0\n",
         std::vector<ProcessorTimes>{{0, 1, 18446744073709551610u, 0}}},
        {"an old kernel's four counters", "cpu0 10 20 30 40\n", std::vector<ProcessorTimes>{{0, 30, 30, 40}}},
        {"a counter past 2^64", "cpu0 18446744073709551616 0 0 0 0 0 0 0 0 0\n", std::nullopt},
        {"fewer than four counters", "cpu0 10 20 30\n", std::nullopt},
        {"a counter that is not a number", "cpu0 10 20 x 40 0 0 0 0 0 0\n", std::nullopt},
        {"a negative counter", "cpu0 10 20 -3 40 0 0 0 0 0 0\n", std::nullopt},
        {"only the machine-wide line", "cpu  1 2 3 4 5 6 7 8 0 0\n" + std::string(statTail), std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcTables::processorTimes(c.text), c.expected) << c.what;
}

// Captured from a machine with 24 GB and no swap, cut to the lines that matter and some
// that do not.
constexpr std::string_view capturedMeminfo = "MemTotal:       24678068 kB\n"
                                             "MemFree:         9193344 kB\n"
                                             "MemAvailable:   17069896 kB\n"
                                             "Buffers:          138244 kB\n"
                                             "Cached:          7645648 kB\n"
                                             "SwapCached:            0 kB\n"
                                             "Active(anon):        464 kB\n"
                                             "Unevictable:       24328 kB\n"
                                             "Mlocked:           19848 kB\n"
                                             "SwapTotal:             0 kB\n"
                                             "SwapFree:              0 kB\n"
                                             "Zswap:                 0 kB\n"
                                             "Zswapped:              0 kB\n"
                                             "SReclaimable:     504860 kB\n"
                                             "SUnreclaim:        59240 kB\n"
                                             "KernelStack:        6128 kB\n"
                                             "PageTables:        22368 kB\n"
                                             "SecPageTables:         0 kB\n"
                                             "VmallocTotal:   34359738367 kB\n"
                                             "HugePages_Total:       0\n"
                                             "Hugepagesize:       2048 kB\n";

// Used memory is MemTotal - MemAvailable, and it is divided into app, wired and compressed parts.
// Here that is 24678068 - 17069896 = 7608172 kB in use, of which 112064 kB is wired, leaving
// 7496108 kB for apps. The zswap pool of the second case is taken from the app part too, which
// gives 7291308 kB.
TEST(ProcTables, MemoryAgreesWithFreeAndSplitsWhatTheKernelCannotGiveBack) {
    std::string withZswap(capturedMeminfo);
    // Both strings are 24 characters long, so the value keeps its column and the " kB" after it
    // stays. If the captured text changes and the search string is no longer found, replace()
    // throws instead of testing the wrong text.
    withZswap.replace(withZswap.find("SwapTotal:             0"), 24, "SwapTotal:       8388604");
    withZswap.replace(withZswap.find("SwapFree:              0"), 24, "SwapFree:        8000000");
    withZswap.replace(withZswap.find("Zswap:                 0"), 24, "Zswap:            204800");
    std::string withoutZswap(capturedMeminfo);
    // Cuts everything from the Zswap line up to SReclaimable, which takes the Zswapped line along.
    // This relies on the order of the captured lines.
    withoutZswap.erase(withoutZswap.find("Zswap:"),
                       withoutZswap.find("SReclaimable:") - withoutZswap.find("Zswap:"));

    constexpr std::int64_t inUse = kB(24678068 - 17069896);
    // Unevictable, SUnreclaim, KernelStack and PageTables. Mlocked is not added, because locked
    // pages are already part of Unevictable and would count twice.
    constexpr std::int64_t wired = kB(24328 + 59240 + 6128 + 22368);
    constexpr std::int64_t cached = kB(138244 + 7645648 + 504860);
    struct Case {
        const char* what;
        std::string text;
        std::optional<SystemReading::Memory> expected;
    };
    // Swap in use is SwapTotal - SwapFree, 8388604 - 8000000 = 388604 kB in the second case. A
    // machine with swap lines of 0 gives 0, while a text without these lines gives nullopt. With
    // 1000 kB total, 900 available and 200 wired, the difference of 100 is less than the wired
    // part, so used is raised to 200 and app stays at 0 instead of going negative. MemTotal and
    // MemAvailable are both required; the other lines may be absent and count as 0.
    const Case cases[] = {
        {"captured, no swap in use", std::string(capturedMeminfo),
         SystemReading::Memory{kB(24678068), inUse, inUse - wired, wired, 0, cached, 0, std::nullopt}},
        {"a zswap pool and swap in use", withZswap,
         SystemReading::Memory{kB(24678068), inUse, inUse - wired - kB(204800), wired, kB(204800), cached,
                               kB(388604), std::nullopt}},
        {"a kernel without zswap", withoutZswap,
         SystemReading::Memory{kB(24678068), inUse, inUse - wired, wired, 0, cached, 0, std::nullopt}},
        {"more wired than in use: app is 0 and used the wired part",
         "MemTotal: 1000 kB\nMemAvailable: 900 kB\nUnevictable: 200 kB\n",
         SystemReading::Memory{kB(1000), kB(200), 0, kB(200), 0, 0, std::nullopt, std::nullopt}},
        {"no swap lines: swap unknown", "MemTotal: 1000 kB\nMemAvailable: 400 kB\n",
         SystemReading::Memory{kB(1000), kB(600), kB(600), 0, 0, 0, std::nullopt, std::nullopt}},
        {"a figure beyond Int64 saturates", "MemTotal: 18446744073709551615 kB\nMemAvailable: 0 kB\n",
         SystemReading::Memory{INT64_MAX, INT64_MAX, INT64_MAX, 0, 0, 0, std::nullopt, std::nullopt}},
        {"no MemAvailable (kernels before 3.14)", "MemTotal: 1000 kB\nMemFree: 400 kB\n", std::nullopt},
        {"a total that is not a number", "MemTotal: lots kB\nMemAvailable: 400 kB\n", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcTables::memory(c.text), c.expected) << c.what;
}

TEST(ProcTables, PressureLevelFromTheStallsOfTheLastTenSeconds) {
    struct Case {
        const char* what;
        const char* text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"calm",
         "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n",
         1},
        {"some tasks stalled",
         "some avg10=10.00 avg60=3.10 avg300=1.00 total=812\nfull avg10=9.99 avg60=0 avg300=0 total=1\n", 2},
        {"all tasks stalled",
         "some avg10=55.20 avg60=3.10 avg300=1.00 total=812\nfull avg10=10.00 avg60=0 avg300=0 total=1\n", 4},
        {"long ago does not count",
         "some avg10=0.50 avg60=80.00 avg300=90.00 total=9\nfull avg10=0.10 avg60=70 avg300=70 total=1\n", 1},
        {"no full line", "some avg10=12.00 avg60=0.00 avg300=0.00 total=0\n", 2},
        {"no some line", "full avg10=50.00 avg60=0.00 avg300=0.00 total=0\n", std::nullopt},
        {"not a figure", "some avg10=high avg60=0.00 avg300=0.00 total=0\n", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcTables::pressureLevel(c.text), c.expected) << c.what;
}

// After the name, the third counter is sectors read and the seventh is sectors written, in units
// of 512 bytes whatever the device's own sector size: loop0 has read 30 * 512 = 15360 bytes. Lines
// may have more columns, as newer kernels add some at the end. The partition vda1 is reported
// beside its disk vda, so adding up all rows would count its traffic twice.
TEST(ProcTables, DiskCountersTakeTheBytesOfEveryLine) {
    constexpr std::string_view captured =
        "   7       0 loop0 12 0 30 1 0 0 0 0 0 4 1 0 0 0 0 0 0\n"
        " 254       0 vda 63235 16480 3483682 17340 59930 36871 35697240 330477 0 39012 362582 16244 161 "
        "23407656 12258 8096 2506\n"
        " 254       1 vda1 60000 16000 3400000 17000 59000 36000 35600000 330000 0 39000 362000 0 0 0 0\n"
        " 253       0 zram0 0 0 0 0 0 0 0 0 0 0 0\n";
    EXPECT_EQ(ProcTables::diskCounters(captured),
              (std::vector<DiskCounters>{{"loop0", 30 * 512, 0},
                                         {"vda", 3483682LL * 512, 35697240LL * 512},
                                         {"vda1", 3400000LL * 512, 35600000LL * 512},
                                         {"zram0", 0, 0}}));
    // The sectors read times 512 do not fit a signed 64-bit number and stop at INT64_MAX. The
    // written side of the same line is still exact, 8 * 512 = 4096.
    EXPECT_EQ(ProcTables::diskCounters("8 0 sda 1 0 18446744073709551615 1 1 0 8 1 0 1 1\n"),
              (std::vector<DiskCounters>{{"sda", INT64_MAX, 8 * 512}}));
    // A table without lines is a machine without disks: an empty list, not nullopt.
    EXPECT_EQ(ProcTables::diskCounters(""), std::vector<DiskCounters>{});
    // A partition line of a 2.6.24 kernel has four counters only: the table is not one this reads.
    EXPECT_EQ(ProcTables::diskCounters("   8    1 sda1 12 30 4 40\n"), std::nullopt);
    // One counter that is not a number rejects the whole table, so a caller does not get a list
    // with a disk silently missing.
    EXPECT_EQ(ProcTables::diskCounters("   8    0 sda 1 0 x 1 1 0 8 1 0 1 1\n"), std::nullopt);
}

// Of the numbers after the colon, the first is bytes received and the ninth is bytes sent. The two
// header lines give no row.
TEST(ProcTables, InterfaceCountersTakeBytesInAndOut) {
    constexpr std::string_view captured =
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo "
        "colls carrier compressed\n"
        "    lo:    3267      29    0    0    0     0          0         0     3267      29    0    0    0   "
        "  "
        "0       0          0\n"
        "  eth0: 40017689    1366    0    0    0     0          0         0    82720     986    0    0    0  "
        "   "
        "0       0          0\n"
        "veth1234567890a: 18446744073709551615 1 0 0 0 0 0 0 5 1 0 0 0 0 0 0\n";
    // These counters are unsigned and keep the full 64-bit range, where the disk bytes saturate.
    // The last name has 15 characters, the longest Linux allows, and stands without padding, so it
    // is the colon that ends a name.
    EXPECT_EQ(ProcTables::interfaceCounters(captured),
              (std::vector<InterfaceCounters>{{"lo", 3267, 3267},
                                              {"eth0", 40017689, 82720},
                                              {"veth1234567890a", 18446744073709551615u, 5}}));
    // Eight numbers are the receive half alone, so the bytes sent are missing.
    EXPECT_EQ(ProcTables::interfaceCounters("  eth0: 1 2 3 4 5 6 7 8\n"), std::nullopt);
    EXPECT_EQ(ProcTables::interfaceCounters("  eth0: 1 2 3 4 5 6 7 8 -9 0 0 0 0 0 0 0\n"), std::nullopt);
}

// The second figure is the idle time summed over the processors and may exceed the uptime, as
// 8171.08 does here. "nan" must be refused by name, since common number parsers accept it and it
// would spoil every later calculation.
TEST(ProcTables, UptimeIsTheFirstFigure) {
    EXPECT_EQ(ProcTables::uptime("1353.13 8171.08\n"), 1353.13);
    EXPECT_EQ(ProcTables::uptime(""), std::nullopt);
    EXPECT_EQ(ProcTables::uptime("-5 0\n"), std::nullopt);
    EXPECT_EQ(ProcTables::uptime("nan 0\n"), std::nullopt);
}

} // namespace
} // namespace brevanto
