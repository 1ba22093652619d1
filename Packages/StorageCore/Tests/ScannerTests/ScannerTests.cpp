#include "RecordingSink.h"
#include "Scanner/CollectingSinks.h"
#include "Scanner/Scanner.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

extern char** environ;

namespace brevanto {
namespace {

using test::RecordingSink;

ScanOptions optionsFor(const std::string& root, DirectoryReaderKind reader) {
    return ScanOptions({ScanRoot{RawPath(root), ScanRoot::Purpose::selected, {}}}, reader,
                       Scanner::defaultWorkerCount(), false, {});
}

MountTable currentMounts() {
    return MountTable::current(FirmlinkMap::empty());
}

std::string currentThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

TEST(ScannerTests, TheDefaultWorkerCountStaysWithinTwoToEight) {
    int count = Scanner::defaultWorkerCount();
    EXPECT_GE(count, 2);
    EXPECT_LE(count, 8);
}

TEST(ScannerTests, BothReadersMeasureARealTreeAlike) {
    test::TempTree temp;
    temp.writeFile("a/one.txt", std::string(5000, 'x'));
    temp.writeFile("a/b/two.txt", "hello");
    temp.writeFile("linked", std::string(10000, 'y'));
    temp.makeHardLink("linked", "a/second");
    temp.makeHardLink("linked", "a/b/third");
    temp.makeSymlink("a/link", "one.txt");
    temp.makeDirectory("empty");
    ASSERT_EQ(::mkfifo(temp.path("a/pipe").c_str(), 0600), 0);

    for (DirectoryReaderKind kind : {DirectoryReaderKind::posix, DirectoryReaderKind::bulk}) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        auto sink = std::make_shared<RecordingSink>();
        std::vector<std::string> callbackThreads;
        ScanSummary summary =
            Scanner::scan(optionsFor(temp.root(), kind), sink, currentMounts(), FirmlinkMap(),
                          std::make_shared<ScanCancellation>(),
                          [&](const ScanProgress&) { callbackThreads.push_back(currentThreadName()); });

        EXPECT_EQ(summary.state, ScanState::completed);
        EXPECT_EQ(summary.readerUsed, kind);
        EXPECT_EQ(summary.totals.files, 5);
        EXPECT_EQ(summary.totals.directories, 4);
        EXPECT_EQ(summary.totals.symlinks, 1);
        EXPECT_EQ(summary.totals.otherObjects, 1);
        EXPECT_EQ(summary.totals.logicalBytes, 5000 + 5 + 10000);
        EXPECT_EQ(summary.totals.logicalBytesAllPaths, 5000 + 5 + 3 * 10000);
        EXPECT_EQ(summary.totals.hardLinkSecondaryPaths, 2);
        EXPECT_TRUE(summary.issues.empty());
        ASSERT_FALSE(callbackThreads.empty());
        for (const std::string& name : callbackThreads)
            EXPECT_EQ(name, "brv-scan-coord");

        std::vector<NodeRecord> nodes = sink->nodes();
        // 4 folders, 5 file paths, a link and a pipe.
        EXPECT_EQ(nodes.size(), 11u);
        EXPECT_EQ(nodes.back().id, 1);
        EXPECT_EQ(nodes.back().name, temp.root());
        EXPECT_EQ(nodes.back().measurement.fileCount, 5);
        EXPECT_EQ(nodes.back().measurement.descendantCount, 10);
        EXPECT_EQ(nodes.back().measurement.allocatedBytes, summary.totals.allocatedBytes);
        ASSERT_EQ(summary.volumeUsage.size(), 1u);
        EXPECT_EQ(summary.volumeUsage[0].allocatedBytes, summary.totals.allocatedBytes);
        EXPECT_TRUE(summary.volumeUsage[0].mountPath.has_value());
    }
}

TEST(ScannerTests, ExcludedFoldersAreLeftOut) {
    test::TempTree temp;
    temp.writeFile("keep/a", "1234");
    temp.writeFile("skip/b", "5678");
    ScanOptions options = optionsFor(temp.root(), DirectoryReaderKind::bulk);
    options.exclusions = {RawPath(temp.path("skip"))};
    auto sink = std::make_shared<RecordingSink>();
    ScanSummary summary =
        Scanner::scan(options, sink, currentMounts(), FirmlinkMap(), std::make_shared<ScanCancellation>());
    EXPECT_EQ(summary.totals.files, 1);
    ASSERT_EQ(summary.issues.size(), 1u);
    EXPECT_EQ(summary.issues[0].kind, CoverageIssueKind::excluded);
    EXPECT_EQ(summary.issues[0].path, RawPath(temp.path("skip")));
    auto skipped = sink->node(RawPath(temp.path("skip")));
    ASSERT_TRUE(skipped);
    EXPECT_TRUE(skipped->flags.contains(NodeFlags::excluded));
    EXPECT_EQ(summary.state, ScanState::completed);
}

// MARK: - Against the system's own tools

bool executable(const char* path) {
    return ::access(path, X_OK) == 0;
}

/// Standard output of a tool run with an argument vector (no shell); absent when it
/// cannot be run or fails.
std::optional<std::string> outputOf(std::vector<std::string> arguments) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // find and du report unreadable places with a non-zero status but still count the rest.
    if (!WIFEXITED(status))
        return std::nullopt;
    return output;
}

TEST(ScannerTests, AScanOfUsrAgreesWithFindAndDu) {
    if (!executable("/usr/bin/find") || !executable("/usr/bin/du"))
        GTEST_SKIP() << "find or du is missing";
    struct stat usr {};
    if (::lstat("/usr", &usr) != 0 || !S_ISDIR(usr.st_mode))
        GTEST_SKIP() << "no /usr folder";

    auto sink = std::make_shared<RetrySink>();
    ScanSummary summary = Scanner::scan(optionsFor("/usr", DirectoryReaderKind::bulk), sink, currentMounts(),
                                        FirmlinkMap(), std::make_shared<ScanCancellation>());
    auto listed = outputOf({"/usr/bin/find", "/usr", "-xdev", "-type", "f", "-printf", "%D %i %s\\n"});
    auto du = outputOf({"/usr/bin/du", "-sxB1", "/usr"});
    ASSERT_TRUE(listed && du);
    ASSERT_EQ(summary.state, ScanState::completed);

    std::int64_t paths = 0;
    std::int64_t logical = 0;
    std::unordered_set<std::string> inodes;
    std::istringstream lines(*listed);
    std::string deviceNumber, inode;
    std::int64_t size = 0;
    while (lines >> deviceNumber >> inode >> size) {
        ++paths;
        if (inodes.insert(deviceNumber + ":" + inode).second)
            logical += size;
    }
    std::int64_t allocated = std::stoll(*du);

    EXPECT_EQ(summary.totals.files, paths);
    EXPECT_EQ(summary.totals.logicalBytes, logical);
    EXPECT_EQ(summary.totals.allocatedBytes, allocated);
}

} // namespace
} // namespace brevanto
