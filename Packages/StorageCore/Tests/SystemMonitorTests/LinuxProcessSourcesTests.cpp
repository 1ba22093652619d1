// The /proc readers and the sampler over captured trees: what the kernel's files held,
// written by the test into a folder that stands in for /proc.

#include "SystemMonitor/LinuxProcessSources.h"
#include "SystemMonitor/ProcessSampler.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// In seconds, as btime is written; the expected values multiply it by 1,000,000 where microseconds
// are compared.
constexpr std::uint64_t bootSeconds = 1'717'000'000;

// Builds one line in the field order of /proc/pid/stat. The process group is set to the pid
// itself, cpuTicks goes into user time with system time left at 0, and startTicks is field 22,
// counted in clock ticks since boot. The command goes in unescaped, as the kernel writes it.
std::string statOf(int pid, std::string_view command, int ppid, int session, int cpuTicks, long startTicks) {
    return std::to_string(pid) + " (" + std::string(command) + ") S " + std::to_string(ppid) + " " +
           std::to_string(pid) + " " + std::to_string(session) + " 0 -1 4194560 100 0 0 0 " +
           std::to_string(cpuTicks) + " 0 0 0 20 0 1 0 " + std::to_string(startTicks) +
           " 8622080 1296 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";
}

// The uids are the real, effective, saved and file system ones, split by tabs. Passing an empty
// memory leaves the VmRSS line out, as the kernel does for its own threads.
std::string statusOf(std::string_view uids, std::string_view memory = "VmRSS:\t    2048 kB\n") {
    return "Name:\tx\nState:\tS (sleeping)\nUid:\t" + std::string(uids) + "\nGid:\t0\t0\t0\t0\n" +
           std::string(memory);
}

/// A captured /proc: an editor listening on one socket through two descriptors, a
/// program with an odd command name and no readable program link, a process that ended
/// between the listing and the read, a program replaced since it started, and a kernel
/// thread.
struct CapturedProc {
    // Owns the files on disk, so it has to outlive the sources that read from root().
    test::TempTree tree;

