/*
 * Checks the bulk and the stream directory readers against each other, against plain stat calls
 * and against set expectations. The tests run on real folders under a TempTree. FakeSystemCalls
 * stands between reader and kernel where a call has to fail, return less than it could or give
 * made-up facts. Failures are compared as an error code together with the name of the call that
 * failed, and descriptor counts taken before and after show whether an early way out left
 * something open. The later tests turn to what the bulk reader alone offers: clone facts, private
 * sizes, sessions read in parts and the remembered file system type.
 */
#include "FakeSystemCalls.h"
#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/MakeReader.h"
#include "Scanner/POSIXDirectoryReader.h"
#include "StorageAccounting/BSDFlags.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace brevanto {

namespace {

// Files, a file with three hard links, a symbolic link, a FIFO and an empty folder.
void makeFixture(const test::TempTree& tree) {
    // The folder ends up with nine entries, three of them names of one inode. The tests below rely
    // on that nine, both for listing sizes and for the number of status calls, so an entry added
    // here changes their figures too.
    tree.makeDirectory("dir");
    tree.writeFile("dir/small.txt", "hello");
    tree.writeFile("dir/larger.bin", std::string(70000, 'x'));
    tree.writeFile("dir/.hidden", "");
    tree.writeFile("dir/linked-1", "three names");
    tree.makeHardLink("dir/linked-1", "dir/linked-2");
    tree.makeHardLink("dir/linked-1", "dir/linked-3");
    // A link's own size is the length of its target text, nine characters here, while the file it
    // points to has five bytes. The two sizes show whether a reader described the link or followed
    // it.
    tree.makeSymlink("dir/link", "small.txt");
    // ASSERT_EQ returns from this helper only, not from the test that called it. After a failure
    // the test carries on with a folder that lacks the pipe and the empty subfolder.
    ASSERT_EQ(::mkfifo(tree.path("dir/pipe").c_str(), 0644), 0);
    tree.makeDirectory("dir/empty");
}

// The kernel promises no order for directory entries, so listings are sorted before they are
// compared. Names are unique within one folder, which leaves no ties. The parameter is a copy, so
// the listing itself keeps its order.
std::vector<DirectoryEntry> byName(std::vector<DirectoryEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

// The pointer leads into the listing's own vector, so the listing must outlive it and stay
// unchanged. Null means that no entry has the name; check for it before reading fields when
// absence is possible.
const DirectoryEntry* named(const DirectoryListing& listing, std::string_view name) {
    for (const DirectoryEntry& e : listing.entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// The facts the stream reader does not give (it has no clone facts or real device).
DirectoryEntry withoutBulkOnlyFacts(DirectoryEntry e) {
    // Clearing these four on a copy lets every remaining field be compared with a plain ==, while
    // the caller's entry keeps its real device for a check of its own.
    e.privateBytes.reset();
    e.extendedFlags.reset();
    e.realDevice.reset();
    e.cloneID.reset();
    return e;
}

// Holds a way to make a reader rather than a reader, so each test gets a fresh one over the system
// calls it chooses, with nothing remembered from an earlier listing.
struct ReaderCase {
    const char* label;
    std::function<std::unique_ptr<DirectoryReading>(SystemCalls&)> make;
    const char* readOperation;
};

// F_GETFD fails on a number that is not open, so the sum is the number of open descriptors below
// 1024, and counting opens none itself. Only totals are compared: take the first count after the
// test's own descriptors are open and the second while they still are.
int openDescriptorCount() {
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd)
        count += ::fcntl(fd, F_GETFD) != -1;
    return count;
}

const ReaderCase readerCases[] = {
    {"bulk", [](SystemCalls& c) { return std::make_unique<BulkDirectoryReader>(c); }, "getdents64"},
    {"posix", [](SystemCalls& c) { return std::make_unique<POSIXDirectoryReader>(c); }, "readdir"},
};

} // namespace

TEST(DirectoryReaders, BothReadersGiveTheSameListing) {
    test::TempTree tree;
    makeFixture(tree);
    RawPath dir(tree.path("dir"));
    auto bulk = makeReader(DirectoryReaderKind::bulk)->list(dir);
    auto posix = makeReader(DirectoryReaderKind::posix)->list(dir);
    ASSERT_TRUE(bulk.has_value()) << bulk.error().operation;
    ASSERT_TRUE(posix.has_value()) << posix.error().operation;
    EXPECT_EQ(makeReader(DirectoryReaderKind::bulk)->kind(), DirectoryReaderKind::bulk);
    EXPECT_EQ(makeReader(DirectoryReaderKind::posix)->kind(), DirectoryReaderKind::posix);

    EXPECT_EQ(bulk->identity, posix->identity);
    EXPECT_EQ(bulk->ownAllocatedBytes, posix->ownAllocatedBytes);
    // Had the bulk reader fallen back, the comparison below would set the stream reader's work
    // against itself and prove nothing.
    EXPECT_FALSE(bulk->usedFallback);
    EXPECT_FALSE(posix->usedFallback);

    std::vector<DirectoryEntry> fromBulk = byName(bulk->entries), fromPosix = byName(posix->entries);
    // Both sizes must be settled before the loop, which walks the two vectors with one index.
    ASSERT_EQ(fromBulk.size(), 9u);
    ASSERT_EQ(fromPosix.size(), 9u);
    for (size_t i = 0; i < fromBulk.size(); ++i) {
        EXPECT_EQ(withoutBulkOnlyFacts(fromBulk[i]), fromPosix[i]) << fromBulk[i].name;
        EXPECT_EQ(fromBulk[i].realDevice, fromBulk[i].identity.device) << fromBulk[i].name;
    }
}

TEST(DirectoryReaders, EntriesCarryTheirKindsLinksAndSizes) {
    test::TempTree tree;
    makeFixture(tree);
    struct stat dirStat {};
    ASSERT_EQ(::stat(tree.path("dir").c_str(), &dirStat), 0);
    for (const ReaderCase& c : readerCases) {
        auto listing = c.make(SystemCalls::real())->list(RawPath(tree.path("dir")));
        ASSERT_TRUE(listing.has_value()) << c.label;
        EXPECT_EQ(listing->identity, (FileIdentity{dirStat.st_dev, dirStat.st_ino})) << c.label;
        // st_blocks counts units of 512 bytes whatever the block size of the file system, so 8
        // blocks are 4096 bytes.
        EXPECT_EQ(listing->ownAllocatedBytes, dirStat.st_blocks * 512) << c.label;

        const DirectoryEntry* small = named(*listing, "small.txt");
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(small->kind, NodeKind::file);
        EXPECT_EQ(small->logicalBytes, 5);
        EXPECT_EQ(small->linkCount, 1u);
        EXPECT_TRUE(small->modificationTime.has_value());
        EXPECT_FALSE(small->errorCode.has_value());
        EXPECT_EQ(named(*listing, "larger.bin")->logicalBytes, 70000);

        // Not checked for null here: the loop starts with the same name, so its ASSERT_NE stops
        // the test before this pointer is read.
        const DirectoryEntry* first = named(*listing, "linked-1");
        for (const char* name : {"linked-1", "linked-2", "linked-3"}) {
            const DirectoryEntry* e = named(*listing, name);
            ASSERT_NE(e, nullptr) << name;
            EXPECT_EQ(e->linkCount, 3u) << c.label << " " << name;
            EXPECT_EQ(e->identity, first->identity) << c.label << " " << name;
        }
        EXPECT_EQ(named(*listing, "link")->kind, NodeKind::symlink);
        EXPECT_EQ(named(*listing, "link")->logicalBytes, 9) << "the link itself, not its target";
        EXPECT_EQ(named(*listing, "pipe")->kind, NodeKind::other);
        const DirectoryEntry* empty = named(*listing, "empty");
        EXPECT_EQ(empty->kind, NodeKind::directory);
        // On many file systems stat gives an empty folder two links, its name and its own dot
        // entry. The readers are expected to say 1, so that a folder never looks like a file with
        // several hard links.
        EXPECT_EQ(empty->linkCount, 1u);
        // Both getdents64 and readdir hand out the dot entries, so the readers have to drop them.
        // Kept, they would add the folder and its parent to its own contents.
        EXPECT_EQ(named(*listing, "."), nullptr);
        EXPECT_EQ(named(*listing, ".."), nullptr);
    }
}

TEST(DirectoryReaders, EmptyDirectoryListsNoEntries) {
    test::TempTree tree;
    std::string dir = tree.makeDirectory("nothing");
    for (const ReaderCase& c : readerCases) {
        auto listing = c.make(SystemCalls::real())->list(RawPath(dir));
        ASSERT_TRUE(listing.has_value()) << c.label;
        EXPECT_TRUE(listing->entries.empty()) << c.label;
        // This holds where the file system charges blocks to an empty folder, as ext4 normally
        // does. The test folder has to lie on such a file system.
        EXPECT_GT(listing->ownAllocatedBytes, 0) << c.label;
    }
}

TEST(DirectoryReaders, DirectoryFailuresNameTheirCall) {
    test::TempTree tree;
    tree.makeDirectory("real");
    tree.makeSymlink("link", "real");
    tree.writeFile("file");
    // The link leads to a real folder, so ELOOP shows that a link is refused even where its target
    // could be listed. All three cases fail while the path is being opened, before anything is
    // read, and so both readers must report the same pair.
    struct Case {
        const char* relative;
        DirectoryReadError error;
    } cases[] = {
        {"link", {ELOOP, "open"}},
        {"missing", {ENOENT, "open"}},
        {"file", {ENOTDIR, "open"}},
    };
    for (const ReaderCase& r : readerCases)
        for (const Case& c : cases) {
            auto listing = r.make(SystemCalls::real())->list(RawPath(tree.path(c.relative)));
            ASSERT_FALSE(listing.has_value()) << r.label << " " << c.relative;
            EXPECT_EQ(listing.error(), c.error) << r.label << " " << c.relative;
        }
}

TEST(DirectoryReaders, AnEntryThatVanishesBeforeItsStatusStaysListed) {
    for (const ReaderCase& c : readerCases) {
        // A new tree for each reader, because the hook below really deletes two of its entries.
        test::TempTree tree;
        makeFixture(tree);
        struct stat gone {};
        // Taken while the file still exists: its inode number is needed later, when no status call
        // could give it any more.
        ASSERT_EQ(::lstat(tree.path("dir/small.txt").c_str(), &gone), 0);
        test::FakeSystemCalls calls;
        // Runs between the reading of the names and the status of each entry, which is the gap
        // where a file can vanish in real use. unlinkat removes a folder only with AT_REMOVEDIR,
        // hence the choice of flag.
        calls.beforeEntryStat = [](int dirfd, const std::string& name) {
            if (name == "small.txt" || name == "empty")
                ::unlinkat(dirfd, name.c_str(), name == "empty" ? AT_REMOVEDIR : 0);
        };
        auto listing = c.make(calls)->list(RawPath(tree.path("dir")));
        ASSERT_TRUE(listing.has_value()) << c.label;
        EXPECT_EQ(listing->entries.size(), 9u) << c.label;

        const DirectoryEntry* file = named(*listing, "small.txt");
        ASSERT_NE(file, nullptr) << c.label;
        EXPECT_EQ(file->errorCode, ENOENT) << c.label;
        EXPECT_EQ(file->kind, NodeKind::file) << c.label;
        // With no status to go by, the identity is put together from two sources: the inode number
        // in the directory record and the device of the folder being listed.
        EXPECT_EQ(file->identity, (FileIdentity{listing->identity.device, gone.st_ino})) << c.label;
        // Figures that were never learned stay at zero or empty and the link count at 1, so adding
        // up sizes over the entries is not disturbed by one that is gone.
        EXPECT_EQ(file->logicalBytes, 0);
        EXPECT_EQ(file->allocatedBytes, 0);
        EXPECT_EQ(file->linkCount, 1u);
        EXPECT_FALSE(file->modificationTime.has_value());
        EXPECT_FALSE(file->realDevice.has_value());
        EXPECT_FALSE(file->extendedFlags.has_value());

        const DirectoryEntry* folder = named(*listing, "empty");
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->errorCode, ENOENT);
        EXPECT_EQ(folder->kind, NodeKind::directory) << c.label << ": the type the directory entry gave";

        // The error belongs to the one entry; its neighbours keep their full status.
        EXPECT_FALSE(named(*listing, "larger.bin")->errorCode.has_value()) << c.label;
    }
}

TEST(DirectoryReaders, AReadErrorHalfWayFailsTheListing) {
    test::TempTree tree;
    makeFixture(tree);
    RawPath dir(tree.path("dir"));

    test::FakeSystemCalls bulkCalls;
    bulkCalls.getdentsBufferLimit = 64; // two or three names a call
    // The first call succeeds and has already given names when the second fails. Those names must
    // not come back as a listing, since a caller could not tell it from a complete one.
    bulkCalls.getdentsFailingCall = 2;
    auto bulk = BulkDirectoryReader(bulkCalls).list(dir);
    ASSERT_FALSE(bulk.has_value());
    EXPECT_EQ(bulk.error(), (DirectoryReadError{EIO, "getdents64"}));

    test::FakeSystemCalls streamCalls;
    // readdir returns null both at the end and on an error, with errno alone to tell them apart. A
    // reader that missed the difference would pass off the first few names as the whole folder.
    streamCalls.streamFailingRead = 5;
    auto posix = POSIXDirectoryReader(streamCalls).list(dir);
    ASSERT_FALSE(posix.has_value());
    EXPECT_EQ(posix.error(), (DirectoryReadError{EIO, "readdir"}));
}

TEST(DirectoryReaders, SmallBatchesListEverything) {
    test::TempTree tree;
    makeFixture(tree);
    test::FakeSystemCalls calls;
    calls.getdentsBufferLimit = 64;
    auto listing = BulkDirectoryReader(calls).list(RawPath(tree.path("dir")));
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(listing->entries.size(), 9u);
    // With the two dot entries there are eleven records of 24 or 32 bytes, 320 bytes in all. At 64
    // bytes a call that takes at least five calls, and one more to learn that the end is reached.
    EXPECT_GT(calls.getdentsCalls, 3);
}

TEST(DirectoryReaders, BulkFallsBackToTheStreamReaderOnlyWhenRefusedAtOnce) {
    test::TempTree tree;
    makeFixture(tree);
    RawPath dir(tree.path("dir"));
    auto expected = POSIXDirectoryReader().list(dir);
    ASSERT_TRUE(expected.has_value());

    // On the very first call these two codes are taken to mean that the folder cannot be read this
    // way at all. No name has been delivered yet, so starting again with a stream can neither
    // repeat nor lose one.
    for (int error : {EINVAL, EOPNOTSUPP}) {
        test::FakeSystemCalls calls;
        calls.getdentsFailingCall = 1;
        calls.getdentsError = error;
        auto listing = BulkDirectoryReader(calls).list(dir);
        ASSERT_TRUE(listing.has_value()) << error;
        EXPECT_TRUE(listing->usedFallback);
        EXPECT_EQ(calls.fdopendirCalls, 1);
        // Compared without clearing the bulk-only fields: a fallback listing has to match the
        // stream reader's entries exactly, with those fields left empty.
        EXPECT_EQ(byName(listing->entries), byName(expected->entries));
        EXPECT_EQ(listing->identity, expected->identity);
    }

    // The same EINVAL on the second call is a plain failure, because names from the first call
    // have already been taken. The zero count of fdopendir calls shows that no stream was even
    // tried.
    test::FakeSystemCalls refusedLater;
    refusedLater.getdentsBufferLimit = 64;
    refusedLater.getdentsFailingCall = 2;
    refusedLater.getdentsError = EINVAL;
    auto failed = BulkDirectoryReader(refusedLater).list(dir);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), (DirectoryReadError{EINVAL, "getdents64"}));
    EXPECT_EQ(refusedLater.fdopendirCalls, 0);

    // A first call may also fail for a reason that a stream would not cure. EACCES is reported as
    // it is, under the name of the call that met it.
    test::FakeSystemCalls otherError;
    otherError.getdentsFailingCall = 1;
    otherError.getdentsError = EACCES;
    auto denied = BulkDirectoryReader(otherError).list(dir);
    ASSERT_FALSE(denied.has_value());
    EXPECT_EQ(denied.error(), (DirectoryReadError{EACCES, "getdents64"}));
}

