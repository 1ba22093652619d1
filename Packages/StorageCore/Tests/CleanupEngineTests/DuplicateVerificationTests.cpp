/*
 * Checks how candidate copies are confirmed as duplicates by reading them. Copies are first
 * screened by their index record, location and mount type, then narrowed by size and by a digest
 * of the first 64 KiB, and what still matches is hashed whole; groups that are left carry the
 * SHA-256 as their id. A single digest call applies the location, mount and change checks too, so
 * a copy can be read again later on the same terms. Real files supply the contents, and fake
 * operations count opens and reads or alter a file partway through.
 */
#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/DuplicateVerification.h"
#include "FakeFileOperations.h"
#include "ProcessHelpers.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;
using namespace brevanto::DuplicateVerification;

namespace {

// Looks the name up through a handle on its parent, so for a symlink the state is that of the link
// itself.
ObjectState stateOf(const std::string& path) {
    auto parent = DirectoryHandle::open(*RawPath(path).parent());
    EXPECT_TRUE(parent);
    auto state = parent->state(RawPath(path).lastComponent());
    EXPECT_TRUE(state) << path;
    return state ? *state : ObjectState{};
}

/// A copy as the index would give it for the file at `path` now.
Copy copyOf(const std::string& path) {
    // The record is a snapshot: tests change or delete the file afterwards to play an index that
    // has gone stale. Flags keep their defaults, so such a copy passes the screening until a test
    // sets one.
    ObjectState state = stateOf(path);
    FileNode node;
    node.kind = state.kind;
    node.identity = state.identity;
    node.linkCount = state.linkCount;
    node.measurement.logicalBytes = state.logicalBytes;
    node.measurement.allocatedBytes = state.logicalBytes;
    return Copy{node, RawPath(path)};
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Two digits and the terminating NUL.
    char two[3];
    for (auto b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

/// What sha256sum says of the file.
std::string sha256sum(const std::string& path) {
    // The expected digest comes from a separate program, so a mistake in the hashing code can't
    // confirm itself.
    auto digest = test::sha256sumOf(path);
    EXPECT_TRUE(digest);
    return digest.value_or("");
}

// The identity is read at the moment of the call, so a refusal here never comes from a stale
// identity; tests of that case call digest directly with an older one. The `false` asks for the
// whole file, where `true` would stop after the prefix.
std::optional<std::string> wholeDigest(const std::string& path, const std::string& root,
                                       FileOperations& operations = FileOperations::real()) {
    const ScanCancellation never;
    auto d = digest(RawPath(path), RawPath(root), stateOf(path).identity, false, never, operations);
    return d ? std::optional(hex(*d)) : std::nullopt;
}

std::string bytesOf(size_t size, char fill) {
    return std::string(size, fill);
}

// Keeps the order of the group, since the tests check that order too.
std::vector<std::string> pathsOf(const Group& group) {
    std::vector<std::string> out;
    for (const auto& copy : group.copies)
        out.push_back(copy.path.bytes());
    return out;
}

void setModificationTime(const std::string& path, time_t seconds) {
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time.
    struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

TEST(DuplicateVerification, ThreeIdenticalFilesMakeOneGroupWithTheirSha256) {
    test::TempTree tree;
    const std::string root = tree.path("scan");
    // Several whole-file reads each, and the odd one differs only in its last byte.
    const std::string content = bytesOf(3 * readBytes + 17, 'x');
    // The same length as the others, so size alone can't set it apart and the contents have to be
    // read.
    std::string odd = content;
    odd.back() = 'y';
    std::vector<Copy> copies;
    // Handed over as c, a, b, so the sorted paths expected below can't simply be the input order.
    for (const char* name : {"c/one", "a/two", "b/three"})
        copies.push_back(copyOf(tree.writeFile(std::string("scan/") + name, content)));
    copies.push_back(copyOf(tree.writeFile("scan/d/odd", odd)));

    auto found = groups(copies, RawPath(root));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    // The group id is the digest of the full content, not of the prefix.
    EXPECT_EQ(hex(found->front().id), sha256sum(tree.path("scan/a/two")));
    EXPECT_EQ(pathsOf(found->front()),
              (std::vector<std::string>{tree.path("scan/a/two"), tree.path("scan/b/three"),
                                        tree.path("scan/c/one")}));
}

TEST(DuplicateVerification, SmallFilesAreHashedOverTheirWholeLength) {
    test::TempTree tree;
    const std::string root = tree.path("scan");
    const ScanCancellation never;
    // One byte, one short of the prefix and exactly the prefix: up to that length the prefix
    // digest covers the entire file and must equal the whole one.
    for (size_t size : {size_t{1}, prefixBytes - 1, prefixBytes}) {
        const std::string path = tree.writeFile("scan/f" + std::to_string(size), bytesOf(size, 'q'));
        const FileIdentity identity = stateOf(path).identity;
        auto prefix = digest(RawPath(path), RawPath(root), identity, true, never);
        auto whole = digest(RawPath(path), RawPath(root), identity, false, never);
        ASSERT_TRUE(prefix && whole) << size;
        EXPECT_EQ(hex(*prefix), sha256sum(path)) << size;
        EXPECT_EQ(*prefix, *whole) << size;
    }

    // Equal first 64 KiB, different after: the prefixes collide, the contents do not.
    std::string a = bytesOf(prefixBytes + 10, 'p'), b = a;
    // The changed byte is at offset 65536 + 9 = 65545, beyond the prefix, so only the whole-file
    // pass can tell the two apart.
    b.back() = 'z';
    const std::string pa = tree.writeFile("scan/long-a", a), pb = tree.writeFile("scan/long-b", b);
    EXPECT_EQ(digest(RawPath(pa), RawPath(root), stateOf(pa).identity, true, never),
              digest(RawPath(pb), RawPath(root), stateOf(pb).identity, true, never));
    auto found = groups({copyOf(pa), copyOf(pb)}, RawPath(root));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
}

TEST(DuplicateVerification, LeavesOutManagedHiddenPackageAndProjectLocations) {
    test::TempTree tree;
    const std::string root = tree.path("scan");
    tree.writeFile("scan/.git/HEAD"); // a marker in the root itself counts for nothing
    // A project is marked by a `.git` file as well as by a `.git` folder; `proj` has the one and
    // `repo` the other.
    tree.writeFile("scan/proj/.git");
    tree.makeDirectory("scan/repo/.git");
    tree.writeFile("scan/native/CMakeLists.txt");
    tree.writeFile("scan/rust/Cargo.toml");
    tree.writeFile("scan/web/package.json");
    tree.writeFile("scan/py/pyproject.toml");
    // The paths vary where the telling name stands: a folder above, the file's own name, or a
    // marker file in a parent at some distance. BUILD, Vendor and Framework show that letter case
    // makes no difference.
    struct Case {
        const char* relative;
        bool read;
    } cases[] = {
        {"plain/file", true},
        {"file-in-root", true},
        {"node_modules/x", false},
        {"a/BUILD/x", false},
        {"a/Vendor/x", false},
        {".hidden/x", false},
        {"a/.x", false},
        {"Tool.app/x", false},
        {"a/b.Framework/x", false},
        {"target", false},
        {"copy.backup", false},
        {"a/login.keychain-db", false},
        {"a/.Trash-1000/x", false},
        {"proj/src/x", false},
        {"repo/src/x", false},
        {"repo/x", false},
        {"native/src/x", false},
        {"rust/x", false},
        {"web/lib/x", false},
        {"py/x", false},
    };
    for (const auto& c : cases) {
        const std::string path = tree.writeFile(std::string("scan/") + c.relative, "content");
        EXPECT_EQ(wholeDigest(path, root).has_value(), c.read) << c.relative;
    }

    // Outside the root, or the root itself.
    const std::string outside = tree.writeFile("elsewhere/x", "content");
    // The content and name are harmless here, so it is the place outside the root that gets it
    // refused.
    EXPECT_FALSE(wholeDigest(outside, root));
    const ScanCancellation never;
    // The root is not below itself, and it is a folder as well.
    EXPECT_FALSE(digest(RawPath(root), RawPath(root), stateOf(root).identity, false, never));
    // Two equal files outside the root form no group, and the call still succeeds with an empty
    // result.
    auto found = groups({copyOf(outside), copyOf(tree.writeFile("elsewhere/y", "content"))}, RawPath(root));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
}

TEST(DuplicateVerification, AFileThatChangesWhileItIsReadIsDropped) {
    test::TempTree tree;
    const std::string root = tree.path("scan");
    // Long enough for two reads, so a change made at the first one falls in the middle of the
    // work.
    const std::string content = bytesOf(2 * readBytes, 'r');
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> duringRead;
    } cases[] = {
        {"grown",
         [](const std::string& path) {
             // Appending changes the size while the bytes already there stay the same.
             int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "more", 4), 4);
             ::close(fd);
         }},
        {"hard-linked",
         [](const std::string& path) { ASSERT_EQ(::link(path.c_str(), (path + "-link").c_str()), 0); }},
        {"rewritten",
         [](const std::string& path) {
             // Overwrites one byte in place, so size, identity and link count all stay as they
             // were.
             int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, "R", 1, 0), 1);
             ::close(fd);
             // Two writes within one tick of a coarse clock share their times; a writer
             // such as this one is seen by its new time, made distinct here.
             setModificationTime(path, 1'000'000);
         }},
        {"replaced",
         [&](const std::string& path) {
             // The new file has the same bytes, so the digest can't betray the swap. The path now
             // leads to another object while the open descriptor still reads the old one, and the
             // status checks have to notice.
             const std::string other = path + "-new";
             int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
             ::close(fd);
             ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
         }},
    };
    for (const auto& c : cases) {
        const std::string path = tree.writeFile(std::string("scan/") + c.what, content);
        test::FakeFileOperations operations;
        // `earlier` is the number of reads already made. At 0 the file has been opened but no byte
        // read, and the change is made just once.
        operations.beforeRead = [&](int, int earlier) -> std::optional<int> {
            if (earlier == 0)
                c.duringRead(path);
            return std::nullopt;
        };
        EXPECT_FALSE(wholeDigest(path, root, operations)) << c.what;
        // At least one read proves the hook ran, so the refusal came from the change and not from
        // a check before reading.
        EXPECT_GE(operations.readCalls, 1) << c.what;
    }

    // Changed before the read: a file grown since the scan is hashed as it is now; one
    // replaced by another object, linked, or handed to another owner is not read.
    const std::string grown = tree.writeFile("scan/grown-before", "short");
    // Keeps the identity from before the second write. This works because that write goes to the
    // same file object and changes only its content and size.
    const Copy scanned = copyOf(grown);
    tree.writeFile("scan/grown-before", "much longer now");
    const ScanCancellation never;
    auto now = digest(RawPath(grown), RawPath(root), scanned.node.identity, false, never);
    ASSERT_TRUE(now);
    EXPECT_EQ(hex(*now), sha256sum(grown));

    const std::string linked = tree.writeFile("scan/linked", "x");
    // The second name raises the link count to 2 before the digest is asked for.
    tree.makeHardLink("scan/linked", "scan/linked-2");
    EXPECT_FALSE(wholeDigest(linked, root));
    const std::string foreign = tree.writeFile("scan/foreign", "x");
    // A group of -1 leaves the group as it is. Giving a file to another user takes privilege, so
    // the test has to run with it.
    ASSERT_EQ(::chown(foreign.c_str(), ::getuid() + 1, static_cast<gid_t>(-1)), 0);
    EXPECT_FALSE(wholeDigest(foreign, root));
    const std::string replaced = tree.writeFile("scan/replaced", "x");
    // Taken before the rename puts another object at this path. The content is "x" both times, so
    // only the identity differs.
    const FileIdentity old = stateOf(replaced).identity;
    ASSERT_EQ(::rename(tree.writeFile("scan/replacement", "x").c_str(), replaced.c_str()), 0);
    EXPECT_FALSE(digest(RawPath(replaced), RawPath(root), old, false, never));
    // An empty file is refused even when asked for directly, not just in the screening of groups.
    EXPECT_FALSE(wholeDigest(tree.writeFile("scan/empty", ""), root));
    // The target can be hashed, as shown above, and the identity passed is the link's own, so what
    // is refused is reading through a link.
    tree.makeSymlink("scan/link", grown);
    EXPECT_FALSE(digest(RawPath(tree.path("scan/link")), RawPath(root),
                        stateOf(tree.path("scan/link")).identity, false, never));

    // A read that fails or comes up short.
    const std::string failing = tree.writeFile("scan/failing", content);
    test::FakeFileOperations ioError;
    // Lets the first read through and fails the second. What was hashed up to then must not come
    // out as a digest.
    ioError.beforeRead = [](int, int earlier) {
        return earlier == 1 ? std::optional<int>(EIO) : std::nullopt;
    };
    EXPECT_FALSE(wholeDigest(failing, root, ioError));
}

