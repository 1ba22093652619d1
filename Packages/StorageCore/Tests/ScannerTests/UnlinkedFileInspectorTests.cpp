#include "Scanner/ChildProcess.h"
#include "Scanner/UnlinkedFileInspector.h"
#include "ScannerTests/DeletedFileHolder.h"
#include "ScannerTests/FakeCommandRunner.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace brevanto {

namespace {

using test::outputOf;

// lsof's field output: fields end in NUL, a set starts with a line feed after the first.
std::string fields(std::initializer_list<std::string_view> sets) {
    std::string out;
    for (std::string_view set : sets) {
        if (!out.empty())
            out += '\n';
        std::string_view rest = set;
        while (!rest.empty()) {
            size_t bar = rest.find('|');
            out.append(rest.substr(0, bar));
            out += '\0';
            rest.remove_prefix(bar == std::string_view::npos ? rest.size() : bar + 1);
        }
    }
    return out + '\n';
}

UnlinkedFile file(std::int32_t pid, std::string command, std::string fd, std::optional<std::int64_t> size,
                  std::optional<std::string> name) {
    return UnlinkedFile{pid, std::move(command), std::move(fd), size, std::move(name)};
}

MountEntry mountOf(const char* path, const char* type) {
    MountEntry entry;
    entry.mountPath = RawPath(path);
    entry.filesystemType = type;
    return entry;
}

constexpr const char* partial = "Some open-file output was not recognized. Results are partial.";

} // namespace

TEST(UnlinkedFileInspector, ParsesFieldOutput) {
    struct Case {
        const char* label;
        std::string output;
        std::int32_t status;
        std::vector<UnlinkedFile> files;
        std::optional<std::string> problem;
    };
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

TEST(UnlinkedFileInspector, CutOrLateOutputIsNotUsed) {
    SystemCommandOutput output = outputOf(fields({"p1|cx", "f3|tREG|k0|s1"}));
    output.truncated = true;
    EXPECT_EQ(UnlinkedFileInspector::parse(output).problem, "Open-file output exceeded its limit.");
    EXPECT_FALSE(UnlinkedFileInspector::parse(output).finished);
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
    MountTable mounts({mountOf("/", "ext4"), mountOf("/dev/shm", "tmpfs"),
                       mountOf("/home/u/remote", "fuse.sshfs"), mountOf("/srv/nfs", "nfs4"),
                       mountOf("/srv/odd", "someclusterfs")},
                      FirmlinkMap::empty());
    std::string key = "lsof -nP -a -u " + std::to_string(::getuid()) +
                      " +L1 -F0pcftksn -e /home/u/remote -e /srv/nfs -e /srv/odd";
    runner->answers[key] = outputOf(fields({"p1|cx", "f6|tREG|k0|s4|n/home/z (deleted)"}));
    UnlinkedFileReport report = UnlinkedFileInspector(runner).inspect(mounts);
    EXPECT_EQ(runner->calls(), std::vector<std::string>{key});
    EXPECT_EQ(report.files.size(), 1u);
    EXPECT_TRUE(report.finished);

    // What could not be run is no finding either.
    auto missing = std::make_shared<test::FakeCommandRunner>();
    EXPECT_FALSE(UnlinkedFileInspector(missing).inspect(mounts).finished);
}

TEST(UnlinkedFileInspector, RunsLsofForThisUserAndLeavesOutMemoryOnlyFiles) {
    auto runner = std::make_shared<test::FakeCommandRunner>();
    std::string key = "lsof -nP -a -u " + std::to_string(::getuid()) + " +L1 -F0pcftksn";
    runner->answers[key] = outputOf(
        fields({"p1|cx", "f3|tREG|k0|s1|n/memfd:m (deleted)", "f4|tREG|k0|s2|n/SYSV00000000 (deleted)",
                "f5|tREG|k0|s3|n/dev/shm/y (deleted)", "f6|tREG|k0|s4|n/home/z (deleted)", "f7|tREG|k0|s5"}));
    MountTable mounts({mountOf("/", "ext4"), mountOf("/dev/shm", "tmpfs")}, FirmlinkMap::empty());
    UnlinkedFileReport report = UnlinkedFileInspector(runner).inspect(mounts);
    EXPECT_EQ(runner->calls(), std::vector<std::string>{key});
    EXPECT_EQ(report.files, (std::vector<UnlinkedFile>{file(1, "x", "7", 5, std::nullopt),
                                                       file(1, "x", "6", 4, "/home/z (deleted)")}));
    EXPECT_EQ(report.problem, std::nullopt);

    auto missing = std::make_shared<test::FakeCommandRunner>();
    report = UnlinkedFileInspector(missing).inspect(mounts);
    EXPECT_TRUE(report.files.empty());
    EXPECT_EQ(report.problem, "Open-file inspection failed: No such file or directory");
}

TEST(UnlinkedFileInspector, FindsWhatLsofFindsOnThisMachine) {
    if (::access("/usr/bin/lsof", X_OK) != 0)
        GTEST_SKIP() << "lsof is not installed";
    test::TempTree tree;
    test::DeletedFileHolder holder(tree, std::string(5000, 'x'));

    UnlinkedFileReport report = UnlinkedFileInspector().inspect();
    std::vector<std::string> descriptors;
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
    EXPECT_NE(direct->output.find("/memfd:brvmem"), std::string::npos);
}

} // namespace brevanto
