#include "FakeSystemCalls.h"
#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/MakeReader.h"
#include "Scanner/POSIXDirectoryReader.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {

namespace {

// Files, a file with three hard links, a symbolic link, a FIFO and an empty folder.
void makeFixture(const test::TempTree& tree) {
    tree.makeDirectory("dir");
    tree.writeFile("dir/small.txt", "hello");
    tree.writeFile("dir/larger.bin", std::string(70000, 'x'));
    tree.writeFile("dir/.hidden", "");
    tree.writeFile("dir/linked-1", "three names");
    tree.makeHardLink("dir/linked-1", "dir/linked-2");
    tree.makeHardLink("dir/linked-1", "dir/linked-3");
    tree.makeSymlink("dir/link", "small.txt");
    ASSERT_EQ(::mkfifo(tree.path("dir/pipe").c_str(), 0644), 0);
    tree.makeDirectory("dir/empty");
}

std::vector<DirectoryEntry> byName(std::vector<DirectoryEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

const DirectoryEntry* named(const DirectoryListing& listing, std::string_view name) {
    for (const DirectoryEntry& e : listing.entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// The facts the stream reader does not give (it has no clone facts or real device).
DirectoryEntry withoutBulkOnlyFacts(DirectoryEntry e) {
    e.privateBytes.reset();
    e.extendedFlags.reset();
    e.realDevice.reset();
    e.cloneID.reset();
    return e;
}

struct ReaderCase {
    const char* label;
    std::function<std::unique_ptr<DirectoryReading>(SystemCalls&)> make;
    const char* readOperation;
};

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
    EXPECT_FALSE(bulk->usedFallback);
    EXPECT_FALSE(posix->usedFallback);

    std::vector<DirectoryEntry> fromBulk = byName(bulk->entries), fromPosix = byName(posix->entries);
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
        EXPECT_EQ(listing->ownAllocatedBytes, dirStat.st_blocks * 512) << c.label;

        const DirectoryEntry* small = named(*listing, "small.txt");
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(small->kind, NodeKind::file);
        EXPECT_EQ(small->logicalBytes, 5);
        EXPECT_EQ(small->linkCount, 1u);
        EXPECT_TRUE(small->modificationTime.has_value());
        EXPECT_FALSE(small->errorCode.has_value());
        EXPECT_EQ(named(*listing, "larger.bin")->logicalBytes, 70000);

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
        EXPECT_EQ(empty->linkCount, 1u);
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
        EXPECT_GT(listing->ownAllocatedBytes, 0) << c.label;
    }
}

TEST(DirectoryReaders, DirectoryFailuresNameTheirCall) {
    test::TempTree tree;
    tree.makeDirectory("real");
    tree.makeSymlink("link", "real");
    tree.writeFile("file");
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
        test::TempTree tree;
        makeFixture(tree);
        struct stat gone {};
        ASSERT_EQ(::lstat(tree.path("dir/small.txt").c_str(), &gone), 0);
        test::FakeSystemCalls calls;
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
        EXPECT_EQ(file->identity, (FileIdentity{listing->identity.device, gone.st_ino})) << c.label;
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

        EXPECT_FALSE(named(*listing, "larger.bin")->errorCode.has_value()) << c.label;
    }
}

TEST(DirectoryReaders, AReadErrorHalfWayFailsTheListing) {
    test::TempTree tree;
    makeFixture(tree);
    RawPath dir(tree.path("dir"));

    test::FakeSystemCalls bulkCalls;
    bulkCalls.getdentsBufferLimit = 64; // two or three names a call
    bulkCalls.getdentsFailingCall = 2;
    auto bulk = BulkDirectoryReader(bulkCalls).list(dir);
    ASSERT_FALSE(bulk.has_value());
    EXPECT_EQ(bulk.error(), (DirectoryReadError{EIO, "getdents64"}));

    test::FakeSystemCalls streamCalls;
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
    EXPECT_GT(calls.getdentsCalls, 3);
}

TEST(DirectoryReaders, BulkFallsBackToTheStreamReaderOnlyWhenRefusedAtOnce) {
    test::TempTree tree;
    makeFixture(tree);
    RawPath dir(tree.path("dir"));
    auto expected = POSIXDirectoryReader().list(dir);
    ASSERT_TRUE(expected.has_value());

    for (int error : {EINVAL, EOPNOTSUPP}) {
        test::FakeSystemCalls calls;
        calls.getdentsFailingCall = 1;
        calls.getdentsError = error;
        auto listing = BulkDirectoryReader(calls).list(dir);
        ASSERT_TRUE(listing.has_value()) << error;
        EXPECT_TRUE(listing->usedFallback);
        EXPECT_EQ(calls.fdopendirCalls, 1);
        EXPECT_EQ(byName(listing->entries), byName(expected->entries));
        EXPECT_EQ(listing->identity, expected->identity);
    }

    test::FakeSystemCalls refusedLater;
    refusedLater.getdentsBufferLimit = 64;
    refusedLater.getdentsFailingCall = 2;
    refusedLater.getdentsError = EINVAL;
    auto failed = BulkDirectoryReader(refusedLater).list(dir);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), (DirectoryReadError{EINVAL, "getdents64"}));
    EXPECT_EQ(refusedLater.fdopendirCalls, 0);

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
        for (int i = 0; i < 3; ++i) {
            (void)c.make(SystemCalls::real())->list(RawPath(tree.path("dir")));
            (void)c.make(failing)->list(RawPath(tree.path("dir")));
            (void)c.make(SystemCalls::real())->list(RawPath(tree.path("dir/link")));
        }
    }
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace brevanto