TEST(DuplicateVerification, ScreensCopiesBeforeReadingAny) {
    test::TempTree tree;
    const std::string root = tree.path("scan");
    // These two really are duplicates; the last check of this test groups them, so each empty
    // result before it is due to the screening.
    const Copy a = copyOf(tree.writeFile("scan/a", "same")), b = copyOf(tree.writeFile("scan/b", "same"));

    // The same object twice stands once: no group of one file with itself.
    auto found = groups({a, a}, RawPath(root));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());

    struct Case {
        const char* what;
        std::function<void(Copy&)> change;
    } cases[] = {
        {"two links", [](Copy& c) { c.node.linkCount = 2; }},
        {"empty", [](Copy& c) { c.node.measurement.logicalBytes = 0; }},
        {"folder", [](Copy& c) { c.node.kind = NodeKind::directory; }},
        {"dataless", [](Copy& c) { c.node.flags = NodeFlags::dataless; }},
        {"shares blocks", [](Copy& c) { c.node.flags = NodeFlags::mayShareBlocks; }},
        {"clone", [](Copy& c) { c.node.flags = NodeFlags::cloneDuplicate; }},
        {"unreadable", [](Copy& c) { c.node.flags = NodeFlags::unreadable; }},
        {"hard-linked", [](Copy& c) { c.node.flags = NodeFlags::hardLinked; }},
        {"restricted", [](Copy& c) { c.node.flags = NodeFlags::systemRestricted; }},
    };
    for (const auto& c : cases) {
        // Only the record is changed, never the file on disk, so the screening must decide from
        // the record.
        Copy screened = b;
        c.change(screened);
        test::FakeFileOperations operations;
        auto result = groups({a, screened}, RawPath(root), ScanCancellation(), operations);
        ASSERT_TRUE(result) << c.what;
        EXPECT_TRUE(result->empty()) << c.what;
        // Once `screened` is out, `a` has no partner left, so not even `a` may be opened.
        EXPECT_EQ(operations.openat2Calls + operations.openatCalls, 0) << c.what;
    }
    found = groups({a, b}, RawPath(root));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1u);
}