    CapturedProc() {
        tree.writeFile("proc/stat",
                       "cpu  1 2 3 4\ncpu0 1 2 3 4\nbtime " + std::to_string(bootSeconds) + "\n");
        tree.writeFile("proc/100/stat", statOf(100, "editor", 1, 90, 250, 12345));
        tree.writeFile("proc/100/status", statusOf("1000\t1000\t1000\t1000"));
        tree.makeSymlink("proc/100/exe", "/usr/bin/editor");
        tree.writeFile("proc/100/cgroup",
                       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/editor.scope\n");
        // Descriptors are links whose text names what is open. Numbers 3 and 7 share one socket, 8
        // is a pipe, and 9 is a socket that the table below shows as connected rather than
        // listening.
        tree.makeSymlink("proc/100/fd/0", "/dev/null");
        tree.makeSymlink("proc/100/fd/3", "socket:[48211]");
        tree.makeSymlink("proc/100/fd/7", "socket:[48211]");
        tree.makeSymlink("proc/100/fd/8", "pipe:[777]");
        tree.makeSymlink("proc/100/fd/9", "socket:[5555]");

        // The command holds parentheses of its own, so the fields after it can only be found from
        // the last closing one; stopping at the first would take part of the name for the state.
        tree.writeFile("proc/200/stat", statOf(200, "my (odd) name)", 100, 90, 7, 200));
        // Real user 1000 but effective user 0, as for a program that runs with root's rights, so a
        // mix-up of the two columns shows.
        tree.writeFile("proc/200/status", statusOf("1000\t0\t0\t0"));
        tree.makeSymlink("proc/200/fd/4", "socket:[48212]");

        tree.writeFile("proc/300/status", statusOf("1000\t1000\t1000\t1000")); // its stat is gone

        tree.writeFile("proc/400/stat", statOf(400, "tool", 1, 400, 0, 99));
        tree.writeFile("proc/400/status", statusOf("1000\t1000\t1000\t1000"));
        // The kernel adds the " (deleted)" suffix to the link once the file a process runs from
        // has been unlinked.
        tree.makeSymlink("proc/400/exe", "/home/someone/bin/tool (deleted)");

        tree.writeFile("proc/2/stat", statOf(2, "kthreadd", 0, 0, 3, 1));
        tree.writeFile("proc/2/status", statusOf("0\t0\t0\t0", ""));

        tree.writeFile(
            "proc/net/tcp",
            "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
            "inode\n"
            "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 "
            "48211 1 0000000000000000 100 0 0 10 0\n"
            "   1: 0100007F:1F90 0100007F:D2F4 01 00000000:00000000 00:00000000 00000000  1000        0 "
            "5555 1 0000000000000000 20 4 30 10 -1\n");
        // The address is four 32-bit words, each in the machine's byte order, so a last word of
        // 01000000 is the final 1 of ::1. It uses the same port as the IPv4 row but another inode,
        // the one process 200 holds.
        tree.writeFile(
            "proc/net/tcp6",
            "  sl  local_address                         remote_address                        st "
            "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
            "   0: 00000000000000000000000001000000:1F90 00000000000000000000000000000000:0000 0A "
            "00000000:00000000 00:00000000 00000000  1000        0 48212 1 0000000000000000 100 0 0 10 0\n");
    }

    RawPath root() const { return RawPath(tree.path("proc")); }
};

TEST(LinuxProcessSources, ReadsTheCapturedProcessesAsTheKernelWroteThem) {
    CapturedProc proc;
    LinuxProcessSources sources(proc.root());

    std::vector<std::int32_t> pids = sources.processIDs();
    // A folder is listed in no fixed order. The stat file and the net folder beside the processes
    // are not numbers and must not turn up, while 300 does, since listing does not look for its
    // stat.
    std::ranges::sort(pids);
    EXPECT_EQ(pids, (std::vector<std::int32_t>{2, 100, 200, 300, 400}));

    // The 2048 kB of VmRSS come back in bytes, and the two user ids are the real one followed by
    // the effective one.
    EXPECT_EQ(sources.process(100), (ProcessFacts{{"editor", 'S', 1, 90, 250, 12345},
                                                  {1000, 1000, 2048 * 1024},
                                                  RawPath("/usr/bin/editor")}));
    // With no exe link the process is still reported, just without an executable.
    EXPECT_EQ(sources.process(200),
              (ProcessFacts{{"my (odd) name)", 'S', 100, 90, 7, 200}, {1000, 0, 2048 * 1024}, std::nullopt}));
    // Its status file alone is not enough: without stat there are no facts at all.
    EXPECT_EQ(sources.process(300), std::nullopt);
    EXPECT_EQ(sources.process(400)->executable, RawPath("/home/someone/bin/tool"));
    // A missing VmRSS leaves only the memory figure absent; the process itself is still found.
    EXPECT_EQ(sources.process(2)->status.residentBytes, std::nullopt);
    EXPECT_EQ(sources.process(999), std::nullopt);

    EXPECT_EQ(sources.controlGroup(100),
              "/user.slice/user-1000.slice/user@1000.service/app.slice/editor.scope");
    EXPECT_EQ(sources.controlGroup(200), std::nullopt);
    // One entry for each descriptor that is a socket, so 48211 comes twice; whoever turns inodes
    // into ports has to merge them.
    EXPECT_EQ(sources.socketInodes(100), (std::vector<std::uint64_t>{48211, 48211, 5555}));
    EXPECT_EQ(sources.socketInodes(999), std::vector<std::uint64_t>{});
    EXPECT_EQ(sources.bootMicroseconds(), bootSeconds * 1'000'000);
}

TEST(LinuxProcessSources, TheBootTimeIsReadOnce) {
    CapturedProc proc;
    LinuxProcessSources sources(proc.root());
    // Asked once before the file changes, so the expectation holds whether the figure is taken on
    // construction or on first use.
    EXPECT_EQ(sources.bootMicroseconds(), bootSeconds * 1'000'000);
    // The kernel's figure moves when the clock is set; starts computed later must not.
    proc.tree.writeFile("proc/stat", "btime " + std::to_string(bootSeconds + 3) + "\n");
    EXPECT_EQ(sources.bootMicroseconds(), bootSeconds * 1'000'000);
    // The figure is kept by each object, not by the whole program, so a new one sees the rewritten
    // file.
    EXPECT_EQ(LinuxProcessSources(proc.root()).bootMicroseconds(), (bootSeconds + 3) * 1'000'000);
}

TEST(LinuxProcessSources, WithoutABootTimeInStatTheClocksGiveIt) {
    test::TempTree tree;
    tree.makeDirectory("proc");
    // The folder exists but has no stat file, which forces the fallback to the clocks.
    LinuxProcessSources sources{RawPath(tree.path("proc"))};
    // Compared with the machine the test runs on. The tolerance below is 2,000,000 microseconds,
    // or two seconds.
    std::uint64_t running = LinuxProcessSources().bootMicroseconds();
    // Both are the moment the machine started, to within the second btime is written in.
    EXPECT_NEAR(static_cast<double>(sources.bootMicroseconds()), static_cast<double>(running), 2e6);
}

TEST(LinuxProcessSources, TheSamplerAndThePortsOverTheCapturedTree) {
    CapturedProc proc;
    // Shared, because the sampler uses these sources while the test goes on asking them directly.
    auto sources = std::make_shared<LinuxProcessSources>(proc.root());
    ProcessSampler sampler(sources);
    std::vector<ProcessRow> rows = sampler.sample();
    // The indexes used below rely on this order: 2, 100, 200, then 400.
    std::ranges::sort(rows, {}, &ProcessRow::id);
    // Five pids are listed, but 300 has no facts and so yields no row.
    ASSERT_EQ(rows.size(), 4u);

    const std::uint64_t ticks = sources->ticksPerSecond();
    const ProcessRow& editor = rows[1];
    EXPECT_EQ(editor.identity.pid, 100);
    // At 100 ticks a second, 12345 ticks are 123 whole seconds and 45 ticks over, and those 45
    // make 450,000 microseconds. The remainder is multiplied before it is divided, or the fraction
    // would be lost to integer division.
    EXPECT_EQ(editor.identity.startSeconds, bootSeconds + 12345 / ticks);
    EXPECT_EQ(editor.identity.startMicroseconds, 12345 % ticks * 1'000'000 / ticks);
    EXPECT_EQ(editor.identity.executable, RawPath("/usr/bin/editor"));
    EXPECT_EQ(editor.name, "editor");
    EXPECT_EQ(editor.parentPID, 1);
    EXPECT_EQ(editor.footprintBytes, 2048 * 1024);
    // Processor use is a difference between two readings, and only one sample has been taken.
    EXPECT_FALSE(editor.cpu);

    const ProcessRow& odd = rows[2];
    EXPECT_EQ(odd.name, "my (odd) name)");
    EXPECT_EQ(odd.identity.executable, std::nullopt);
    EXPECT_EQ(odd.userID, 0u) << "the effective user owns the process";
    EXPECT_EQ(rows[3].name, "tool");
    EXPECT_EQ(rows[0].name, "kthreadd");
    EXPECT_EQ(rows[0].footprintBytes, std::nullopt);

    // Skipping leaves the test here, but the expectations on the rows above have already run. On a
    // big-endian machine the same hexadecimal words would stand for other addresses.
    if constexpr (std::endian::native != std::endian::little)
        GTEST_SKIP() << "the captured socket tables hold a little-endian machine's words";
    // Process 300 has no fd folder and adds nothing. Process 100 gives one port although two of
    // its descriptors lead to the socket, and its connected socket 5555 gives none.
    std::vector<std::int32_t> asked = {100, 200, 300, 2};
    EXPECT_EQ(ProcessSampler::listeningPorts(asked, *sources),
              (std::vector<ListeningPort>{{100, 8080, "127.0.0.1", false}, {200, 8080, "::1", true}}));
    std::vector<std::int32_t> onlyThread = {2};
    EXPECT_EQ(ProcessSampler::listeningPorts(onlyThread, *sources), std::vector<ListeningPort>{});
}

} // namespace
} // namespace brevanto
