/*
 * Checks the walk that adds up the files of one mounted volume: which folders it enters, skips or
 * cannot read, when it gives totals, and which note explains them. Each test builds a small tree
 * and passes a setup holding its own mount table and, where needed, a folder bound or substitute
 * system calls. The result is flattened into one string, so a single comparison covers the counts,
 * the presence of totals and the exact wording of the note. The provider tests run the same walk
 * for a list of volumes and look at results keyed by device identifier.
 */
#include "Scanner/ProtectedVolumeContentReader.h"
#include "ScannerTests/FakeVolumePlatform.h"
#include "ScannerTests/Unprivileged.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brevanto {
namespace {

using ProtectedVolumeContentReader::WalkSetup;

// Ends the note of most walks that deliver totals. It is compared word for word, so a change to
// the reader's wording has to be made here too.
constexpr std::string_view sumNote =
    "Sum of per-file allocation; blocks shared by clones or snapshots can be "
    "counted more than once, so it is not comparable with the volume's own "
    "consumption.";

APFSVolume volume(std::string identifier, std::vector<std::string> roles) {
    APFSVolume v;
    v.deviceIdentifier = std::move(identifier);
    v.roles = std::move(roles);
    return v;
}

// Has a role other than System, so the reader accepts it. Its identifier is the key looked up in
// the provider's results.
const APFSVolume preboot = volume("disk3s2", {"Preboot"});

// The kernel, except that a directory entry of a chosen name is reported on another
// device, a folder of a chosen name refuses to open, and a hook runs at every open.
class WalkCalls final : public SystemCalls {
public:
    // An entry with this name looks foreign in both fstatat and statx, so the effect does not
    // depend on which of the two the reader uses. fstat on an open descriptor stays truthful.
    std::string foreignName;
    std::string refusedName;
    std::function<void()> onOpen;

    int openat2(int dirfd, const char* path, const open_how& how) override {
        // Runs before the open takes place and also before a refusal, so a hook that counts sees
        // attempts, not successes.
        if (onOpen)
            onOpen();
        // Compares only the last component, so it matches whether the folder is opened by a long
        // or a short path. The error comes back as a negative errno value, not through errno.
        if (!refusedName.empty() && RawPath(path).lastComponent() == refusedName)
            return -EACCES;
        return real().openat2(dirfd, path, how);
    }
    int openat(int dirfd, const char* path, int flags) override { return real().openat(dirfd, path, flags); }
    int dup(int fd) override { return real().dup(fd); }
    int64_t lseek(int fd, int64_t offset, int whence) override { return real().lseek(fd, offset, whence); }
    int fstat(int fd, struct stat& out) override { return real().fstat(fd, out); }
    int fstatat(int dirfd, const char* name, struct stat& out, int flags) override {
        int rc = real().fstatat(dirfd, name, out, flags);
        // Only a successful lookup is altered. Adding one is enough, because the walk needs a
        // number that differs from the mount's, not a real device.
        if (rc == 0 && name == foreignName)
            out.st_dev += 1;
        return rc;
    }
    int statx(int dirfd, const char* name, int flags, unsigned mask, struct statx& out) override {
        int rc = real().statx(dirfd, name, flags, mask, out);
        // statx reports the device as a major and a minor number; changing one of them makes the
        // pair differ.
        if (rc == 0 && name == foreignName)
            out.stx_dev_minor += 1;
        return rc;
    }
    int fstatfs(int fd, struct statfs& out) override { return real().fstatfs(fd, out); }
    int64_t getdents64(int fd, std::span<std::byte> buffer) override { return real().getdents64(fd, buffer); }
    // The descriptor is moved on, so the real call takes over its ownership.
    std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) override {
        return real().fdopendir(std::move(fd));
    }
};

int64_t allocated(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    // On Linux st_blocks counts units of 512 bytes, whatever the file system's block size.
    return st.st_blocks * 512;
}

