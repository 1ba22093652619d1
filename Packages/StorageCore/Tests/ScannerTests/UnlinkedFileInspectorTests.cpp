/*
 * Tests the listing of files that are deleted but still held open, drawn from two sources: lsof's
 * field output and a walk over /proc. parse turns one lsof run into a report, inspect builds the
 * lsof command from the mount table and fills in from the walk, and merged and awaitingLsof make
 * rows out of a walk's report. A report carries its rows, an optional problem text and a finished
 * flag, which stays true when the walk's rows stand in for an lsof that failed. Fakes supply the
 * commands and processes except in the last test, which has a process hold real deleted files and
 * asks the installed lsof.
 */
#include "Scanner/ChildProcess.h"
#include "Scanner/UnlinkedFileInspector.h"
#include "ScannerTests/DeletedFileHolder.h"
#include "ScannerTests/FakeCommandRunner.h"
#include "ScannerTests/FakeProcessDescriptors.h"
#include "TestSupport/TempTree.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace brevanto {

namespace {

using test::outputOf;

// lsof's field output: fields end in NUL, a set starts with a line feed after the first.
std::string fields(std::initializer_list<std::string_view> sets) {
    // The sets {"p1|cx", "f3|s0"} become p1 NUL cx NUL, a line feed, f3 NUL s0 NUL and a closing
    // line feed. A bar separates fields, so no value in these tests can contain one.
    std::string out;
    for (std::string_view set : sets) {
        if (!out.empty())
            out += '\n';
        std::string_view rest = set;
        while (!rest.empty()) {
            size_t bar = rest.find('|');
            out.append(rest.substr(0, bar));
            // Appended as a single char: a string literal holding only NUL would append nothing.
            out += '\0';
            // Without another bar the whole rest is dropped, which ends the loop; otherwise the
            // bar goes with the field before it.
            rest.remove_prefix(bar == std::string_view::npos ? rest.size() : bar + 1);
        }
    }
    return out + '\n';
}

// Builds an expected row. A size of nullopt stands for one that lsof did not give or that could
// not be used, which is not the same as 0.
UnlinkedFile file(std::int32_t pid, std::string command, std::string fd, std::optional<std::int64_t> size,
                  std::optional<std::string> name) {
    return UnlinkedFile{pid, std::move(command), std::move(fd), size, std::move(name)};
}

// Sets only the path and the type, the two things these tests vary; the other fields keep their
// defaults.
MountEntry mountOf(const char* path, const char* type) {
    MountEntry entry;
    entry.mountPath = RawPath(path);
    entry.filesystemType = type;
    return entry;
}

// The problem expected when part of the output was not understood. It can come with rows, since
// what was understood is kept.
constexpr const char* partial = "Some open-file output was not recognized. Results are partial.";

} // namespace

