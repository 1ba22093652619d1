/*
 * Checks folder handles, exclusive renames, volume figures and the turning of statx results into
 * object states, largely against a real temporary tree whose own lstat or fstat numbers serve as
 * the expected answer. A handle is opened from an absolute path, and single names are then looked
 * up relative to it. Where a real disk can't easily be brought to a case, such as a rename across
 * file systems or an overflowing block count, a fake set of file operations is passed in. Failures
 * come back as values holding an errno, so the tests compare those.
 */
#include "CleanupEngine/DirectoryHandle.h"
#include "FakeFileOperations.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace brevanto;

namespace {

// A file that can't be opened reads as an empty string, so comparing with non-empty text also
// proves that the file is there.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The handle goes on using `operations` after the open: the volume test changes the fake later and
// sees the new answers. A fake must therefore outlive the handle made with it.
DirectoryHandle opened(const std::string& path, FileOperations& operations = FileOperations::real()) {
    auto handle = DirectoryHandle::open(RawPath(path), operations);
    EXPECT_TRUE(handle) << path << ": " << (handle ? "" : handle.error().text());
    return std::move(*handle);
}

} // namespace

TEST(DirectoryHandle, StateDescribesTheEntryItselfWithTheScannersIdentity) {
    test::TempTree tree;
    tree.writeFile("d/file", "12345");
    tree.makeDirectory("d/sub");
    // The target is a folder, so a lookup that followed the link would report a directory with the
    // identity of `sub`.
    tree.makeSymlink("d/link", tree.path("d/sub"));
    DirectoryHandle d = opened(tree.path("d"));

    struct Case {
        const char* name;
        NodeKind kind;
    } cases[] = {{"file", NodeKind::file}, {"sub", NodeKind::directory}, {"link", NodeKind::symlink}};
    for (const auto& c : cases) {
        auto state = d.state(c.name);
        ASSERT_TRUE(state) << c.name;
        struct stat st {};
        // lstat, because stat would describe the target of `link` and not the link itself.
        ASSERT_EQ(::lstat(tree.path(std::string("d/") + c.name).c_str(), &st), 0);
        // The same numbers `stat -c '%d %i'` prints: the full device number.
        EXPECT_EQ(state->identity, (FileIdentity{st.st_dev, st.st_ino})) << c.name;
        EXPECT_EQ(state->kind, c.kind) << c.name;
        EXPECT_EQ(state->linkCount, st.st_nlink);
        EXPECT_EQ(state->logicalBytes, st.st_size);
        EXPECT_EQ(state->ownerID, st.st_uid);
        // This compares doubles exactly, so the expected value has to be built with the same sum
        // and division to round the same way.
        EXPECT_EQ(state->modificationTime, st.st_mtim.tv_sec + st.st_mtim.tv_nsec / 1e9);
        EXPECT_EQ(state->bsdFlags, 0u);
    }
    EXPECT_EQ(d.state("missing").error(), FSError{ENOENT});
    // Only a single plain component is a valid name. The length 3 keeps the NUL inside the last
    // case; without it the view would end at "a" and test nothing new.
    for (std::string_view bad : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                 std::string_view("a/b"), std::string_view("a\0b", 3)})
        EXPECT_EQ(d.state(bad).error(), FSError{EINVAL}) << bad;

    // A child never goes through a link, and a file is no folder.
    EXPECT_TRUE(d.child("sub"));
    // The kernel may complain about the link or about its not being a directory, depending on
    // which open flag it checks first, so either error counts as the refusal.
    auto link = d.child("link");
    ASSERT_FALSE(link);
    EXPECT_TRUE(link.error().code == ELOOP || link.error().code == ENOTDIR) << link.error().text();
    EXPECT_EQ(d.child("file").error(), FSError{ENOTDIR});
    EXPECT_EQ(d.child("..").error(), FSError{EINVAL});
}

