/*
 * Checks how running programs are read from a proc tree, matched to the bundle they run from and
 * turned into a last-use date. The first two tests use hand-built snapshots, so only the matching
 * is at stake, and the third passes sandbox paths straight to their translation into host paths.
 * Two more build a fake proc tree in a temporary folder, where each numbered folder stands for one
 * process. The last reads the real /proc and takes ps and ls as independent witnesses.
 */
#include "AppInventory/ProcessListing.h"
#include "ScannerTests/Unprivileged.h"
#include "SystemMonitor/LinuxProcessSources.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;

namespace {

// Keeps the order of the input, so comparing the result with a literal list also checks the order.
std::vector<std::int32_t> pidsOf(const std::vector<RunningProcess>& processes) {
    std::vector<std::int32_t> pids;
    for (const RunningProcess& process : processes)
        pids.push_back(process.pid);
    return pids;
}

/// A /proc/<pid>/stat line of a process that started `ticks` after boot.
std::string statLine(std::int32_t pid, std::string_view command, std::uint64_t ticks) {
    // The start is the 22nd field of the line, which is why so many fixed numbers come before it.
    // The command goes in unescaped, so it may hold spaces and brackets that upset a parser
    // splitting on blanks.
    return std::to_string(pid) + " (" + std::string(command) +
           ") S 1 1 1 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 " + std::to_string(ticks) +
           " 1000000 200 18446744073709551615 0 0 0 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n";
}

/// When `ps` says the process started, in seconds since 1970.
std::optional<std::int64_t> psStart(int pid) {
    // Both variables matter: timegm below reads the parts as UTC, and strptime needs the English
    // day and month names. The "=" after lstart drops the heading, leaving just the date.
    std::optional<test::ProgramRun> run =
        test::runProgram({"/usr/bin/ps", "-o", "lstart=", "-p", std::to_string(pid)}, {"TZ=UTC", "LC_ALL=C"});
    if (!run || run->exitStatus != 0)
        return std::nullopt;
    // Zeroed first, because strptime sets only the fields its format names.
    std::tm parts{};
    // A blank in the format matches any run of blanks, so days padded to two columns parse too.
    // The newline left over at the end does no harm, as only a null result counts as failure.
    if (!::strptime(run->output.c_str(), " %a %b %d %H:%M:%S %Y", &parts))
        return std::nullopt;
    return static_cast<std::int64_t>(::timegm(&parts));
}

} // namespace

TEST(ProcessSnapshot, TheProcessesOfABundleAreThoseWhoseProgramIsOrLiesInsideIt) {
    const ProcessSnapshot snapshot{{
        {1, RawPath("/opt/Tool.app/bin/tool")},
        {2, RawPath("/opt/Tool.app")},           // a bundle that is itself a program
        {3, RawPath("/opt/Tool.app2/bin/tool")}, // a sibling that shares its first bytes
        {4, RawPath("/opt/Tool.app/lib/helper.app/helper")},
        {5, RawPath("/usr/bin/tool")},
    }};
    // Process 2 matches by equality, 1 and 4 by lying below the folder. Process 4 counts for the
    // outer bundle although a nested one is nearer. Process 3 shares the text "/opt/Tool.app", but
    // the next byte is "2" and not "/".
    EXPECT_EQ(pidsOf(snapshot.processes(RawPath("/opt/Tool.app"))), (std::vector<std::int32_t>{1, 2, 4}));
    EXPECT_EQ(pidsOf(snapshot.processes(RawPath("/opt/Tool.app2"))), (std::vector<std::int32_t>{3}));
    EXPECT_TRUE(snapshot.processes(RawPath("/srv")).empty());

    ProcessSnapshot refused = snapshot;
    // The count takes part in equality, so a snapshot with gaps never equals a complete one with
    // the same processes.
    refused.unreadableCount = 2;
    EXPECT_NE(refused, snapshot) << "the same processes, but some could not be seen";
}

