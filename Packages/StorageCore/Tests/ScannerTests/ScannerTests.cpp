#include "DeepChain.h"
#include "RecordingSink.h"
#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/CollectingSinks.h"
#include "Scanner/POSIXDirectoryReader.h"
#include "Scanner/ScanEngine.h"
#include "Scanner/Scanner.h"
#include "TestSupport/OwnNamespaces.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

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

/// Standard output of a tool; absent when it cannot be run or does not exit. (find and
/// du report unreadable places with a non-zero status but still count the rest.)
std::optional<std::string> outputOf(std::vector<std::string> arguments) {
    std::optional<test::ProgramRun> run = test::runProgram(std::move(arguments));
    if (!run)
        return std::nullopt;
    return std::move(run->output);
}

TEST(ScannerTests, AScanOfUsrAgreesWithFindAndDu) {
    if (!executable("/usr/bin/find") || !executable("/usr/bin/du"))
        GTEST_SKIP() << "find or du is missing";
    struct stat usr {};
    if (::lstat("/usr", &usr) != 0 || !S_ISDIR(usr.st_mode))
        GTEST_SKIP() << "no /usr folder";

    auto sink = std::make_shared<DiscardingSink>();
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

// MARK: - Trees with links, depth and mounts, against du and find

/// What `find -xdev` and `du -sxB1` say of a folder, for the folder's file system alone.
struct ToolFigures {
    std::int64_t files = 0;     // paths of regular files
    std::int64_t logical = 0;   // the bytes of every regular file, once
    std::int64_t allocated = 0; // du's figure
};

/// Both tools stop only where the device changes. The bind mounts of the folder's own
/// file system in `sameDeviceMounts` they would walk (and count twice): both leave them
/// out here, as the scan does. A file of another file system mounted over one of the
/// folder's files find still lists and du leaves out: it is not counted either.
std::optional<ToolFigures> toolFigures(const std::string& root,
                                       const std::vector<std::string>& sameDeviceMounts = {}) {
    struct stat top {};
    if (::lstat(root.c_str(), &top) != 0)
        return std::nullopt;
    std::vector<std::string> find = {"/usr/bin/find", root, "-xdev"};
    std::vector<std::string> du = {"/usr/bin/du", "-sxB1"};
    for (const std::string& mount : sameDeviceMounts) {
        find.insert(find.end(), {"-path", mount, "-prune", "-o"});
        du.push_back("--exclude=" + mount);
    }
    find.insert(find.end(), {"-type", "f", "-printf", "%D %i %s\\n"});
    du.push_back(root);
    std::optional<std::string> listed = outputOf(find), used = outputOf(du);
    if (!listed || !used || used->empty())
        return std::nullopt;

    ToolFigures figures;
    std::unordered_set<std::string> seen;
    std::istringstream lines(*listed);
    std::uint64_t device = 0;
    std::string inode;
    std::int64_t size = 0;
    while (lines >> device >> inode >> size) {
        if (device != static_cast<std::uint64_t>(top.st_dev))
            continue;
        ++figures.files;
        if (seen.insert(inode).second)
            figures.logical += size;
    }
    figures.allocated = std::stoll(*used);
    return figures;
}

void expectSameFigures(const ScanSummary& summary, const std::optional<ToolFigures>& tools) {
    ASSERT_TRUE(tools.has_value()) << "find or du failed";
    EXPECT_EQ(summary.state, ScanState::completed);
    EXPECT_EQ(summary.totals.files, tools->files);
    EXPECT_EQ(summary.totals.logicalBytes, tools->logical);
    EXPECT_EQ(summary.totals.allocatedBytes, tools->allocated);
}

/// Files, a file with three names in three folders, a symbolic link with two more names
/// and a named pipe with one more: on the disk each is there once.
void addLinkedObjects(const test::TempTree& temp, const std::string& at) {
    temp.writeFile(at + "/one", std::string(5000, 'a'));
    temp.writeFile(at + "/x/linked", std::string(20000, 'b'));
    temp.makeHardLink(at + "/x/linked", at + "/y/linked-2");
    temp.makeHardLink(at + "/x/linked", at + "/linked-3");
    // A target too long to be kept in the inode, so that the link has a block of its own.
    temp.makeSymlink(at + "/links/sym", std::string(300, 't'));
    temp.makeHardLink(at + "/links/sym", at + "/links/sym-2");
    temp.makeHardLink(at + "/links/sym", at + "/x/sym-3");
    ASSERT_EQ(::mkfifo(temp.path(at + "/links/pipe").c_str(), 0600), 0);
    temp.makeHardLink(at + "/links/pipe", at + "/y/pipe-2");
}

bool toolsPresent() {
    return executable("/usr/bin/find") && executable("/usr/bin/du");
}

TEST(ScannerTests, LinkedObjectsAndFoldersPastThePathLimitAgreeWithDuAndFind) {
    if (!toolsPresent())
        GTEST_SKIP() << "find or du is missing";
    test::TempTree temp;
    addLinkedObjects(temp, "tree");
    temp.makeDirectory("tree/deep");
    test::DeepChain chain(temp.path("tree/deep"));
    chain.addFile("bottom");
    struct stat sym {};
    ASSERT_EQ(::lstat(temp.path("tree/links/sym").c_str(), &sym), 0);
    ASSERT_EQ(sym.st_nlink, 3u);

    for (DirectoryReaderKind kind : {DirectoryReaderKind::bulk, DirectoryReaderKind::posix}) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        auto sink = std::make_shared<RecordingSink>();
        ScanSummary summary = Scanner::scan(optionsFor(temp.path("tree"), kind), sink, currentMounts(),
                                            FirmlinkMap(), std::make_shared<ScanCancellation>());
        expectSameFigures(summary, toolFigures(temp.path("tree")));
        EXPECT_TRUE(summary.issues.empty());
        EXPECT_EQ(summary.totals.symlinks, 3);
        EXPECT_EQ(summary.totals.otherObjects, 2);
        // Of the link's three names, one carries its block.
        std::int64_t linkBytes = 0;
        for (const char* name : {"tree/links/sym", "tree/links/sym-2", "tree/x/sym-3"}) {
            auto node = sink->node(RawPath(temp.path(name)));
            ASSERT_TRUE(node) << name;
            EXPECT_TRUE(node->flags.contains(NodeFlags::hardLinked)) << name;
            linkBytes += node->measurement.allocatedBytes;
        }
        EXPECT_EQ(linkBytes, sym.st_blocks * 512);
    }
}