TEST(DuplicateVerification, FilesOnNetworkAndFuseMountsAreNeverOpened) {
    test::TempTree tree;
    const std::string root = tree.path("scan");
    const Copy a = copyOf(tree.writeFile("scan/a", "same")), b = copyOf(tree.writeFile("scan/b", "same"));
    // Must stay in a variable, because `holder` points into this table.
    const MountTable live = FileOperations::real().mountTable();
    const MountEntry* holder = live.mount(a.path);
    ASSERT_TRUE(holder);

    // The root file system itself typed as a remote one.
    MountEntry sshfs;
    // The only entry covers every absolute path, so both copies fall on the remote mount.
    sshfs.mountPath = RawPath("/");
    sshfs.filesystemType = "fuse.sshfs";
    sshfs.mountID = 1;
    test::FakeFileOperations remoteRoot;
    remoteRoot.mounts = MountTable({sshfs}, FirmlinkMap::empty());
    auto found = groups({a, b}, RawPath(root), ScanCancellation(), remoteRoot);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
    // The refusal must come from the mount table alone, since merely opening a file on a dead
    // remote mount can hang.
    EXPECT_EQ(remoteRoot.openat2Calls + remoteRoot.openatCalls + remoteRoot.readCalls, 0);

    struct Case {
        const char* type;
        bool read;
    } cases[] = {
        {"fuse.sshfs", false}, {"fuse.gvfsd-fuse", false},
        {"fuse", false},       {"nfs", false},
        {"nfs4", false},       {"cifs", false},
        {"smb3", false},       {"9p", false},
        {"madeupfs", false},   {"ext4", true},
        {"tmpfs", true},
    };
    // The made-up type is refused like the remote ones, so a type is read only if it is known to
    // be local. A new local file system has to be added to the known types before its files are
    // read.
    for (const auto& c : cases) {
        // Keeps the real mount path and id and changes the type only, so the type is all that
        // differs between the cases.
        MountEntry typed = *holder;
        typed.filesystemType = c.type;
        test::FakeFileOperations operations;
        operations.mounts = MountTable({typed}, FirmlinkMap::empty());
        found = groups({a, b}, RawPath(root), ScanCancellation(), operations);
        ASSERT_TRUE(found) << c.type;
        EXPECT_EQ(found->size(), c.read ? 1u : 0u) << c.type;
        if (!c.read) {
            EXPECT_EQ(operations.openat2Calls + operations.openatCalls + operations.readCalls, 0) << c.type;
        }
        // The same holds when the refusal re-reads one copy.
        EXPECT_EQ(wholeDigest(a.path.bytes(), root, operations).has_value(), c.read) << c.type;
    }

    // Without a mount table nothing can be told, and nothing is read.
    test::FakeFileOperations noTable;
    // An empty table finds no mount for the path, which counts as a refusal and not as a local
    // disk.
    noTable.mounts = MountTable();
    EXPECT_FALSE(wholeDigest(a.path.bytes(), root, noTable));
    EXPECT_EQ(noTable.openat2Calls + noTable.openatCalls, 0);
}