TEST(ApplicationUsage, LastUseIsTheNewestStartOfTheBundlesProcesses) {
    // The initialisers are the processes, the unreadable count and the starts by pid. Process 3
    // has no start on purpose.
    const ProcessSnapshot snapshot{{{1, RawPath("/opt/App/bin/app")},
                                    {2, RawPath("/opt/App/lib/helper")},
                                    {3, RawPath("/opt/App/lib/unknown-start")},
                                    {4, RawPath("/opt/Other/bin/other")}},
                                   0,
                                   {{1, Date::fromSecondsSince1970(1000)},
                                    {2, Date::fromSecondsSince1970(3000)},
                                    {4, Date::fromSecondsSince1970(9000)}}};
    // The candidates are 1000 and 3000. The missing start of process 3 does not spoil the answer,
    // and 9000 is newer but belongs to another folder.
    EXPECT_EQ(ApplicationUsage::lastUsedDate(RawPath("/opt/App"), snapshot),
              Date::fromSecondsSince1970(3000));
    EXPECT_FALSE(ApplicationUsage::lastUsedDate(RawPath("/opt/None"), snapshot)) << "nothing of it runs";
    EXPECT_FALSE(ApplicationUsage::lastUsedDate(RawPath("/opt/App/lib/unknown-start"), snapshot))
        << "its one process started at a moment that could not be read";
}