TEST(UnlinkedFileInspector, ParsesFieldOutput) {
    struct Case {
        const char* label;
        std::string output;
        std::int32_t status;
        // Compared in order, so the sorting is tested too: largest size first, equal sizes as lsof
        // gave them, rows without a size last.
        std::vector<UnlinkedFile> files;
        std::optional<std::string> problem;
    };
    // A row needs both tREG and k0, a regular file with no links left. In the sorting case
    // descriptors 3 to 6 have the sizes 0, none, 7 and 7 and come out as 5, 6, 3, 4. The
    // unterminated case gives its literal an explicit length because it holds NULs; that length
    // cuts it inside the last field, so descriptor 4 gets no row. A size of -1 leaves the size
    // unknown without a problem, while an unusable process ID drops the files below it until the
    // next process.
    const std::vector<Case> cases{
        {"one file",
         fields({"p123|cPreview", "f12|tREG|k0|s4096|n/Users/a/x.mov"}),
         0,
         {file(123, "Preview", "12", 4096, "/Users/a/x.mov")},
         std::nullopt},
        {"a folder or a linked file is not one",
         fields({"p1|cx", "f3|tDIR|k0|s10", "f4|tREG|k1|s10"}),
         0,
         {},
         std::nullopt},
        {"missing size last, equal sizes in output order",
         fields({"p1|ca", "f3|tREG|k0|s0|na", "f4|tREG|k0|nb", "f5|tREG|k0|s7|nc", "f6|tREG|k0|s7|nd"}),
         0,
         {file(1, "a", "5", 7, "c"), file(1, "a", "6", 7, "d"), file(1, "a", "3", 0, "a"),
          file(1, "a", "4", std::nullopt, "b")},
         std::nullopt},
        {"nothing found",
         "",
         1,
         {},
         "lsof returned status 1. No matches or incomplete access are possible; absence is not verified."},
        {"status problem wins over partial",
         fields({"p0", "f3|tREG|k0|s1"}),
         1,
         {},
         "lsof returned status 1. No matches or incomplete access are possible; absence is not verified."},
        {"process 0 drops its files",
         fields({"p0|cz", "f3|tREG|k0|s1", "p2|cy", "f4|tREG|k0|s2"}),
         0,
         {file(2, "y", "4", 2, std::nullopt)},
         partial},
        {"process abc drops its files", fields({"pabc|cz", "f3|tREG|k0|s1"}), 0, {}, partial},
        {"an unknown letter keeps every file",
         fields({"p1|cx", "f3|ar|tREG|k0|s1"}),
         0,
         {file(1, "x", "3", 1, std::nullopt)},
         partial},
        {"file fields outside a file", fields({"p1|cx|tREG"}), 0, {}, partial},
        {"an unterminated field loses its file",
         fields({"p1|cx", "f3|tREG|k0|s1"}) + std::string("f4\0tREG\0k0\0s9", 12),
         0,
         {file(1, "x", "3", 1, std::nullopt)},
         partial},
        {"sizes -1 and +4096",
         fields({"p1|cx", "f3|tREG|k0|s-1", "f4|tREG|k0|s+4096"}),
         0,
         {file(1, "x", "4", 4096, std::nullopt), file(1, "x", "3", std::nullopt, std::nullopt)},
         std::nullopt},
        {"a new process forgets the command",
         fields({"p1|cx", "p2", "f3|tREG|k0|s1"}),
         0,
         {file(2, "", "3", 1, std::nullopt)},
         std::nullopt},
        {"invalid UTF-8 is replaced",
         fields({"p1|c\xff", "f3|tREG|k0|s1|n/a\xc3"}),
         0,
         {file(1, "\xEF\xBF\xBD", "3", 1, "/a\xEF\xBF\xBD")},
         std::nullopt},
    };
    for (const Case& c : cases) {
        UnlinkedFileReport report = UnlinkedFileInspector::parse(outputOf(c.output, c.status));
        EXPECT_EQ(report.files, c.files) << c.label;
        EXPECT_EQ(report.problem, c.problem) << c.label;
    }
}

// The text stays the same well-formed output throughout and only the flags change, so the refusals
// come from the flags and not from the parsing.
TEST(UnlinkedFileInspector, CutOrLateOutputIsNotUsed) {
    SystemCommandOutput output = outputOf(fields({"p1|cx", "f3|tREG|k0|s1"}));
    output.truncated = true;
    EXPECT_EQ(UnlinkedFileInspector::parse(output).problem, "Open-file output exceeded its limit.");
    EXPECT_FALSE(UnlinkedFileInspector::parse(output).finished);
    // Both flags are set now, and the timeout is the one reported.
    output.timedOut = true;
    UnlinkedFileReport report = UnlinkedFileInspector::parse(output);
    EXPECT_EQ(report.problem, "Open-file inspection timed out.");
    EXPECT_TRUE(report.files.empty());
    EXPECT_FALSE(report.finished);
    output.timedOut = output.truncated = false;
    EXPECT_TRUE(UnlinkedFileInspector::parse(output).finished);
}

