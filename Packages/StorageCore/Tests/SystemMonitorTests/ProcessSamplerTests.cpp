/*
 * Tests the sampler that turns raw process facts into rows, using a fake source whose processes,
 * clock and boot time the tests set by hand. Processor use is the difference between two samples,
 * so the order of calls matters: the first sample only lays a baseline, and a later one measures
 * against the sample directly before it. A process is recognised by its whole identity, meaning
 * number, start time and program, and not by its number alone. The rest covers the join of
 * listening sockets with the processes that hold them, and the equality, hashes and ids of the
 * records.
 */
#include "SystemMonitor/ProcessSampler.h"
#include "SystemMonitorTests/FakeProcessSources.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <unordered_set>

namespace brevanto {
namespace {

// The tests may run under any account, root included, so expectations about ownership are written
// relative to this number.
const std::uint32_t me = ::getuid();

/// A process of the user, `cpuTicks` of processor time used, started 5 s after boot.
ProcessFacts facts(std::uint64_t cpuTicks, std::optional<RawPath> executable = RawPath("/usr/bin/worker"),
                   std::string command = "worker", std::uint32_t uid = me) {
    // The 500 is the start time in ticks, 5 s at 100 ticks a second. The user is both the real and
    // the effective one, with 4096 bytes resident.
    return ProcessFacts{
        {std::move(command), 'S', 1, 1, cpuTicks, 500}, {uid, uid, 4096}, std::move(executable)};
}

// Keeps the fake source shared with the sampler, so a test can change the facts between two
// samples. The source must be declared before the sampler, because members are initialised in that
// order and the sampler is built from it.
struct Sampling {
    std::shared_ptr<test::FakeProcessSources> sources = std::make_shared<test::FakeProcessSources>();
    ProcessSampler sampler{sources};