TEST(DirectoryHandle, OpenRefusesPathsItCannotJudge) {
    test::TempTree tree;
    tree.writeFile("file");
    EXPECT_EQ(DirectoryHandle::open(RawPath("relative/path")).error(), FSError{EINVAL});
    EXPECT_EQ(DirectoryHandle::open(RawPath("")).error(), FSError{EINVAL});
    EXPECT_EQ(DirectoryHandle::open(RawPath(tree.path("") + "/./x")).error(), FSError{EINVAL});
    // The length 4 carries the embedded NUL into the path. A C string call would stop there and
    // open "/a" instead.
    EXPECT_EQ(DirectoryHandle::open(RawPath(tree.path("") + std::string("/a\0b", 4))).error(),
              FSError{EINVAL});
    EXPECT_EQ(DirectoryHandle::open(RawPath(tree.path("file"))).error(), FSError{ENOTDIR});
    EXPECT_EQ(DirectoryHandle::open(RawPath(tree.path("none"))).error(), FSError{ENOENT});
    EXPECT_TRUE(DirectoryHandle::open(RawPath("/")));
}

TEST(DirectoryHandle, OpensPathsLongerThanTheSystemTakesInOneCall) {
    test::TempTree tree;
    // 200 bytes stay under the 255 allowed for one name, so it is the length of the whole path
    // alone that is too much.
    const std::string name(200, 'n');
    constexpr int depth = 24; // about 4,800 bytes, past PATH_MAX
    int fd = ::open(tree.path("").c_str(), O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Each level is made relative to the one above, since no single call would take the full path.
    // The descriptors stay open because the removal at the end needs every parent again.
    std::vector<int> fds{fd};
    std::string path = tree.path("");
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(fds.back(), name.c_str(), 0755), 0);
        int next = ::openat(fds.back(), name.c_str(), O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(next, 0);
        fds.push_back(next);
        path += "/" + name;
    }
    test::FakeFileOperations operations;
    auto handle = DirectoryHandle::open(RawPath(path), operations);
    ASSERT_TRUE(handle) << handle.error().text();
    // One openat2 is tried with the whole path, then the walk opens the root and each component in
    // turn. For a tree at /tmp/t that is 2 + 24 = 26 components and 27 openat calls.
    EXPECT_EQ(operations.openat2Calls, 1);
    EXPECT_EQ(operations.openatCalls, 1 + static_cast<int>(RawPath(path).components().size()));
    // The walk may hold a parent and its child together, but must close the parent before going
    // deeper, or long paths would use up descriptors.
    EXPECT_LE(operations.mostOpenAtOnce, 2u);
    struct stat deepest {};
    ASSERT_EQ(::fstat(fds.back(), &deepest), 0);
    // The expected identity comes from the last descriptor, as lstat could not take this path.
    EXPECT_EQ(handle->identity(), (FileIdentity{deepest.st_dev, deepest.st_ino}));

    // The folders are removed here: the tree's own clean-up goes by path.
    for (size_t i = fds.size() - 1; i > 0; --i) {
        ::close(fds[i]);
        ::unlinkat(fds[i - 1], name.c_str(), AT_REMOVEDIR);
    }
    ::close(fds[0]);
}

TEST(ExclusiveRename, NeverReplacesWhatIsThere) {
    test::TempTree tree;
    tree.writeFile("from/item", "the item");
    tree.writeFile("to/item", "already there");
    DirectoryHandle from = opened(tree.path("from"));
    DirectoryHandle to = opened(tree.path("to"));

    EXPECT_EQ(exclusiveRename(from, "item", to, "item"), FSError{EEXIST});
    EXPECT_EQ(contents(tree.path("from/item")), "the item");
    EXPECT_EQ(contents(tree.path("to/item")), "already there");

    // An empty optional means the rename succeeded; otherwise it holds the error.
    EXPECT_EQ(exclusiveRename(from, "item", to, "item 2"), std::nullopt);
    EXPECT_EQ(contents(tree.path("to/item 2")), "the item");
    EXPECT_EQ(::access(tree.path("from/item").c_str(), F_OK), -1);

    EXPECT_EQ(exclusiveRename(from, "item", to, "x"), FSError{ENOENT});
    EXPECT_EQ(exclusiveRename(from, "..", to, "x"), FSError{EINVAL});
    // The source exists here, so EINVAL can only come from the target name.
    EXPECT_EQ(exclusiveRename(to, "item 2", to, "a/b"), FSError{EINVAL});

    test::FakeFileOperations failing;
    // The hook's errno takes the place of the rename, so the item has to be found untouched
    // afterwards.
    failing.beforeRename = [] { return std::optional<int>(EXDEV); };
    DirectoryHandle viaFake = opened(tree.path("to"), failing);
    EXPECT_EQ(exclusiveRename(viaFake, "item 2", viaFake, "item 3"), FSError{EXDEV});
    EXPECT_EQ(contents(tree.path("to/item 2")), "the item");
}

