/*
 * Checks the listing of running processes and the question of which of them run from inside a
 * given folder. One test asks a snapshot written by hand, one reads a made-up process folder in a
 * temporary tree, and the last reads the live system and looks for the test's own process. A
 * listing that cannot be read is absent, which differs from one that is empty.
 */
#include "CleanupEngine/ProcessListing.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace brevanto;

namespace {

TEST(ProcessSnapshot, OnlyExecutablesStrictlyInsideTheFolderCount) {
    const ProcessSnapshot snapshot{{
        {1, RawPath("/opt/App/bin/app")},
        {2, RawPath("/opt/App")},           // the folder itself
        {3, RawPath("/opt/AppHelper/run")}, // a sibling that shares its first bytes
        {4, RawPath("/opt/App/lib/x/helper")},
        {5, RawPath("/usr/bin/app")},
    }};
    std::vector<std::int32_t> pids;
    for (const RunningProcess& process : snapshot.processes(RawPath("/opt/App")))
        pids.push_back(process.pid);
    EXPECT_EQ(pids, (std::vector<std::int32_t>{1, 4}));
    EXPECT_TRUE(snapshot.processes(RawPath("/srv")).empty());
}

TEST(ProcProcessListing, ReadsEachNumberedFolderAndTheTargetOfItsExeLink) {
    test::TempTree proc;
    proc.makeDirectory("120");
    // Linux adds " (deleted)" to the link's target once the executable is unlinked; the listing
    // must give the path without it.
    proc.makeSymlink("120/exe", "/opt/App/bin/app (deleted)");
    proc.makeDirectory("7");
    proc.makeSymlink("7/exe", "/usr/bin/tool");
    proc.makeDirectory("8"); // a kernel thread: no executable
    proc.makeDirectory("self");
    proc.makeSymlink("self/exe", "/usr/bin/ignored");
    proc.makeDirectory("12a");
    proc.makeSymlink("12a/exe", "/usr/bin/ignored");

    auto listed = ProcProcessListing(RawPath(proc.root())).ownedProcesses();
    ASSERT_TRUE(listed);
    std::vector<ProcProcessListing::OwnedProcess> all = *listed;
    // Folder entries come in no promised order, so sort by pid before comparing.
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a.process.pid < b.process.pid; });
    // The test made these folders itself, so the owner reported for each process is the current
    // user.
    const auto uid = static_cast<std::uint32_t>(::getuid());
    EXPECT_EQ(all, (std::vector<ProcProcessListing::OwnedProcess>{
                       {{7, RawPath("/usr/bin/tool")}, uid}, {{120, RawPath("/opt/App/bin/app")}, uid}}));
    auto snapshot = ProcProcessListing(RawPath(proc.root())).runningProcesses();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->all.size(), 2u) << "the same processes, without their owners";

    EXPECT_FALSE(ProcProcessListing(RawPath(proc.path("missing"))).runningProcesses()) << "cannot tell";
}

TEST(ProcProcessListing, TheLiveListingHoldsThisProcess) {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
    ASSERT_GT(n, 0);
    auto listed = ProcProcessListing().runningProcesses();
    ASSERT_TRUE(listed);
    // readlink writes no terminating zero, so the length has to come from its result.
    const RawPath executable(std::string_view(self, static_cast<size_t>(n)));
    EXPECT_TRUE(std::any_of(listed->all.begin(), listed->all.end(), [&](const RunningProcess& p) {
        return p.pid == ::getpid() && p.executablePath == executable;
    }));
    // The parent folder is asked, since a folder holds only executables below it; this process is
    // at least one.
    EXPECT_FALSE(listed->processes(*executable.parent()).empty());
}

} // namespace