TEST(DuplicateVerification, CancellationStopsTheGroupsAndADigestUnderWay) {
    test::TempTree tree;
    const std::string root = tree.path("scan");
    const std::string content = bytesOf(3 * readBytes, 'c');
    const Copy a = copyOf(tree.writeFile("scan/a", content)), b = copyOf(tree.writeFile("scan/b", content));

    ScanCancellation cancelled;
    cancelled.cancel();
    test::FakeFileOperations untouched;
    // The files are true duplicates, so without the cancellation they would be read and grouped.
    EXPECT_EQ(groups({a, b}, RawPath(root), cancelled, untouched), std::unexpected(Cancelled{}));
    EXPECT_EQ(untouched.readCalls, 0);
    // Nothing to read, yet the call still says it was cancelled.
    EXPECT_EQ(groups({}, RawPath(root), cancelled), std::unexpected(Cancelled{}));

    // Cancelled from inside the hook, when one read is done and the second is about to start.
    ScanCancellation midway;
    test::FakeFileOperations operations;
    operations.beforeRead = [&](int, int earlier) {
        if (earlier == 1)
            midway.cancel();
        return std::optional<int>();
    };
    EXPECT_FALSE(digest(a.path, RawPath(root), a.node.identity, false, midway, operations));
    // The file needs three full reads. The second, already begun, still completes, and the
    // cancellation is seen before a third.
    EXPECT_EQ(operations.readCalls, 2);
}