TEST(DirectoryHandle, VolumeOfAFolder) {
    test::TempTree tree;
    DirectoryHandle d = opened(tree.path(""));
    auto volume = d.volume();
    ASSERT_TRUE(volume);
    EXPECT_TRUE(volume->mount.isPrefix(RawPath(tree.path("")))) << volume->mount.displayString();
    // Free blocks include those reserved for privileged users, available blocks do not.
    EXPECT_GE(volume->free, volume->available);
    EXPECT_GE(volume->available, 0);

    test::FakeFileOperations operations;
    // The mount path is 1 + 1023 + 1 + 200 = 1225 bytes long and must come back uncut.
    std::string longMount = "/" + std::string(1023, 'm') + "/" + std::string(200, 'n');
    operations.mount = RawPath(longMount);
    struct statvfs figures {};
    figures.f_frsize = 4096;
    figures.f_bsize = 1; // not the unit of the block counts
    figures.f_bavail = 10;
    figures.f_bfree = 12;
    operations.figures = figures;
    DirectoryHandle viaFake = opened(tree.path(""), operations);
    // Counts are in units of f_frsize: 10 * 4096 = 40960 available and 12 * 4096 = 49152 free.
    // Using f_bsize would give 10 and 12.
    EXPECT_EQ(viaFake.volume(), (VolumeSpace{RawPath(longMount), 40960, 49152}));

    // Multiplied by 4096 this passes 64 bits, so the result has to stop at INT64_MAX and not wrap
    // to a small or negative number.
    figures.f_bavail = ~0ull;
    operations.figures = figures;
    EXPECT_EQ(viaFake.volume()->available, INT64_MAX);

    // With no mount path to name, there is no volume answer, even though the block figures are
    // still set.
    operations.mount = std::optional<RawPath>();
    EXPECT_FALSE(viaFake.volume());
}

TEST(ObjectStateFromStatus, TakesTheFullDeviceAndTheProtectiveAttributes) {
    struct statx status {};
    status.stx_dev_major = 4660;
    status.stx_dev_minor = 70000; // a major beyond 12 bits: no 32-bit device number holds it
    status.stx_ino = 1ull << 40;
    status.stx_mode = S_IFREG | 0644;
    status.stx_nlink = 3;
    status.stx_size = 1ull << 63; // more than any signed size
    // 250,000,000 ns is a quarter of a second, which a double holds exactly, so 12.25 can be
    // compared with ==.
    status.stx_mtime = {12, 250'000'000, 0};
    status.stx_uid = 1000;
    ObjectState state = objectState(status);
    EXPECT_EQ(state.identity, (FileIdentity{makedev(4660, 70000), 1ull << 40}));
    EXPECT_GT(state.identity.device, 0xFFFFFFFFull);
    EXPECT_EQ(state.kind, NodeKind::file);
    EXPECT_EQ(state.linkCount, 3u);
    EXPECT_EQ(state.logicalBytes, INT64_MAX);
    EXPECT_EQ(state.modificationTime, 12.25);
    EXPECT_EQ(state.ownerID, 1000u);
    EXPECT_EQ(state.bsdFlags, 0u);

    struct Case {
        std::uint64_t mask, attributes;
        std::uint32_t flags;
    } cases[] = {
        {STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND, STATX_ATTR_IMMUTABLE, FileFlags::systemImmutable},
        {STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND, STATX_ATTR_APPEND, FileFlags::systemAppend},
        {STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND, STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND,
         FileFlags::systemImmutable | FileFlags::systemAppend},
        {0, STATX_ATTR_IMMUTABLE, 0}, // an attribute the file system does not report
        {STATX_ATTR_COMPRESSED, STATX_ATTR_COMPRESSED, 0},
    };
    for (const auto& c : cases) {
        // The mask tells which attributes the file system reports. An attribute bit counts only
        // where its mask bit is set too.
        status.stx_attributes_mask = c.mask;
        status.stx_attributes = c.attributes;
        EXPECT_EQ(objectState(status).bsdFlags, c.flags);
        EXPECT_EQ((objectState(status).bsdFlags & FileFlags::protective) != 0, c.flags != 0);
    }
    // Pins the whole mask, so a flag added to or dropped from it fails here.
    EXPECT_EQ(FileFlags::protective, 0x401E0006u);
}