    /// A sample `seconds` after the previous one.
    std::vector<ProcessRow> after(double seconds) {
        // The fake clock counts nanoseconds. Moving it replaces real waiting and makes the
        // measured shares exact.
        sources->clock += static_cast<std::uint64_t>(seconds * 1e9);
        return sampler.sample();
    }
    std::optional<double> cpuOf(const std::vector<ProcessRow>& rows, std::int32_t pid) {
        for (const ProcessRow& row : rows)
            if (row.id() == pid)
                return row.cpu;
        // A missing row also returns nullopt, which is what a row without a baseline gives. The
        // recorded failure keeps a lost row from passing as an unmeasured one.
        ADD_FAILURE() << "no row for " << pid;
        return std::nullopt;
    }
};

// Process 40 is added before 12, so the row checks would fail if the sampler sorted by number.
TEST(ProcessSampler, RowsCarryWhatTheKernelToldInItsOrder) {
    Sampling s;
    // Microseconds since 1970. The start time is this plus the start ticks, split into whole
    // seconds and microseconds in the identity.
    s.sources->boot = 1'700'000'000'000'000;
    s.sources->add(40,
                   ProcessFacts{{"srv", 'S', 7, 40, 3, 75}, {me, me, 8192}, RawPath("/opt/srv/bin/server")});
    s.sources->add(12, facts(0, std::nullopt, "kworker/u8:2", 0));
    s.sources->add(30, facts(0, RawPath("/"), "rootless"));
    // The literal is split because "b", "a" and "d" are hex digits and would otherwise be read as
    // part of the \xff escape. The lone 0xFF byte is not valid UTF-8.
    s.sources->add(31, facts(0,
                             RawPath("/usr/bin/\xff"
                                     "bad"),
                             "bad"));
    s.sources->add(32, facts(0, std::nullopt, "comm\xfe"));

    std::vector<ProcessRow> rows = s.sampler.sample();
    ASSERT_EQ(rows.size(), 5u);
    const ProcessRow& server = rows[0];
    // 75 ticks at 100 a second: 0.75 s after boot.
    EXPECT_EQ(server.identity, (ProcessIdentity{40, 1'700'000'000, 750'000, RawPath("/opt/srv/bin/server")}));
    EXPECT_EQ(server.startedAt(), Date::fromSecondsSince1970(1'700'000'000));
    EXPECT_EQ(server.parentPID, 7);
    // The name is the last component of the program path and not the command "srv". The command is
    // used when there is no path, as for the kernel worker below.
    EXPECT_EQ(server.name, "server");
    EXPECT_EQ(server.userID, me);
    EXPECT_TRUE(server.isOwn);
    EXPECT_EQ(server.footprintBytes, 8192);
    EXPECT_EQ(server.cpu, std::nullopt) << "a first sample has no baseline";

    EXPECT_EQ(rows[1].id(), 12);
    EXPECT_EQ(rows[1].name, "kworker/u8:2");
    EXPECT_EQ(rows[1].isOwn, me == 0);
    EXPECT_EQ(rows[2].name, "rootless") << "a program path without a component names nothing";
    // The invalid byte becomes U+FFFD, encoded as EF BF BD, in names from a path and from a
    // command alike.
    EXPECT_EQ(rows[3].name, "\xEF\xBF\xBD"
                            "bad");
    EXPECT_EQ(rows[4].name, "comm\xEF\xBF\xBD");
}

// The share is ticks / 100 / seconds passed, where 1.0 is one processor fully busy. Process 10
// uses 150 ticks in 2 s, which is 1.5 / 2 = 0.75, and process 12 uses 400, which is 4 / 2 = 2.0,
// so the value is not capped at 1. A process that used nothing gives 0.0, which differs from the
// nullopt of one that could not be measured.
TEST(ProcessSampler, ProcessorUseIsMeasuredAgainstTheSampleBefore) {
    Sampling s;
    s.sources->add(10, facts(100));
    s.sources->add(11, facts(100));
    s.sources->add(12, facts(100, std::nullopt, "x", me + 1));
    EXPECT_EQ(s.cpuOf(s.sampler.sample(), 10), std::nullopt);

    // 1.5 s of processor time in 2 s of wall time; no time at all; a process of another
    // user that the kernel counts as well.
    s.sources->processes[10].stat.cpuTicks += 150;
    s.sources->processes[12].stat.cpuTicks += 400;
    std::vector<ProcessRow> second = s.after(2);
    EXPECT_DOUBLE_EQ(*s.cpuOf(second, 10), 0.75);
    EXPECT_EQ(s.cpuOf(second, 11), 0.0);
    EXPECT_DOUBLE_EQ(*s.cpuOf(second, 12), 2.0) << "several processors busy";
    EXPECT_FALSE(second[2].isOwn);

    // The clock did not move, and a counter that went back: nothing to measure against.
    s.sources->processes[10].stat.cpuTicks += 10;
    s.sources->processes[11].stat.cpuTicks -= 50;
    // Zero seconds would mean a division by zero for process 10. For process 11 the ticks fell
    // from 100 to 50, and an unsigned difference would become huge.
    std::vector<ProcessRow> third = s.after(0);
    EXPECT_EQ(s.cpuOf(third, 10), std::nullopt);
    EXPECT_EQ(s.cpuOf(third, 11), std::nullopt);
    // Each sample lays the next baseline, measured or not.
    s.sources->processes[10].stat.cpuTicks += 50;
    // The third sample left process 10 at 260 ticks, and 310 now makes 50 ticks in 1 s. Against
    // the second sample's 250 it would come out as 0.6.
    EXPECT_DOUBLE_EQ(*s.cpuOf(s.after(1), 10), 0.5);
}

TEST(ProcessSampler, ANewProcessOnAnOldNumberAndOneSeenAgainStartWithoutABaseline) {
    Sampling s;
    s.sources->add(10, facts(100));
    s.sources->add(11, facts(100));
    s.sampler.sample();

    // Number 10 now belongs to a process started later; 11 is gone for one sample.
    s.sources->processes[10].stat.startTicks += 1;
    s.sources->processes[10].stat.cpuTicks += 50;
    ProcessFacts eleven = s.sources->processes[11];
    s.sources->remove(11);
    std::vector<ProcessRow> second = s.after(1);
    EXPECT_EQ(s.cpuOf(second, 10), std::nullopt);
    EXPECT_EQ(second.size(), 1u);

    s.sources->add(11, eleven);
    std::vector<ProcessRow> third = s.after(1);
    EXPECT_EQ(s.cpuOf(third, 11), std::nullopt) << "a baseline lasts one sample";

    // Another program behind the same number and start is another process too.
    s.sources->processes[11].executable = RawPath("/usr/bin/other");
    EXPECT_EQ(s.cpuOf(s.after(1), 11), std::nullopt);
}

// Joins by inode: the listening table maps an inode to port and address, and each process has a
// list of the inodes it holds.
TEST(ProcessSampler, ListeningPortsOfTheAskedProcessesByPortThenNumber) {
    test::FakeProcessSources sources;
    sources.listening = {
        {801, 8080, "127.0.0.1", false},
        {802, 8080, "::1", true},
        {901, 22, "0.0.0.0", false},
        {950, 5432, "127.0.0.1", false},
    };
    sources.sockets[30] = {802, 801, 801, 7777}; // one socket through two descriptors, one not listening
    sources.sockets[12] = {901};
    sources.sockets[13] = {950}; // not asked
    sources.sockets[40] = {801}; // inherited by a worker

    // Out of order on purpose, and 99 has no sockets at all, which is not an error. Port 22 of
    // process 12 comes first, then 8080 for 30 before 40. Inode 801 appears under both holders but
    // only once for process 30.
    std::vector<std::int32_t> asked = {30, 12, 40, 99};
    EXPECT_EQ(ProcessSampler::listeningPorts(asked, sources), (std::vector<ListeningPort>{
                                                                  {12, 22, "0.0.0.0", false},
                                                                  {30, 8080, "127.0.0.1", false},
                                                                  {30, 8080, "::1", true},
                                                                  {40, 8080, "127.0.0.1", false},
                                                              }));
    EXPECT_EQ(ProcessSampler::listeningPorts({}, sources), std::vector<ListeningPort>{});
    sources.listening.clear();
    EXPECT_EQ(ProcessSampler::listeningPorts(asked, sources), std::vector<ListeningPort>{});
}

TEST(ProcessRecords, IdentitiesHashAndNamePortsByTheirFields) {
    ProcessIdentity withPath{812, 1'700'000'000, 250'000, RawPath("/usr/bin/node")};
    ProcessIdentity withoutPath{812, 1'700'000'000, 250'000, std::nullopt};
    ProcessIdentity emptyPath{812, 1'700'000'000, 250'000, RawPath("")};
    std::unordered_set<ProcessIdentity> identities = {withPath, withoutPath, emptyPath, withPath};
    // Four values go in and the repeated one is dropped. No path and an empty path count as
    // different identities.
    EXPECT_EQ(identities.size(), 3u);
    // Unequal values may share a hash in general, and the set above would still hold three. This
    // asks for more: the hash has to tell an absent path from an empty one.
    EXPECT_NE(std::hash<ProcessIdentity>{}(withoutPath), std::hash<ProcessIdentity>{}(emptyPath));

    EXPECT_EQ((ListeningPort{812, 5000, "127.0.0.1", false}).id(), "812-5000-127.0.0.1");
    EXPECT_EQ((ListeningPort{812, 5000, "::1", true}).id(), "812-5000-::1");
    std::unordered_set<ListeningPort> ports = {{812, 5000, "::1", true}, {812, 5000, "::1", false}};
    // The two differ only in the IPv6 flag, which is part of equality although it does not appear
    // in the id strings above.
    EXPECT_EQ(ports.size(), 2u);
}

} // namespace
} // namespace brevanto