TEST(DirectoryReaders, FallbackFailuresPassThroughUnchanged) {
    test::TempTree tree;
    makeFixture(tree);
    test::FakeSystemCalls calls;
    calls.getdentsFailingCall = 1;
    calls.getdentsError = EOPNOTSUPP;
    // The refused first getdents64 call leads into the fallback, which then fails on its second
    // read. The caller must see that later error and not the EOPNOTSUPP that caused the switch.
    calls.streamFailingRead = 2;
    auto listing = BulkDirectoryReader(calls).list(RawPath(tree.path("dir")));
    ASSERT_FALSE(listing.has_value());
    EXPECT_EQ(listing.error(), (DirectoryReadError{EIO, "readdir"}));
}

TEST(DirectoryReaders, NoDescriptorIsLeftOpen) {
    test::TempTree tree;
    makeFixture(tree);
    auto openDescriptors = [] {
        int count = 0;
        for (int fd = 0; fd < 1024; ++fd)
            count += ::fcntl(fd, F_GETFD) != -1;
        return count;
    };
    int before = openDescriptors();
    for (const ReaderCase& c : readerCases) {
        test::FakeSystemCalls failing;
        failing.getdentsFailingCall = 1;
        failing.streamFailingRead = 1;
        // Each round takes three ways out: a complete listing, one with failures set for the first
        // read, and a path refused at opening because it ends in a link.
        for (int i = 0; i < 3; ++i) {
            (void)c.make(SystemCalls::real())->list(RawPath(tree.path("dir")));
            (void)c.make(failing)->list(RawPath(tree.path("dir")));
            (void)c.make(SystemCalls::real())->list(RawPath(tree.path("dir/link")));
        }
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST(DirectoryReaders, InjectedDirectoryFailuresNameTheirCallAndCloseEverything) {
    test::TempTree tree;
    makeFixture(tree);
    // The last component of the listed path. Refusing this name alone lets a walk open the root
    // and the folders above first, so it fails while it holds a descriptor. The lambda below keeps
    // a reference to it, so it must outlive the cases.
    const std::string componentName = "dir";
    // Each case carries one expected error per reader, since the two do not make the same calls.
    // An empty operation name means that this reader should not notice the failure and should
    // succeed.
    struct Case {
        const char* label;
        std::function<void(test::FakeSystemCalls&)> arrange;
        DirectoryReadError bulk;
        DirectoryReadError posix;
    } cases[] = {
        {"fstat", [](test::FakeSystemCalls& c) { c.fstatError = EIO; }, {EIO, "fstat"}, {EIO, "fstat"}},
        {"fdopendir",
         [](test::FakeSystemCalls& c) { c.fdopendirError = ENOMEM; },
         // The bulk reader never makes a stream unless it falls back.
         {0, ""},
         {ENOMEM, "fdopendir"}},
        {"fallback fdopendir",
         [](test::FakeSystemCalls& c) {
             // Refusing getdents64 sends the bulk reader to fdopendir, which then fails as well.
             // The stream reader goes to fdopendir in any case, so both end with the same error.
             c.getdentsFailingCall = 1;
             c.getdentsError = EINVAL;
             c.fdopendirError = ENOMEM;
         },
         {ENOMEM, "fdopendir"},
         {ENOMEM, "fdopendir"}},
        {"open /",
         [](test::FakeSystemCalls& c) {
             // Without openat2 the path is opened one component at a time, beginning at the root.
             // The fake refuses only the root, so the walk fails at its first step and the error
             // says so.
             c.openat2Error = ENOSYS;
             c.openatError = [](const std::string& path) {
                 return path == "/" ? std::optional(EMFILE) : std::nullopt;
             };
         },
         {EMFILE, "open /"},
         {EMFILE, "open /"}},
        {"openat",
         [&](test::FakeSystemCalls& c) {
             // A path too long for a single call also leads to the walk by components, here made
             // to fail at the last one.
             c.openat2Error = ENAMETOOLONG;
             c.openatError = [&](const std::string& path) {
                 return path == componentName ? std::optional(EACCES) : std::nullopt;
             };
         },
         {EACCES, "openat"},
         {EACCES, "openat"}},
    };
    const int before = openDescriptorCount();
    for (const Case& c : cases)
        for (const ReaderCase& r : readerCases) {
            test::FakeSystemCalls calls;
            c.arrange(calls);
            auto listing = r.make(calls)->list(RawPath(tree.path("dir")));
            // A second reader is made only to ask its kind; it lists nothing and so does not
            // disturb the fake's state.
            const DirectoryReadError& expected =
                r.make(calls)->kind() == DirectoryReaderKind::bulk ? c.bulk : c.posix;
            if (expected.operation.empty()) {
                EXPECT_TRUE(listing.has_value()) << c.label << " " << r.label;
                continue;
            }
            ASSERT_FALSE(listing.has_value()) << c.label << " " << r.label;
            EXPECT_EQ(listing.error(), expected) << c.label << " " << r.label;
        }
    // One count covers every case and both readers, so a descriptor left behind on a single
    // failure path is enough to fail it.
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST(DirectoryReaders, ABatchTheKernelCannotHaveWrittenFailsTheListing) {
    test::TempTree tree;
    tree.makeDirectory("dir");
    // One linux_dirent64 record: inode, offset, record length, type, name and its zero.
    auto record = [](uint16_t length, std::string_view name) {
        // The fixed fields take 19 bytes: 8 for the inode, 8 for the offset, 2 for the length and
        // 1 for the type. That leaves five for the name, and records are kept to multiples of
        // eight.
        std::string bytes(24, '\0');
        uint64_t inode = 42;
        std::memcpy(bytes.data(), &inode, sizeof inode);
        // The length is written as given, whatever the real 24 bytes, which lets a case claim a
        // false one.
        std::memcpy(bytes.data() + 16, &length, sizeof length);
        bytes[18] = static_cast<char>(DT_REG);
        bytes.replace(19, name.size(), name);
        return bytes;
    };
    // Each case would lead a trusting parser astray. A length of 0 never moves on, and 200 steps
    // far beyond the 24 bytes received. In the third, a sound record is followed by 10 bytes,
    // fewer than the 19 of a header. The last claims one byte more than the buffer can hold.
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"record length 0", record(0, "a")},
        {"record longer than the batch", record(200, "a")},
        {"batch shorter than a header", record(24, "a") + std::string(10, '\0')},
        {"more than the buffer holds", std::string(BulkDirectoryReader::bufferSize + 1, '\0')},
    };
    for (const Case& c : cases) {
        test::FakeSystemCalls calls;
        calls.getdentsBytes = c.bytes;
        auto listing = BulkDirectoryReader(calls).list(RawPath(tree.path("dir")));
        ASSERT_FALSE(listing.has_value()) << c.label;
        EXPECT_EQ(listing.error(), (DirectoryReadError{EIO, "getdents64"})) << c.label;
    }

    // A sound batch naming an entry that is not there lists it with its error.
    test::FakeSystemCalls calls;
    calls.getdentsBytes = record(24, "ghost");
    auto listing = BulkDirectoryReader(calls).list(RawPath(tree.path("dir")));
    ASSERT_TRUE(listing.has_value());
    ASSERT_EQ(listing->entries.size(), 1u);
    EXPECT_EQ(listing->entries[0].name, "ghost");
    EXPECT_EQ(listing->entries[0].errorCode, ENOENT);
    // 42 is the inode number written into the record, the only source left when the status call
    // finds no such file.
    EXPECT_EQ(listing->entries[0].identity, (FileIdentity{listing->identity.device, 42}));
}

TEST(DirectoryReaders, AnIncompleteOrForbiddenStatusIsAskedAgainTheOlderWay) {
    test::TempTree tree;
    makeFixture(tree);
    RawPath dir(tree.path("dir"));

    // Three ways in which statx may fall short: it answers without sizes, link count or times, a
    // sandbox forbids it, or the kernel does not know it. Each should lead to fstatat and to the
    // same entries in the end.
    struct Case {
        const char* label;
        std::function<void(test::FakeSystemCalls&)> arrange;
    } cases[] = {
        {"figures left out", [](test::FakeSystemCalls& c) { c.statxMaskKept = STATX_TYPE | STATX_INO; }},
        {"statx forbidden",
         [](test::FakeSystemCalls& c) {
             c.statxError = [](const std::string&) { return std::optional(EPERM); };
         }},
        {"no statx",
         [](test::FakeSystemCalls& c) {
             c.statxError = [](const std::string&) { return std::optional(ENOSYS); };
         }},
    };
    for (const ReaderCase& r : readerCases) {
        // The reference comes from the same kind of reader, so the entries can be compared whole,
        // including the fields that only the bulk reader fills.
        auto plain = r.make(SystemCalls::real())->list(dir);
        ASSERT_TRUE(plain.has_value());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(r.label) + ", " + c.label);
            test::FakeSystemCalls calls;
            c.arrange(calls);
            auto listing = r.make(calls)->list(dir);
            ASSERT_TRUE(listing.has_value());
            // Exactly one older call for each of the nine entries: none is asked twice, and the
            // dot entries are not asked about.
            EXPECT_EQ(calls.fstatatCalls, 9);
            EXPECT_EQ(byName(listing->entries), byName(plain->entries));
        }
    }

    // An entry the kernel refuses to describe is not asked again: it is listed with its error.
    test::FakeSystemCalls denied;
    denied.statxError = [](const std::string& name) {
        return name == "empty" ? std::optional(EACCES) : std::nullopt;
    };
    auto listing = BulkDirectoryReader(denied).list(dir);
    ASSERT_TRUE(listing.has_value());
    // EACCES is an answer about the entry and not about statx, so the older call would bring
    // nothing new and must not be made.
    EXPECT_EQ(denied.fstatatCalls, 0);
    const DirectoryEntry* folder = named(*listing, "empty");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->errorCode, EACCES);
    EXPECT_EQ(folder->kind, NodeKind::directory);
    EXPECT_EQ(folder->allocatedBytes, 0);
}