std::string describe(const std::optional<ProtectedVolumeContent>& content) {
    if (!content)
        return "none";
    // Totals read "present" only when both the allocated and the logical sum are set; if either is
    // missing they read "absent".
    return "readable " + std::to_string(content->readable) + ", folders " +
           std::to_string(content->directories) + ", unreadable " +
           std::to_string(content->unreadableFolders) + ", files " + std::to_string(content->files) +
           ", skipped " + std::to_string(content->skippedMountPoints) + ", totals " +
           (content->allocatedBytes && content->logicalBytes ? "present" : "absent") + ": " + content->note;
}

// The lead has to bring its own trailing space, since nothing is inserted before the shared text.
std::string readable(std::string_view lead) {
    return std::string(lead) + std::string(sumNote);
}

TEST(ProtectedVolumeContentReader, AddsUpAWholeVolumeCountingHardLinkedFilesLogicallyOnly) {
    test::TempTree tree;
    tree.makeDirectory("vol/a/b");
    tree.writeFile("vol/x", std::string(100, 'x'));
    tree.writeFile("vol/a/y", std::string(5000, 'y'));
    tree.writeFile("outside/h", std::string(3000, 'h'));
    // The file's other name lies outside the volume, so the walk meets it only once. Its blocks
    // are still left out, which shows that the link count decides and not a second encounter.
    tree.makeHardLink("outside/h", "vol/a/b/h2");
    tree.makeSymlink("vol/link", "x");
    RawPath mount(tree.path("vol"));

    std::optional<ProtectedVolumeContent> content =
        ProtectedVolumeContentReader::read(preboot, mount, nullptr, WalkSetup{.mounts = MountTable()});
    ASSERT_TRUE(content);
    EXPECT_EQ(content->volume, preboot);
    EXPECT_EQ(content->mountPath, mount);
    EXPECT_EQ(describe(content), "readable 1, folders 3, unreadable 0, files 3, skipped 0, totals present: " +
                                     readable("Readable; visited 3 folders. "));
    // The hard-linked file's 3000 bytes count here, giving 8100. The symbolic link adds nothing,
    // neither to this sum nor to the file count of 3.
    EXPECT_EQ(content->logicalBytes, 100 + 5000 + 3000);
    // Folders contribute their own blocks as well; h2 is missing from the sum on purpose.
    EXPECT_EQ(content->allocatedBytes, allocated(tree.path("vol")) + allocated(tree.path("vol/a")) +
                                           allocated(tree.path("vol/a/b")) + allocated(tree.path("vol/x")) +
                                           allocated(tree.path("vol/a/y")));
}

TEST(ProtectedVolumeContentReader, UnreadableFoldersAreCountedAndNotVisitedWhenRunUnprivileged) {
    test::TempTree tree;
    tree.writeFile("vol/a/f", "0123456789");
    test::makeRefusingFolder(tree, "vol/locked");
    test::makeRefusingFolder(tree, "shut");
    std::string vol = tree.path("vol"), shut = tree.path("shut");

    // Root ignores permission bits, so the refusing folders only refuse once that right is given
    // up. Just a string comes back, so the result is described inside the callback.
    std::optional<std::string> walked = test::runUnprivileged([&] {
        return describe(ProtectedVolumeContentReader::read(preboot, RawPath(vol), nullptr,
                                                           WalkSetup{.mounts = MountTable()}));
    });
    if (!walked)
        GTEST_SKIP() << "could not give up the right to bypass permissions";
    // The two folders are vol and vol/a; locked appears only in the unreadable count. One
    // unreadable subfolder does not withdraw the totals.
    EXPECT_EQ(*walked, "readable 1, folders 2, unreadable 1, files 1, skipped 0, totals present: " +
                           readable("Readable; visited 2 folders, 1 of them unreadable. "));

    // A mount point that cannot be opened: nothing readable, yet the provider keeps it.
    std::optional<std::string> refused = test::runUnprivileged([&] {
        auto results =
            ProtectedVolumeContentProvider::read({ProtectedVolumeUsage{preboot, "disk3", RawPath(shut)}},
                                                 nullptr, WalkSetup{.mounts = MountTable()});
        return std::to_string(results.size()) + " " +
               (results.contains("disk3s2") ? describe(results.at("disk3s2")) : "missing");
    });
    // Asserted instead of skipped, because the run above has already shown that the right can be
    // given up here.
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused,
              "1 readable 0, folders 0, unreadable 1, files 0, skipped 0, totals absent: Not readable by "
              "this process; only the volume's own consumption is reported.");
}