TEST(ProcProcessListing, FlatpakProgramsAreGivenByTheirPathsOnTheHost) {
    const std::string info =
        "[Application]\nname=org.example.Calc\n\n[Instance]\n"
        "app-path=/var/lib/flatpak/app/org.example.Calc/x86_64/stable/abc/files\n"
        "runtime-path=/var/lib/flatpak/runtime/org.example.Platform/x86_64/1/def/files\n";
    // An empty host means that no translation may be given. Otherwise the leading /app is replaced
    // by app-path and the leading /usr by runtime-path, so /usr/bin/bash becomes the runtime's
    // files folder plus /bin/bash. A relative app-path, or one with ".." in it, is turned down.
    const struct {
        std::string executable, info;
        std::optional<std::string> host;
    } cases[] = {
        {"/app/bin/calc", info, "/var/lib/flatpak/app/org.example.Calc/x86_64/stable/abc/files/bin/calc"},
        {"/usr/bin/bash", info, "/var/lib/flatpak/runtime/org.example.Platform/x86_64/1/def/files/bin/bash"},
        {"/app", info, std::nullopt},           // the folder itself runs nothing
        {"/apps/bin/calc", info, std::nullopt}, // not the sandbox's folder
        {"/opt/bin/calc", info, std::nullopt},
        {"/app/bin/calc", "[Instance]\napp-path=relative/files\n", std::nullopt},
        {"/app/bin/calc", "[Instance]\napp-path=/var/lib/../../etc\n", std::nullopt},
        {"/app/bin/calc", "[Application]\nname=x\n", std::nullopt},
        {"/app/bin/calc", "not a key file", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<RawPath> host = ProcProcessListing::hostExecutable(RawPath(c.executable), c.info);
        EXPECT_EQ(host, c.host ? std::optional<RawPath>(RawPath(*c.host)) : std::nullopt)
            << c.executable << " with " << c.info;
    }
}

TEST(ProcProcessListing, ReadsTheProgramsAndStartsOfAProcTree) {
    test::TempTree proc;
    // The btime line gives the boot moment in seconds since 1970, to which the ticks of each
    // process are added.
    proc.writeFile("stat", "cpu  1 2 3 4\nbtime 1700000000\nprocesses 99\n");
    proc.makeDirectory("120");
    // The kernel adds " (deleted)" to the link once the program file has been removed or replaced.
    // The expected path below is without it, so a program updated while running still matches its
    // bundle.
    proc.makeSymlink("120/exe", "/opt/App/bin/app (deleted)");
    // The command itself contains a space and a closing bracket, so the fields have to be counted
    // from the last bracket of the line.
    proc.writeFile("120/stat", statLine(120, "app (x)", 250));
    proc.makeDirectory("7");
    proc.makeSymlink("7/exe", "/usr/bin/tool");
    // An unreadable start costs the process only its date: it is still expected in the listing.
    proc.writeFile("7/stat", "garbage");
    proc.makeDirectory("8"); // a kernel thread: no executable, and none to hide
    proc.writeFile("8/stat", statLine(8, "kworker/0:1", 3));
    // Neither this name nor "12a" is made of digits alone, so their programs must not show up.
    proc.makeDirectory("self");
    proc.makeSymlink("self/exe", "/usr/bin/ignored");
    proc.makeDirectory("12a");
    proc.makeSymlink("12a/exe", "/usr/bin/ignored");
    // A Flatpak sandbox: its program lies in the sandbox's /app, and its root holds the
    // file that says where that is on the host.
    proc.makeDirectory("300");
    proc.makeSymlink("300/exe", "/app/bin/calc");
    proc.writeFile("sandbox/.flatpak-info", "[Instance]\napp-path=/var/lib/flatpak/app/org.example.Calc/"
                                            "x86_64/stable/abc/files\n");
    proc.makeSymlink("300/root", proc.path("sandbox"));
    // The same path outside a sandbox stays as it is.
    proc.makeDirectory("301");
    proc.makeSymlink("301/exe", "/app/bin/calc");
    // No such folder is created here, so no .flatpak-info can be reached through this root. That
    // must neither drop the process nor count it as unreadable.
    proc.makeSymlink("301/root", proc.path("host"));

    const ProcProcessListing listing{RawPath(proc.root())};
    std::optional<ProcessSnapshot> snapshot = listing.runningProcesses();
    ASSERT_TRUE(snapshot);
    std::vector<RunningProcess> all = snapshot->all;
    // Directory entries come in no fixed order, so sort before comparing.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    EXPECT_EQ(all,
              (std::vector<RunningProcess>{
                  {7, RawPath("/usr/bin/tool")},
                  {120, RawPath("/opt/App/bin/app")},
                  {300, RawPath("/var/lib/flatpak/app/org.example.Calc/x86_64/stable/abc/files/bin/calc")},
                  {301, RawPath("/app/bin/calc")},
              }));
    EXPECT_EQ(snapshot->unreadableCount, 0) << "a kernel thread hides no program";
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    ASSERT_TRUE(snapshot->startTimes.contains(120));
    // With 100 ticks a second, for example, 250 ticks are 2.5 seconds, giving 1700000002.5.
    EXPECT_NEAR(snapshot->startTimes.at(120).secondsSince1970, 1'700'000'000 + 250 / ticks, 1e-6);
    EXPECT_FALSE(snapshot->startTimes.contains(7)) << "its stat does not parse";
    EXPECT_EQ(ApplicationUsage::lastUsedDate(RawPath("/opt/App"), *snapshot), snapshot->startTimes.at(120));

    auto owned = listing.ownedProcesses();
    ASSERT_TRUE(owned);
    // Five folders have numeric names, but the one without an executable is not among the owned
    // processes.
    ASSERT_EQ(owned->size(), 4u);
    EXPECT_TRUE(std::all_of(owned->begin(), owned->end(), [](const ProcProcessListing::OwnedProcess& p) {
        return p.ownerID == static_cast<std::uint32_t>(::getuid());
    }));

    // A missing tree gives no snapshot at all, which callers can tell apart from a snapshot
    // without processes.
    EXPECT_FALSE(ProcProcessListing(RawPath(proc.path("missing"))).runningProcesses()) << "cannot tell";
}

TEST(ProcProcessListing, CountsTheProcessesWhoseProgramsItMayNotSee) {
    test::TempTree proc;
    proc.makeDirectory("10");
    proc.makeSymlink("10/exe", "/usr/bin/mine");
    // Another user's process, which this one may not look into.
    test::makeRefusingFolder(proc, "20");
    proc.makeDirectory("30"); // a kernel thread
    // Run without privileges because root passes permission checks and would see into folder 20.
    // The findings come back as text, the count first and then the pids, and are compared outside.
    std::optional<std::string> seen = test::runUnprivileged([&] {
        std::optional<ProcessSnapshot> snapshot = ProcProcessListing(RawPath(proc.root())).runningProcesses();
        if (!snapshot)
            return std::string("cannot tell");
        std::string text = std::to_string(snapshot->unreadableCount);
        for (const RunningProcess& process : snapshot->all)
            text += " " + std::to_string(process.pid);
        return text;
    });
    if (!seen)
        GTEST_SKIP() << "cannot give up the rights that pass permission checks";
    // One refusal for folder 20, then pid 10. The kernel thread 30 adds to neither.
    EXPECT_EQ(*seen, "1 10");
}

TEST(ProcProcessListing, TheLiveListingAgreesWithLsAndPs) {
    test::TempTree tree;
    // A program that is its own bundle, as an AppImage is: a copy of sleep named so.
    const std::string appImage = tree.path("X.AppImage");
    std::filesystem::copy_file("/bin/sleep", appImage);
    ::chmod(appImage.c_str(), 0755);
    // Ten minutes of sleep keep the process alive through all the comparisons below.
    test::RunningProgram sleeper({appImage, "600"});
    ASSERT_TRUE(sleeper.started());

    std::optional<ProcessSnapshot> snapshot = ProcProcessListing().runningProcesses();
    ASSERT_TRUE(snapshot);
    std::vector<RunningProcess> inside = snapshot->processes(RawPath(appImage));
    ASSERT_EQ(pidsOf(inside), (std::vector<std::int32_t>{sleeper.pid()}));
    // "X.App" is a textual prefix of "X.AppImage" but not a folder above it, so nothing may match.
    EXPECT_TRUE(snapshot->processes(RawPath(tree.path("X.App"))).empty());

    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
    ASSERT_GT(n, 0);
    // readlink writes no terminating zero, so the length it returned must bound the text.
    const RawPath executable(std::string_view(self, static_cast<size_t>(n)));
    EXPECT_TRUE(std::any_of(snapshot->all.begin(), snapshot->all.end(), [&](const RunningProcess& p) {
        return p.pid == ::getpid() && p.executablePath == executable;
    }));

    // Starts as ps gives them, to the second.
    for (int pid : {sleeper.pid(), static_cast<int>(::getpid())}) {
        std::optional<std::int64_t> expected = psStart(pid);
        ASSERT_TRUE(expected) << "ps could not run";
        ASSERT_TRUE(snapshot->startTimes.contains(pid));
        // Starts carry fractions of a second while ps prints whole ones, hence the rounding down.
        EXPECT_EQ(static_cast<std::int64_t>(std::floor(snapshot->startTimes.at(pid).secondsSince1970)),
                  *expected)
            << pid;
    }
    // No snapshot is passed here, yet the date must equal the one from the earlier listing
    // exactly.
    std::optional<Date> lastUse = ApplicationUsage::lastUsedDate(RawPath(appImage));
    ASSERT_TRUE(lastUse);
    EXPECT_EQ(*lastUse, snapshot->startTimes.at(sleeper.pid()));

    // Processes whose programs may not be read are those ls cannot read either; kernel
    // threads, which ls finds no program of, are not among them. Processes come and go
    // between the two listings, hence the tolerance.
    std::vector<std::string> arguments{"/usr/bin/ls", "-l"};
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            arguments.push_back("/proc/" + name + "/exe");
    }
    // The C locale keeps the message searched for below in English. The exit status is left
    // unchecked, since ls reports failure as soon as one link cannot be read.
    std::optional<test::ProgramRun> ls = test::runProgram(arguments, {"LC_ALL=C"}, true);
    ASSERT_TRUE(ls);
    std::int64_t refused = 0;
    for (size_t at = ls->output.find("Permission denied"); at != std::string::npos;
         at = ls->output.find("Permission denied", at + 1))
        ++refused;
    EXPECT_NEAR(static_cast<double>(snapshot->unreadableCount), static_cast<double>(refused), 3.0);
}