TEST(DirectoryReaders, BothReadersTellCompressionAndMountRootsFromTheStatus) {
    test::TempTree tree;
    makeFixture(tree);
    RawPath dir(tree.path("dir"));
    // Nothing in the tree is really compressed or mounted over; the fake adds these attributes to
    // the answers, so the test needs neither privileges nor a special file system.
    auto attributes = [](const std::string& name) -> uint64_t {
        if (name == "larger.bin")
            return STATX_ATTR_COMPRESSED;
        if (name == "empty" || name == "small.txt")
            return STATX_ATTR_MOUNT_ROOT; // a folder or a file mounted over
        return 0;
    };
    for (const ReaderCase& r : readerCases) {
        // Also where a figure has to be asked for again the older way: the attributes stand.
        for (bool figuresLeftOut : {false, true}) {
            SCOPED_TRACE(std::string(r.label) + (figuresLeftOut ? ", figures left out" : ""));
            test::FakeSystemCalls calls;
            calls.statxAttributes = attributes;
            // The missing sizes then come from fstatat, whose result has no place for these
            // attributes. What statx said about them must survive the merging of the two answers.
            if (figuresLeftOut)
                calls.statxMaskKept = STATX_TYPE | STATX_INO;
            auto listing = r.make(calls)->list(dir);
            ASSERT_TRUE(listing.has_value());
            for (const DirectoryEntry& e : listing->entries) {
                EXPECT_EQ(e.bsdFlags, e.name == "larger.bin" ? BSDFlags::compressed : 0u) << e.name;
                EXPECT_EQ(e.isMountRoot, e.name == "empty" || e.name == "small.txt") << e.name;
            }
        }
    }
}