TEST(ProtectedVolumeContentReader, NeverLeavesTheVolume) {
    test::TempTree tree;
    tree.writeFile("vol/inner/hidden", "not counted");
    tree.writeFile("vol/elsewhere/far", "not counted");
    tree.makeDirectory("vol/locked");
    RawPath mount(tree.path("vol"));
    WalkCalls calls;

    // A mount inside the volume is skipped without calling it another file system.
    MountTable nested({test::mountEntry({tree.path("vol/inner").c_str(), "ext4"})}, FirmlinkMap::empty());
    // The folders are vol, elsewhere and locked, and the one file is far. The nested mount is the
    // one skipped, so hidden is never counted.
    EXPECT_EQ(describe(ProtectedVolumeContentReader::read(preboot, mount, nullptr,
                                                          WalkSetup{.mounts = nested, .calls = &calls})),
              "readable 1, folders 3, unreadable 0, files 1, skipped 1, totals present: " +
                  readable("Readable; visited 3 folders. "));

    // A child folder on another device is not entered, and that note wins over the
    // unreadable folder's.
    calls.foreignName = "elsewhere";
    calls.refusedName = "locked";
    // Now only vol itself is visited. inner and elsewhere make two skipped, locked is the one
    // unreadable, and far drops out with its folder. The totals stay, but the note replaces the
    // shared text about allocation.
    EXPECT_EQ(describe(ProtectedVolumeContentReader::read(preboot, mount, nullptr,
                                                          WalkSetup{.mounts = nested, .calls = &calls})),
              "readable 1, folders 1, unreadable 1, files 0, skipped 2, totals present: Readable; another "
              "filesystem is visible inside this mount, so its contents are not counted here.");
}

TEST(ProtectedVolumeContentReader, StopsExactlyAtTheBoundOfFolders) {
    test::TempTree tree;
    tree.makeDirectory("vol/d1/d2/d3/d4");
    // The tree holds five folders in one line, vol and d1 to d4. With a bound of 3 the walk covers
    // vol, d1 and d2, and still reports totals for that part.
    std::optional<ProtectedVolumeContent> content = ProtectedVolumeContentReader::read(
        preboot, RawPath(tree.path("vol")), nullptr, WalkSetup{.mounts = MountTable(), .maxVisited = 3});
    EXPECT_EQ(describe(content), "readable 1, folders 3, unreadable 0, files 0, skipped 0, totals present: " +
                                     readable("Readable; the traversal stopped after 3 items. "));
    // The walk above used the test's own bound; this pins the reader's constant.
    EXPECT_EQ(ProtectedVolumeContentReader::maxVisited, 200000);
}