TEST(UnlinkedFileInspector, LeavesOutTheMountsThatMayHang) {
    auto runner = std::make_shared<test::FakeCommandRunner>();
    // ext4 and tmpfs get no -e argument. The network mounts do, and so does a type the inspector
    // cannot know: an unfamiliar file system is treated as one that may hang.
    MountTable mounts({mountOf("/", "ext4"), mountOf("/dev/shm", "tmpfs"),
                       mountOf("/home/u/remote", "fuse.sshfs"), mountOf("/srv/nfs", "nfs4"),
                       mountOf("/srv/odd", "someclusterfs")},
                      FirmlinkMap::empty());
    // The fake looks its answer up by the whole command line, so a missing, extra or reordered
    // argument finds no answer. -b keeps lsof away from kernel calls that may block, and -a
    // requires the user and the +L1 condition together; without it, either would be enough.
    std::string key = "lsof -b -w -nP -a -u " + std::to_string(::getuid()) +
                      " +L1 -F0pcftksn -e /home/u/remote -e /srv/nfs -e /srv/odd";
    runner->answers[key] = outputOf(fields({"p1|cx", "f6|tREG|k0|s4|n/home/z (deleted)"}));
    UnlinkedFileReport report = UnlinkedFileInspector(runner).inspect(mounts);
    EXPECT_EQ(runner->calls(), std::vector<std::string>{key});
    EXPECT_EQ(report.files.size(), 1u);
    EXPECT_TRUE(report.finished);

    // What could not be run is no finding either.
    auto missing = std::make_shared<test::FakeCommandRunner>();
    // This fake has no answers, so the command fails to start, and an empty list must not pass for
    // a finished inspection.
    EXPECT_FALSE(UnlinkedFileInspector(missing).inspect(mounts).finished);
}

TEST(UnlinkedFileInspector, RunsLsofForThisUserAndLeavesOutMemoryOnlyFiles) {
    auto runner = std::make_shared<test::FakeCommandRunner>();
    // Neither mount below may hang, so the command ends without any -e.
    std::string key = "lsof -b -w -nP -a -u " + std::to_string(::getuid()) + " +L1 -F0pcftksn";
    runner->answers[key] = outputOf(
        fields({"p1|cx", "f3|tREG|k0|s1|n/memfd:m (deleted)", "f4|tREG|k0|s2|n/SYSV00000000 (deleted)",
                "f5|tREG|k0|s3|n/dev/shm/y (deleted)", "f6|tREG|k0|s4|n/home/z (deleted)", "f7|tREG|k0|s5"}));
    MountTable mounts({mountOf("/", "ext4"), mountOf("/dev/shm", "tmpfs")}, FirmlinkMap::empty());
    UnlinkedFileReport report = UnlinkedFileInspector(runner).inspect(mounts);
    EXPECT_EQ(runner->calls(), std::vector<std::string>{key});
    // Of the five files the memfd, the SYSV segment and the one under /dev/shm are gone. The file
    // without a name stays, as nothing shows that it lives in memory only, and its 5 bytes put it
    // before the 4 of /home/z.
    EXPECT_EQ(report.files, (std::vector<UnlinkedFile>{file(1, "x", "7", 5, std::nullopt),
                                                       file(1, "x", "6", 4, "/home/z (deleted)")}));
    // Leaving files out on purpose is no problem to report.
    EXPECT_EQ(report.problem, std::nullopt);

    auto missing = std::make_shared<test::FakeCommandRunner>();
    report = UnlinkedFileInspector(missing).inspect(mounts);
    EXPECT_TRUE(report.files.empty());
    EXPECT_EQ(report.problem, "Open-file inspection failed: No such file or directory");
}