TEST(DuplicateVerification, CopiesInByteOrderAndLargerGroupsFirst) {
    test::TempTree tree;
    const std::string root = tree.path("scan");
    // The small files go in first and are three against two, so neither input order nor the number
    // of copies can put the big group in front: 1000 bytes each outranks 4 bytes each.
    std::vector<Copy> copies;
    for (const char* name : {"d/small-b", "d/small-B", "d/small-a"})
        copies.push_back(copyOf(tree.writeFile(std::string("scan/") + name, "tiny")));
    for (const char* name : {"big-b", "Big-a"})
        copies.push_back(copyOf(tree.writeFile(std::string("scan/") + name, bytesOf(1000, 'b'))));

    auto found = groups(copies, RawPath(root));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ(pathsOf((*found)[0]),
              (std::vector<std::string>{tree.path("scan/Big-a"), tree.path("scan/big-b")}));
    // Paths are compared as bytes, where B (0x42) comes before a (0x61) and b (0x62). A comparison
    // that ignored case would put small-a first.
    EXPECT_EQ(pathsOf((*found)[1]),
              (std::vector<std::string>{tree.path("scan/d/small-B"), tree.path("scan/d/small-a"),
                                        tree.path("scan/d/small-b")}));
}

// Progress: every copy is told once, whatever came of it: screened out, alone in its
// size, alone in its first 64 KiB, unreadable, or read whole.
TEST(DuplicateVerification, EveryCopyIsToldOnceItsCheckIsOver) {
    test::TempTree tree;
    const std::string root = tree.path("scan");
    // Same size and same first 64 KiB, so these two go through both stages before they part.
    std::string longA = bytesOf(prefixBytes + 10, 'p'), longB = longA;
    longB.back() = 'z';
    // Each file is meant to end its check at a different stage. "sam2" has the four bytes of
    // "same", so `gone` isn't dropped for being alone in its size and gets as far as a failed
    // open.
    std::vector<Copy> copies{
        copyOf(tree.writeFile("scan/same-1", "same")),
        copyOf(tree.writeFile("scan/same-2", "same")),
        copyOf(tree.writeFile("scan/other-size", "longer content")),
        copyOf(tree.writeFile("scan/prefix-1", bytesOf(500, 'a'))),
        copyOf(tree.writeFile("scan/prefix-2", bytesOf(500, 'b'))),
        copyOf(tree.writeFile("scan/long-a", longA)),
        copyOf(tree.writeFile("scan/long-b", longB)),
        copyOf(tree.writeFile("scan/gone", "sam2")),
    };
    copies.push_back(copies.front()); // the same object twice: its first copy stands for it
    Copy folder = copyOf(tree.writeFile("scan/folder/x", "x"));
    // On disk this is an ordinary file; the record alone calls it a folder.
    folder.node.kind = NodeKind::directory;
    copies.push_back(folder);
    // Deleted only now, because copyOf needed the file to be there to describe it.
    ASSERT_EQ(::unlink(tree.path("scan/gone").c_str()), 0);

    std::vector<std::string> told;
    auto found = groups(copies, RawPath(root), ScanCancellation(), FileOperations::real(),
                        [&](const Copy& copy) { told.push_back(copy.path.bytes()); });
    ASSERT_TRUE(found);
    // Just same-1 and same-2 form a group, yet the copies outside it must be told as well.
    ASSERT_EQ(found->size(), 1u);
    // Ten paths for ten records: eight files, same-1 a second time and the folder. The repeat
    // stays in, so each record has to be told, not each distinct path.
    std::vector<std::string> expected;
    for (const Copy& copy : copies)
        expected.push_back(copy.path.bytes());
    // Both lists are sorted because the order of the calls is not part of the check. A copy told
    // twice or left out still makes the lists differ.
    std::sort(told.begin(), told.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(told, expected);
}