TEST(ScannerTests, AFolderListedInPartsAgreesWithDuAndFind) {
    if (!toolsPresent())
        GTEST_SKIP() << "find or du is missing";
    test::TempTree temp;
    addLinkedObjects(temp, "tree");
    // More entries than two parts hold, folders among them, and files with names both
    // in different parts of the listing and outside the folder.
    for (int i = 0; i < 9000; ++i) {
        temp.writeFile("tree/big/f" + std::to_string(i), std::string(i % 3 == 0 ? 5000 : 10, 'b'));
        if (i % 1500 == 0)
            temp.writeFile("tree/big/sub" + std::to_string(i) + "/inside", std::string(3000, 's'));
    }
    temp.makeHardLink("tree/big/f10", "tree/big/z-late-name");
    temp.makeHardLink("tree/big/f8997", "tree/x/from-outside");

    for (std::size_t partSize : {ScanEngine::defaultListingPartSize, std::size_t{7}}) {
        SCOPED_TRACE(partSize);
        auto sink = std::make_shared<RecordingSink>();
        ScanEngine engine(optionsFor(temp.path("tree"), DirectoryReaderKind::bulk),
                          std::make_shared<BulkDirectoryReader>(), sink, currentMounts(), FirmlinkMap(),
                          ScanEngine::defaultLiveEntryLimit, ScanEngine::defaultListingTimeout, partSize);
        ScanSummary summary = engine.run(std::make_shared<ScanCancellation>());
        expectSameFigures(summary, toolFigures(temp.path("tree")));
        EXPECT_TRUE(summary.issues.empty());
        auto big = sink->node(RawPath(temp.path("tree/big")));
        ASSERT_TRUE(big);
        EXPECT_EQ(big->measurement.fileCount, 9000 + 1 + 6);
        // Every batch holds at most one part's entries and the folders it finished.
        for (std::size_t size : sink->nodeBatchSizes())
            EXPECT_LE(size, partSize + 3);
    }
}

// Mounts are made in a private mount namespace of a child process (`unshare -m`, or as
// root of a user namespace where that is all one may do), which runs the same test
// again: nothing mounted there is seen outside, and it all goes with the child.