// What the /proc walk adds to lsof's list: each descriptor and program lsof did not list
// (as on a mount lsof is told to leave alone, where it cannot tell a deleted file), never
// one it did, nor a file only mapped into memory, which lsof does not list either. Where
// lsof did not finish, the walk's rows are the list, under lsof's problem.
TEST(UnlinkedFileInspector, FillsInWhatLsofDidNotListFromProc) {
    const std::uint32_t me = ::geteuid();
    // Makes a deleted regular file as the walk sees it, with " (deleted)" after the path as the
    // kernel shows it. The callers pass different inodes, so no two of these count as the same
    // file.
    auto deleted = [](std::uint64_t inode, std::int64_t size, const std::string& path) {
        DescriptorFile file{makedev(254, 0), inode, S_IFREG | 0644, 0, size, 8, 0, path + " (deleted)"};
        file.mountID = 32;
        return file;
    };
    auto walk = std::make_shared<test::FakeProcessDescriptors>();
    walk->add(812, me, "vim", {{3, deleted(10, 100, "/data/a")}, {4, deleted(11, 200, "/home/u/remote/b")}});
    walk->add(900, me, "tool", {});
    walk->processes[900].program = deleted(12, 300, "/usr/bin/tool");
    walk->add(901, me, "mapper", {});
    walk->processes[901].mappings = {MappedFile{makedev(254, 0), 13, "/data/m", "1000-2000"}};
    // Belongs to another user, so its file must not appear in any of the cases below.
    walk->add(902, me + 1, "other", {{3, deleted(14, 400, "/data/o")}});
    // Here the list of process IDs itself cannot be read, so the walk fails as a whole and has no
    // rows to offer.
    auto unreadable = std::make_shared<test::FakeProcessDescriptors>();
    unreadable->ids = std::unexpected(EACCES);

    // Every holder the walk counts has a row: a descriptor each, the program a process
    // runs, and a file it only maps (lsof's "DEL"; its size unknown here, so last).
    const std::vector<UnlinkedFile> all{file(900, "tool", "txt", 300, "/usr/bin/tool (deleted)"),
                                        file(812, "vim", "4", 200, "/home/u/remote/b (deleted)"),
                                        file(812, "vim", "3", 100, "/data/a (deleted)"),
                                        file(901, "mapper", "DEL", std::nullopt, "/data/m (deleted)")};
    // Starts with a space because it follows the sentence that says why lsof's listing is missing.
    const std::string fromProc =
        " Only lsof's own listing is missing: the files listed were read from /proc.";
    SystemCommandOutput timedOut;
    timedOut.timedOut = true;
    struct Case {
        const char* label;
        test::FakeCommandRunner::Answer lsof;
        std::shared_ptr<const ProcessDescriptors> processes;
        std::vector<UnlinkedFile> files;
        std::optional<std::string> problem;
        bool finished;
    };
    // In the second case the same process and descriptor have the name /elsewhere/a from lsof and
    // /data/a from the walk. One row comes out, under lsof's name, so a differing name does not
    // make a second row. When lsof fails, the report still counts as finished if the walk worked;
    // only when both fail is it unfinished, with the plain timeout text. A null walk leaves lsof's
    // rows alone.
    const std::vector<Case> cases{
        {"lsof listed one of them", outputOf(fields({"p812|cvim", "f3|tREG|k0|s100|n/data/a (deleted)"})),
         walk, all, std::nullopt, true},
        {"lsof's own row is kept, named as lsof named it",
         outputOf(fields({"p812|cvim", "f3|tREG|k0|s100|n/elsewhere/a (deleted)"})),
         walk,
         {all[0], all[1], file(812, "vim", "3", 100, "/elsewhere/a (deleted)"), all[3]},
         std::nullopt,
         true},
        {"lsof timed out", timedOut, walk, all,
         "lsof did not finish in time: a file system may have stopped answering." + fromProc, true},
        {"lsof could not run", std::unexpected(SystemCommandError{ENOENT, "posix_spawn"}), walk, all,
         "lsof could not be run: No such file or directory." + fromProc, true},
        {"lsof timed out and /proc could not be read",
         timedOut,
         unreadable,
         {},
         "Open-file inspection timed out.",
         false},
        {"lsof alone",
         outputOf(fields({"p812|cvim", "f3|tREG|k0|s100|n/data/a (deleted)"})),
         nullptr,
         {all[2]},
         std::nullopt,
         true},
    };
    MountTable mounts({mountOf("/", "ext4"), mountOf("/home/u/remote", "fuse.sshfs")}, FirmlinkMap::empty());
    for (const Case& c : cases) {
        auto runner = std::make_shared<test::FakeCommandRunner>();
        // Answers whatever command is asked, so this test does not depend on the arguments.
        runner->otherwise = c.lsof;
        UnlinkedFileReport report = UnlinkedFileInspector(runner, c.processes).inspect(mounts);
        // lsof is asked exactly once, also when it fails: the walk replaces a second try.
        EXPECT_EQ(runner->calls().size(), 1u) << c.label;
        EXPECT_EQ(report.files, c.files) << c.label;
        EXPECT_EQ(report.problem, c.problem) << c.label;
        EXPECT_EQ(report.finished, c.finished) << c.label;
    }
}