TEST(DirectoryReaders, CloneFactsAreNoneWhereExtentsCannotBeShared) {
    test::TempTree tree;
    makeFixture(tree);
    // Zero and empty mean different things here: zero says that the file surely shares nothing,
    // empty says that nobody has looked.
    struct Case {
        long type;
        std::optional<uint64_t> extendedFlags;
    } cases[] = {
        {EXT4_SUPER_MAGIC, 0},
        {TMPFS_MAGIC, 0},
        {BTRFS_SUPER_MAGIC, std::nullopt}, // may share: unknown without asking each file
        {XFS_SUPER_MAGIC, std::nullopt},
    };
    for (const Case& c : cases) {
        test::FakeSystemCalls calls;
        calls.fileSystemType = c.type;
        auto listing = BulkDirectoryReader(calls).list(RawPath(tree.path("dir")));
        ASSERT_TRUE(listing.has_value());
        for (const DirectoryEntry& e : listing->entries) {
            EXPECT_EQ(e.extendedFlags, c.extendedFlags) << std::hex << c.type << " " << e.name;
            EXPECT_FALSE(e.cloneID.has_value()) << e.name;
            EXPECT_FALSE(e.privateBytes.has_value()) << e.name;
        }
    }
}

namespace {

// Answers an extent map of `count` extents of 4096 bytes from offset 0, every other one
// shared, handing out as many as the request has room for from its start offset on.
std::function<int(int, struct fiemap&)> extentMap(uint32_t count) {
    return [count](int, struct fiemap& request) {
        // Continues where the caller left off: a request starting at 32 * 4096 is answered from
        // extent 32 on. One that starts past the last extent gets none.
        uint32_t first = static_cast<uint32_t>(request.fm_start / 4096);
        uint32_t mapped = 0;
        for (uint32_t k = first; k < count && mapped < request.fm_extent_count; ++k, ++mapped) {
            struct fiemap_extent& e = request.fm_extents[mapped];
            e.fe_logical = uint64_t{k} * 4096;
            e.fe_physical = e.fe_logical + 1'000'000;
            e.fe_length = 4096;
            // Extents with an odd number are shared, so 100 extents hold 50 private ones, the even
            // numbers 0 to 98. Only the final extent, number 99 here, carries the flag that tells
            // a caller to stop asking.
            e.fe_flags = (k % 2 ? FIEMAP_EXTENT_SHARED : 0) | (k + 1 == count ? FIEMAP_EXTENT_LAST : 0);
        }
        request.fm_mapped_extents = mapped;
        return 0;
    };
}

} // namespace