TEST(ProtectedVolumeContentReader, ACancelledWalkSaysItWasStopped) {
    test::TempTree tree;
    tree.makeDirectory("vol/a");
    tree.makeDirectory("vol/b");
    tree.makeDirectory("vol/c");
    RawPath mount(tree.path("vol"));

    ScanCancellation cancelledFirst;
    // Set before the walk begins, so not even the mount is opened. That makes the result
    // unreadable and without totals, unlike a walk stopped midway.
    cancelledFirst.cancel();
    EXPECT_EQ(
        describe(ProtectedVolumeContentReader::read(preboot, mount, &cancelledFirst,
                                                    WalkSetup{.mounts = MountTable()})),
        "readable 0, folders 0, unreadable 0, files 0, skipped 0, totals absent: Stopped before any folder "
        "was visited; only the volume's own consumption is reported.");

    // Cancelled while the second folder opens: that one is still listed, then the walk ends.
    ScanCancellation cancellation;
    WalkCalls calls;
    int opens = 0;
    // The first open is vol and the second is one of its three subfolders. Cancelling there does
    // not abort the open in progress, so two folders are counted and the other two are left.
    calls.onOpen = [&] {
        if (++opens == 2)
            cancellation.cancel();
    };
    EXPECT_EQ(describe(ProtectedVolumeContentReader::read(
                  preboot, mount, &cancellation, WalkSetup{.mounts = MountTable(), .calls = &calls})),
              "readable 1, folders 2, unreadable 0, files 0, skipped 0, totals present: " +
                  readable("Readable; stopped before the end after visiting 2 folders, so these figures are "
                           "partial. "));

    // A token set only after the last folder changes nothing.
    ScanCancellation late;
    // Both hooks share this counter, so it has to start again from zero for the new walk.
    opens = 0;
    calls.onOpen = [&] {
        // vol, a, b and c make four folders, so the fourth open is the last one. With nothing left
        // to visit, the walk is complete and must not be called partial.
        if (++opens == 4)
            late.cancel();
    };
    EXPECT_EQ(describe(ProtectedVolumeContentReader::read(
                  preboot, mount, &late, WalkSetup{.mounts = MountTable(), .calls = &calls})),
              "readable 1, folders 4, unreadable 0, files 0, skipped 0, totals present: " +
                  readable("Readable; visited 4 folders. "));
}

TEST(ProtectedVolumeContentReader, SkipsSystemVolumesAndVolumesWithoutAMount) {
    test::TempTree tree;
    tree.makeDirectory("one");
    tree.makeDirectory("two/x");
    RawPath one(tree.path("one")), two(tree.path("two"));
    const WalkSetup setup{.mounts = MountTable()};

    EXPECT_EQ(ProtectedVolumeContentReader::read(volume("disk3s1", {"System"}), one, nullptr, setup),
              std::nullopt);
    // System excludes the volume wherever it stands in the list of roles, not only when it comes
    // first.
    EXPECT_EQ(ProtectedVolumeContentReader::read(volume("disk3s7", {"Data", "System"}), one, nullptr, setup),
              std::nullopt);
    EXPECT_EQ(ProtectedVolumeContentReader::read(preboot, std::nullopt, nullptr, setup), std::nullopt);

    // Four entries go in and one result comes out: the System volume and the one without a mount
    // are dropped, and the two entries for disk3s2 share a key.
    std::map<std::string, ProtectedVolumeContent> results = ProtectedVolumeContentProvider::read(
        {
            {volume("disk3s1", {"System"}), "disk3", one},
            {preboot, "disk3", one},
            {volume("disk3s6", {"VM"}), "disk3", std::nullopt},
            {preboot, "disk3", two}, // the later entry for one identifier wins
        },
        nullptr, setup);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.at("disk3s2").mountPath, two);
    // two holds one subfolder and so counts 2, while one would count 1. The figure shows that the
    // contents, and not just the path, come from the later entry.
    EXPECT_EQ(results.at("disk3s2").directories, 2);

    EXPECT_TRUE(ProtectedVolumeContentProvider::read({}, nullptr, setup).empty());
}

TEST(ProtectedVolumeContentReader, DeviceOfIsThePathsOwn) {
    test::TempTree tree;
    // The link points at the root, which may lie on another device than the temporary tree.
    // Following it could then give a different number from the link's own.
    tree.makeSymlink("link", "/");
    struct stat st {};
    ASSERT_EQ(::lstat(tree.path("link").c_str(), &st), 0);
    EXPECT_EQ(ProtectedVolumeContentReader::deviceOf(RawPath(tree.path("link"))),
              static_cast<uint64_t>(st.st_dev));
    // A missing path gives no value, so it cannot be mistaken for a device number.
    EXPECT_EQ(ProtectedVolumeContentReader::deviceOf(RawPath(tree.path("missing"))), std::nullopt);
}

} // namespace
} // namespace brevanto