// Two holders of one deleted file, one through a mapping only and one through a
// descriptor, and a process that runs a deleted program: each has its row with the file's
// size, and how it holds the file shows in the row's descriptor field.
TEST(UnlinkedFileInspector, EveryHolderOfAFileHasItsRow) {
    UnlinkedOpenFile shared;
    // Both holders below share this file's inode and size, yet each must get a row of its own.
    shared.device = makedev(254, 0);
    shared.inode = 20;
    shared.logicalBytes = 52'428'800;
    shared.allocatedBytes = 52'428'800;
    shared.displayPath = "/srv/model.bin";
    // Process 20886 has no descriptor and only the mapping flag, so its row says DEL; process
    // 20900 has descriptor 4 and its row says 4. The last flag, set for process 30 below, marks a
    // running program and gives txt.
    shared.holders = {UnlinkedOpenFile::Holder{20886, "python3", {}, true, false},
                      UnlinkedOpenFile::Holder{20900, "worker", {4}, false, false}};
    UnlinkedOpenFile program;
    program.inode = 21;
    program.logicalBytes = 1000;
    program.displayPath = "/opt/old";
    program.holders = {UnlinkedOpenFile::Holder{30, "old", {}, false, true}};
    UnlinkedOpenFileReport walked;
    walked.files = {shared, program};
    walked.processesInspected = 3;

    // The lsof side is empty, so all three rows come from the walk. displayPath has no "
    // (deleted)"; it is added here so that the names read like lsof's.
    UnlinkedFileReport report = UnlinkedFileInspector::merged({}, walked);
    EXPECT_EQ(report.files, (std::vector<UnlinkedFile>{
                                file(20886, "python3", "DEL", 52'428'800, "/srv/model.bin (deleted)"),
                                file(20900, "worker", "4", 52'428'800, "/srv/model.bin (deleted)"),
                                file(30, "old", "txt", 1000, "/opt/old (deleted)"),
                            }));
    // hold() has to tell the three kinds apart in the finished rows: DEL is a mapping, a number a
    // descriptor and txt a program.
    std::vector<UnlinkedFile::Hold> holds;
    for (const UnlinkedFile& row : report.files)
        holds.push_back(row.hold());
    EXPECT_EQ(holds, (std::vector{UnlinkedFile::Hold::mapping, UnlinkedFile::Hold::descriptor,
                                  UnlinkedFile::Hold::program}));

    // While lsof still runs the same rows show, and the problem says lsof is still asked.
    UnlinkedFileReport waiting = UnlinkedFileInspector::awaitingLsof(walked);
    EXPECT_EQ(waiting.files, report.files);
    EXPECT_TRUE(waiting.finished);
    EXPECT_EQ(waiting.problem, std::string(UnlinkedFileInspector::awaitingText));
}

namespace {

/// lsof as a runner sees it after an earlier run was left waiting in the kernel.
class StillWaitingRunner final : public SystemCommandRunning {
public:
    std::expected<SystemCommandOutput, SystemCommandError>
    run(SystemTool, const std::vector<std::string>&) const override {
        // Counts the calls, so a test can prove that lsof was not started. The empty output
        // returned has no flag set and parses as a finished run.
        ++runs;
        return SystemCommandOutput{};
    }
    // Only lsof is reported as waiting, and only until the test clears the flag to play the end of
    // the earlier run.
    bool isStillWaiting(SystemTool tool) const override { return tool == SystemTool::lsof && waiting; }

    bool waiting = true;
    mutable std::atomic<int> runs = 0;
};

/// lsof that takes a moment, counting how many of its runs overlap.
class SlowRunner final : public SystemCommandRunning {
public:
    std::expected<SystemCommandOutput, SystemCommandError>
    run(SystemTool, const std::vector<std::string>&) const override {
        // The count includes this run, so a value of 2 means that another one is under way.
        int now = ++running;
        int seen = most.load();
        // Raises most to now unless it is already as high. A failed exchange reloads seen: with
        // now at 2 and another thread having just stored 3, seen becomes 3 and the loop ends
        // without lowering the maximum.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Keeps the run open long enough for the other threads to overlap with it if nothing holds
        // them back.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        --running;
        // Empty output with status 1 is what lsof gives when it finds nothing.
        return test::outputOf({}, 1);
    }

    mutable std::atomic<int> running = 0;
    mutable std::atomic<int> most = 0;
};

} // namespace