TEST(DirectoryReaders, PrivateSizeCountsTheBytesNoOtherFileShares) {
    test::TempTree tree;
    tree.writeFile("dir/big", std::string(600000, 'x'));
    tree.writeFile("dir/small", std::string(100, 'x'));
    tree.makeSymlink("dir/link", "big");
    tree.makeDirectory("dir/sub");
    UniqueFd dir(::open(tree.path("dir").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir.valid());
    struct stat big {
    }, small{};
    ASSERT_EQ(::lstat(tree.path("dir/big").c_str(), &big), 0);
    ASSERT_EQ(::lstat(tree.path("dir/small").c_str(), &small), 0);
    const int64_t bigAllocated = big.st_blocks * 512;
    // A result is capped at the file's allocation. The 50 private extents come to 204800 bytes, so
    // the allocation must be larger, or the cap would hide a wrong count.
    ASSERT_GT(bigAllocated, 100 * 4096 / 2);

    // An empty expectation means that the size is unknown, which differs from the 0 of a file
    // without extents. In the capped case ten extents would give 5 * 4096 = 20480 private bytes,
    // more than a file of 100 bytes normally occupies. Names with a slash are refused even when
    // they lead to a real file.
    struct Case {
        const char* label;
        const char* name;
        long type;
        std::function<int(int, struct fiemap&)> map;
        std::optional<int64_t> expected;
    } cases[] = {
        {"nothing can be shared", "big", EXT4_SUPER_MAGIC, nullptr, bigAllocated},
        {"extents over several calls", "big", BTRFS_SUPER_MAGIC, extentMap(100), 50 * 4096},
        {"never above the allocation", "small", XFS_SUPER_MAGIC, extentMap(10), small.st_blocks * 512},
        {"no extents yet", "big", BTRFS_SUPER_MAGIC, extentMap(0), 0},
        {"no extent map", "big", BTRFS_SUPER_MAGIC, [](int, struct fiemap&) { return -EOPNOTSUPP; },
         std::nullopt},
        {"a map that does not move on", "big", BTRFS_SUPER_MAGIC,
         [](int, struct fiemap& request) {
             // One extent of length zero at offset 0 leaves the next request starting where this
             // one did. Without a check for progress the loop would never end.
             request.fm_extents[0] = {};
             request.fm_mapped_extents = 1;
             return 0;
         },
         std::nullopt},
        {"a link", "link", EXT4_SUPER_MAGIC, nullptr, std::nullopt},
        {"a folder", "sub", EXT4_SUPER_MAGIC, nullptr, std::nullopt},
        {"missing", "none", EXT4_SUPER_MAGIC, nullptr, std::nullopt},
        {"not one name", "sub/../big", EXT4_SUPER_MAGIC, nullptr, std::nullopt},
        {"dot-dot", "..", EXT4_SUPER_MAGIC, nullptr, std::nullopt},
        {"empty", "", EXT4_SUPER_MAGIC, nullptr, std::nullopt},
    };
    const int before = openDescriptorCount();
    for (const Case& c : cases) {
        test::FakeSystemCalls calls;
        calls.fileSystemType = c.type;
        calls.fiemapAnswer = c.map;
        EXPECT_EQ(BulkDirectoryReader::privateSize(dir.get(), c.name, calls), c.expected) << c.label;
        // Where extents cannot be shared the allocation itself is the answer, and the refused
        // names need no map either.
        if (c.type == EXT4_SUPER_MAGIC) {
            EXPECT_EQ(calls.fiemapCalls, 0) << c.label;
        }
    }

    // The kernel's own extent map of a file nothing shares with (where the file system
    // under the test folder gives one): every mapped byte is private.
    test::FakeSystemCalls sharing;
    // No answer is set for the extent map, so the request goes to the real file system, while the
    // claimed type makes the reader ask at all.
    sharing.fileSystemType = BTRFS_SUPER_MAGIC;
    if (std::optional<int64_t> mapped = BulkDirectoryReader::privateSize(dir.get(), "big", sharing)) {
        // 600000 bytes fill 146 whole blocks of 4096, which is 598016 bytes. The partly filled
        // block at the end may or may not be counted, so the result is held between that figure
        // and the allocation.
        EXPECT_GE(*mapped, 600000 / 4096 * 4096);
        EXPECT_LE(*mapped, bigAllocated);
    }
    EXPECT_EQ(openDescriptorCount(), before);
    // A system call would stop at the zero byte and open big, a file that exists. The name has to
    // be refused over its full length of four.
    EXPECT_FALSE(BulkDirectoryReader::privateSize(dir.get(), std::string_view("big\0", 4)).has_value());
}

TEST(DirectoryReaders, ABulkListingInPartsGivesTheWholeListing) {
    test::TempTree tree;
    makeFixture(tree);
    // With the nine of the fixture this makes 49 entries, exactly seven parts of seven. The end
    // may therefore show on a full part or on an empty one after it, and the loop below accepts
    // both. The differing sizes make a mixed-up entry visible.
    for (int i = 0; i < 40; ++i)
        tree.writeFile("dir/more-" + std::to_string(i), std::string(static_cast<size_t>(i), 'm'));
    RawPath dir(tree.path("dir"));
    auto whole = BulkDirectoryReader().list(dir);
    ASSERT_TRUE(whole.has_value());

    // Small batch calls, so that a part ends in the middle of one and a call's records
    // reach over several parts.
    test::FakeSystemCalls calls;
    // Records of 32 bytes fit six to a call, one fewer than a part asks for, so the borders of
    // calls and parts keep shifting against each other.
    calls.getdentsBufferLimit = 200;
    BulkDirectoryReader reader(calls);
    const int before = openDescriptorCount();
    {
        auto opened = reader.open(dir);
        ASSERT_TRUE(opened.has_value());
        // open may answer with something other than a session, in which case get_if gives null.
        auto* session = std::get_if<std::shared_ptr<DirectorySession>>(&*opened);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ((*session)->identity, whole->identity);
        EXPECT_EQ((*session)->ownAllocatedBytes, whole->ownAllocatedBytes);
        std::vector<DirectoryNames> parts;
        for (bool more = true; more;) {
            DirectoryNames names;
            // The names are read one part after another on this thread, since each call continues
            // from where the last one stopped. Only the status work is spread over threads.
            auto read = (*session)->readNames(names, 7);
            ASSERT_TRUE(read.has_value());
            more = *read;
            EXPECT_LE(names.size(), 7u);
            if (more) {
                EXPECT_EQ(names.size(), 7u);
            }
            parts.push_back(std::move(names));
        }
        // Each part's status on a thread of its own, all at once.
        std::vector<std::vector<DirectoryEntry>> statuses(parts.size());
        std::vector<std::thread> threads;
        // Each thread writes to its own element of a vector that already has its full size, so
        // nothing moves and no lock is needed for the results. p is captured by value because the
        // loop goes on changing it.
        for (size_t p = 0; p < parts.size(); ++p)
            threads.emplace_back([&, p] { (*session)->readStatus(parts[p], statuses[p]); });
        for (std::thread& thread : threads)
            thread.join();
        std::vector<DirectoryEntry> entries;
        for (size_t p = 0; p < parts.size(); ++p) {
            ASSERT_EQ(statuses[p].size(), parts[p].size());
            entries.insert(entries.end(), statuses[p].begin(), statuses[p].end());
        }
        // Compared unsorted: joining the parts in reading order must give the very order of the
        // whole listing, however the threads were scheduled.
        EXPECT_EQ(entries, whole->entries);
    }
    // The session was held only inside the block above, so its descriptor must be closed by now.
    EXPECT_EQ(openDescriptorCount(), before);
    EXPECT_GT(calls.getdentsCalls, 3);
}

TEST(DirectoryReaders, TheFileSystemTypeIsAskedOncePerDevice) {
    test::TempTree tree;
    makeFixture(tree);
    test::FakeSystemCalls calls;
    BulkDirectoryReader reader(calls);
    // Three listings of two folders on one device: the subfolder must not cause a second question,
    // nor must coming back to the first folder.
    for (const char* folder : {"dir", "dir/empty", "dir"})
        ASSERT_TRUE(reader.list(RawPath(tree.path(folder))).has_value()) << folder;
    EXPECT_EQ(calls.fstatfsCalls, 1);
    // A reader of its own asks again.
    ASSERT_TRUE(BulkDirectoryReader(calls).list(RawPath(tree.path("dir"))).has_value());
    // The remembered type belongs to the reader and not to the process, so the new reader adds one
    // call to the same fake's count.
    EXPECT_EQ(calls.fstatfsCalls, 2);
}

} // namespace brevanto