/// Mounts made by one test in its own namespace, taken down in reverse order.
class TestMounts {
public:
    ~TestMounts() {
        std::lock_guard lock(mutex_);
        for (auto at = made_.rbegin(); at != made_.rend(); ++at)
            ::umount2(at->c_str(), MNT_DETACH);
    }
    /// The error number of the mount call, 0 on success.
    int tmpfs(const std::string& at) {
        return record(at, ::mount("brevanto-test", at.c_str(), "tmpfs", 0, "size=8m"));
    }
    int bind(const std::string& from, const std::string& at) {
        return record(at, ::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr));
    }

private:
    int record(const std::string& at, int result) {
        if (result != 0)
            return errno;
        std::lock_guard lock(mutex_);
        made_.push_back(at);
        return 0;
    }
    std::mutex mutex_;
    std::vector<std::string> made_;
};

/// A reader that runs `action` once, just before it lists `trigger`: a mount made in
/// the middle of a scan, after its mount table was read.
class ActingReader final : public DirectoryReading {
public:
    ActingReader(std::shared_ptr<const DirectoryReading> inner, RawPath trigger, std::function<void()> action)
        : inner_(std::move(inner))
        , trigger_(std::move(trigger))
        , action_(std::move(action)) {}
    DirectoryReaderKind kind() const override { return inner_->kind(); }
    std::expected<DirectoryListing, DirectoryReadError> list(const RawPath& directory) const override {
        if (directory == trigger_)
            std::call_once(once_, action_);
        return inner_->list(directory);
    }

private:
    std::shared_ptr<const DirectoryReading> inner_;
    RawPath trigger_;
    std::function<void()> action_;
    mutable std::once_flag once_;
};

std::shared_ptr<const DirectoryReading> readerOf(DirectoryReaderKind kind) {
    if (kind == DirectoryReaderKind::bulk)
        return std::make_shared<BulkDirectoryReader>();
    return std::make_shared<POSIXDirectoryReader>();
}