// An lsof left waiting in the kernel is not joined by another: the /proc walk answers
// alone and the problem says why lsof's listing is missing. Once it has ended, lsof runs.
TEST(UnlinkedFileInspector, AnLsofStillWaitingIsNotJoinedByAnother) {
    auto walk = std::make_shared<test::FakeProcessDescriptors>();
    DescriptorFile deleted{makedev(254, 0), 10, S_IFREG | 0644, 0, 100, 8, 0, "/data/a (deleted)"};
    deleted.mountID = 32;
    walk->add(812, ::geteuid(), "vim", {{3, deleted}});
    auto runner = std::make_shared<StillWaitingRunner>();
    const MountTable mounts({mountOf("/", "ext4")}, FirmlinkMap::empty());

    UnlinkedFileReport report = UnlinkedFileInspector(runner, walk).inspect(mounts);
    // The runner is asked whether lsof still waits before anything is started, so not even one run
    // is counted.
    EXPECT_EQ(runner->runs, 0);
    EXPECT_EQ(report.files, (std::vector<UnlinkedFile>{file(812, "vim", "3", 100, "/data/a (deleted)")}));
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(report.problem,
              "lsof was not run again: an earlier lsof still waits for a file system that does "
              "not answer. Only lsof's own listing is missing: the files listed were read from "
              "/proc.");
    // Without the walk, lsof alone: nothing is known.
    UnlinkedFileReport alone = UnlinkedFileInspector(runner).inspect(mounts);
    EXPECT_FALSE(alone.finished);
    EXPECT_EQ(alone.problem, std::string(UnlinkedFileInspector::stillWaitingText));

    runner->waiting = false;
    EXPECT_TRUE(UnlinkedFileInspector(runner, walk).inspect(mounts).finished);
    // One run over three inspections with the same runner: the two made while lsof was waiting
    // added none.
    EXPECT_EQ(runner->runs, 1);
}

// Inspections on several threads at once take turns with lsof.
TEST(UnlinkedFileInspector, NoTwoLsofRunAtOnce) {
    auto runner = std::make_shared<SlowRunner>();
    const MountTable mounts({mountOf("/", "ext4")}, FirmlinkMap::empty());
    {
        // The threads join when this block ends, so most is read only after every run is over.
        std::vector<std::jthread> inspections;
        // Each thread makes its own inspector, so whatever makes them take turns has to reach
        // beyond a single object.
        for (int i = 0; i < 4; ++i)
            inspections.emplace_back([&] { UnlinkedFileInspector(runner).listed(mounts); });
    }
    // Exactly 1 also shows that lsof was run at all; with no run it would still be 0.
    EXPECT_EQ(runner->most, 1);
}

TEST(UnlinkedFileInspector, FindsWhatLsofFindsOnThisMachine) {
    if (::access("/usr/bin/lsof", X_OK) != 0)
        GTEST_SKIP() << "lsof is not installed";
    test::TempTree tree;
    test::DeletedFileHolder holder(tree, std::string(5000, 'x'));

    UnlinkedFileReport report = UnlinkedFileInspector().inspect();
    std::vector<std::string> descriptors;
    // The report covers every process of this user, so rows of other programs that hold deleted
    // files are passed over.
    for (const UnlinkedFile& f : report.files)
        if (f.pid == holder.pid()) {
            EXPECT_EQ(f.command, test::DeletedFileHolder::command);
            EXPECT_EQ(f.logicalBytes, 5000);
            EXPECT_EQ(f.name, holder.path() + " (deleted)");
            descriptors.push_back(f.descriptor);
        }
    // The memfd on descriptor 7 is left out.
    EXPECT_EQ(descriptors, (std::vector<std::string>{"5", "9"}));

    // lsof's own listing names the memfd as well: it is left out on purpose.
    auto direct = ChildProcess::run("/usr/bin/lsof", {"-nP", "-a", "-p", std::to_string(holder.pid()), "+L1"},
                                    std::chrono::seconds(12), 1 << 20);
    ASSERT_TRUE(direct);
    // Proves that the memfd was really open. Without this, the check above would also pass if the
    // holder had never created it.
    EXPECT_NE(direct->output.find("/memfd:brvmem"), std::string::npos);
}

} // namespace brevanto