TEST(ScannerTests, MountsInATreeAreLeftOutWheneverTheyWereMade) {
    switch (test::namespaceRole(test::mountNamespace)) {
    case test::NamespaceRole::caller:
        test::runInOwnNamespaces(
            {{"-m", "--propagation", "private"}, {"-r", "-m", "--propagation", "private"}});
        return;
    case test::NamespaceRole::refused:
        FAIL() << "started to mount but shares the caller's mount namespace";
    case test::NamespaceRole::child:
        break;
    }
    if (!toolsPresent())
        GTEST_SKIP() << "find or du is missing";
    test::TempTree temp;
    TestMounts mounts;
    auto mounted = [](int error) { return error == 0 ? std::string() : std::strerror(error); };

    // The tree: linked objects, a tmpfs with a file, a file of that tmpfs mounted over a
    // file of the tree, a folder of the tree's own file system mounted at a second place,
    // and folders that get a tmpfs while the scan runs, one per reader.
    const std::string tree = temp.makeDirectory("tree");
    addLinkedObjects(temp, "tree");
    temp.makeDirectory("tree/tmpfs");
    if (int error = mounts.tmpfs(temp.path("tree/tmpfs")))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << mounted(error);
    temp.writeFile("tree/tmpfs/foreign", std::string(70000, 'f'));
    temp.writeFile("tree/covered", std::string(9000, 'c'));
    ASSERT_EQ(mounts.bind(temp.path("tree/tmpfs/foreign"), temp.path("tree/covered")), 0);
    temp.writeFile("tree/src/inside", std::string(12000, 's'));
    const std::string bound = temp.makeDirectory("tree/bind-of-src");
    ASSERT_EQ(mounts.bind(temp.path("tree/src"), bound), 0);
    temp.makeDirectory("tree/late-bulk/inner");
    temp.makeDirectory("tree/late-posix/inner");

    // A folder over-mounted after a tmpfs was mounted inside it: the plain folder of the
    // tmpfs on top at the hidden mount's path is that tmpfs's own, and measured.
    const std::string over = temp.makeDirectory("over/hidden");
    ASSERT_EQ(mounts.tmpfs(over), 0);
    temp.writeFile("over/hidden/unreachable", std::string(30000, 'u'));
    ASSERT_EQ(mounts.tmpfs(temp.path("over")), 0);
    temp.writeFile("over/hidden/kept", std::string(6000, 'k'));

    struct stat treeStatus {};
    ASSERT_EQ(::lstat(tree.c_str(), &treeStatus), 0);
    const std::uint64_t treeDevice = treeStatus.st_dev;
    std::vector<std::string> skipped = {temp.path("tree/tmpfs"), temp.path("tree/covered"), bound};
    for (DirectoryReaderKind kind : {DirectoryReaderKind::bulk, DirectoryReaderKind::posix}) {
        const std::string name = kind == DirectoryReaderKind::bulk ? "bulk" : "posix";
        SCOPED_TRACE(name);
        const std::string late = temp.path("tree/late-" + name + "/inner");
        MountTable table = MountTable::current(FirmlinkMap::empty());
        ASSERT_FALSE(table.isMountPoint(RawPath(late)));
        std::atomic<int> lateError = -1;
        auto reader =
            std::make_shared<ActingReader>(readerOf(kind), RawPath(temp.path("tree/late-" + name)), [&] {
                lateError = mounts.tmpfs(late);
                if (lateError == 0)
                    temp.writeFile("tree/late-" + name + "/inner/new", std::string(40000, 'n'));
            });
        auto sink = std::make_shared<RecordingSink>();
        ScanEngine engine(optionsFor(tree, kind), reader, sink, table, FirmlinkMap());
        ScanSummary summary = engine.run(std::make_shared<ScanCancellation>());
        ASSERT_EQ(lateError, 0) << mounted(lateError);
        skipped.push_back(late);

        expectSameFigures(summary, toolFigures(tree, {bound}));
        // Every mount in the tree is left out once, with a node that measures nothing.
        std::map<RawPath, int> leftOut;
        for (const CoverageIssue& issue : summary.issues) {
            EXPECT_EQ(issue.kind, CoverageIssueKind::mountPointSkipped) << issue.path.displayString();
            leftOut[issue.path] += 1;
        }
        std::map<RawPath, int> expected;
        for (const std::string& path : skipped)
            expected[RawPath(path)] = 1;
        EXPECT_EQ(leftOut, expected);
        for (const std::string& path : skipped) {
            auto node = sink->node(RawPath(path));
            ASSERT_TRUE(node) << path;
            EXPECT_TRUE(node->flags.contains(NodeFlags::mountPointSkipped)) << path;
            EXPECT_EQ(node->measurement, StorageMeasurement::zero) << path;
        }
        EXPECT_EQ(sink->node(RawPath(temp.path("tree/covered")))->kind, NodeKind::file);

        // Only the tree's own file system was measured, and it is named after its own
        // mount, not after the bind mount of one of its folders.
        ASSERT_EQ(summary.volumeUsage.size(), 1u);
        const VolumeUsage& usage = summary.volumeUsage[0];
        EXPECT_EQ(usage.device, treeDevice);
        ASSERT_TRUE(usage.mountPath.has_value());
        EXPECT_NE(usage.mountPath, RawPath(bound));
        std::optional<RawPath> ownMount;
        for (std::size_t i = 0; i < table.entries().size() && !ownMount; ++i) {
            const MountEntry& entry = table.entries()[i];
            if (entry.deviceID == treeDevice && table.isVisible(i) && entry.mountRoot == RawPath("/"))
                ownMount = entry.mountPath;
        }
        if (ownMount) {
            EXPECT_EQ(usage.mountPath, ownMount);
        }
    }

    // The over-mounted folder: the tmpfs on top is walked whole, the plain folder at the
    // hidden mount's path included.
    auto sink = std::make_shared<RecordingSink>();
    ScanSummary summary = Scanner::scan(optionsFor(temp.path("over"), DirectoryReaderKind::bulk), sink,
                                        currentMounts(), FirmlinkMap(), std::make_shared<ScanCancellation>());
    expectSameFigures(summary, toolFigures(temp.path("over")));
    EXPECT_TRUE(summary.issues.empty());
    EXPECT_EQ(summary.totals.logicalBytes, 6000);
    ASSERT_EQ(summary.volumeUsage.size(), 1u);
    EXPECT_EQ(summary.volumeUsage[0].mountPath, RawPath(temp.path("over")));
}

} // namespace
} // namespace brevanto
