/*
 * Exercises opening directories by path, on real temporary trees, in cases where a wrong open
 * could pass unnoticed: links, odd paths, missing kernel support and paths beyond PATH_MAX.
 * Success is judged by comparing the device and inode of the opened descriptor with those of the
 * expected directory. Failures are compared as an error code plus an operation, where "open"
 * stands for the whole-path attempt or a rejected argument, and "openat" for a step below an
 * already opened directory. The fake system calls force the first route to fail and count how
 * often each call is made.
 */
#include "DeepChain.h"
#include "FakeSystemCalls.h"
#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/POSIXDirectoryReader.h"
#include "Scanner/PlatformIO.h"
#include "TestSupport/TempTree.h"

#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {

namespace {

using test::DeepChain;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed fstat
// the test goes on with the zeroed struct, so the identity is {0, 0}.
FileIdentity identityOf(int fd) {
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// lstat does not follow a link in the last component, so for a link this is the link's own
// identity. Links earlier in the path are still followed.
FileIdentity identityOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

} // namespace

TEST(PlatformIO, OpensADirectoryWithoutLinks) {
    test::TempTree tree;
    std::string dir = tree.makeDirectory("a/b");
    auto fd = PlatformIO::openDirectory(RawPath(dir));
    ASSERT_TRUE(fd.has_value()) << fd.error().operation;
    EXPECT_EQ(identityOf(fd->get()), identityOf(dir));
}

TEST(PlatformIO, RefusesALinkAnywhereInThePath) {
    test::TempTree tree;
    tree.makeDirectory("real/inner");
    tree.makeSymlink("link", "real");
    tree.makeSymlink("real/inner-link", "inner");
    // Covers a link in the middle, a link as the last component, and a last link whose parent is a
    // real directory.
    for (const char* relative : {"link/inner", "link", "real/inner-link"}) {
        auto fd = PlatformIO::openDirectory(RawPath(tree.path(relative)));
        ASSERT_FALSE(fd.has_value()) << relative;
        // "open" means the whole-path call itself refused the link. A kernel without openat2 would
        // send this through the component walk, which reports "openat" instead.
        EXPECT_EQ(fd.error(), (DirectoryReadError{ELOOP, "open"})) << relative;
    }
}

TEST(PlatformIO, ComponentWalkRefusesLinksToo) {
    test::TempTree tree;
    tree.makeDirectory("real/inner");
    tree.makeSymlink("link", "real");
    auto walked = PlatformIO::openDirectoryByComponents(RawPath(tree.path("link/inner")));
    ASSERT_FALSE(walked.has_value());
    EXPECT_EQ(walked.error(), (DirectoryReadError{ELOOP, "openat"}));

    auto missing = PlatformIO::openDirectoryByComponents(RawPath(tree.path("real/none")));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), (DirectoryReadError{ENOENT, "openat"}));

    // The doubled and the trailing slash produce empty components, which the walk must skip rather
    // than try to open.
    auto good = PlatformIO::openDirectoryByComponents(RawPath(tree.path("real//inner/")));
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(identityOf(good->get()), identityOf(tree.path("real/inner")));

    // The root has no component to walk, yet must still yield a descriptor.
    auto root = PlatformIO::openDirectoryByComponents(RawPath("/"));
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(identityOf(root->get()), identityOf("/"));
}

TEST(PlatformIO, RefusesRelativePathsAndNulBytes) {
    struct Case {
        // The explicit length 6 keeps the NUL and the x in the string. Without it the path would
        // end at "/tmp", which is a valid absolute path.
        RawPath path;
    } cases[] = {{RawPath("tmp")}, {RawPath("")}, {RawPath("./x")}, {RawPath(std::string("/tmp\0x", 6))}};
    for (const Case& c : cases) {
        auto whole = PlatformIO::openDirectory(c.path);
        auto walked = PlatformIO::openDirectoryByComponents(c.path);
        ASSERT_FALSE(whole.has_value()) << c.path.displayString();
        ASSERT_FALSE(walked.has_value()) << c.path.displayString();
        EXPECT_EQ(whole.error(), (DirectoryReadError{EINVAL, "open"}));
        EXPECT_EQ(walked.error(), (DirectoryReadError{EINVAL, "open"}));
    }
}

TEST(PlatformIO, FallsBackToTheWalkWhereTheKernelCannotOpenTheWholePath) {
    test::TempTree tree;
    tree.makeDirectory("x/y");
    tree.makeSymlink("link", "x");
    // ENOSYS is a kernel without openat2, EPERM is what a system call filter may answer, and
    // ENAMETOOLONG is a path too long for one call. None of them says anything about the directory
    // itself.
    for (int error : {ENOSYS, EPERM, ENAMETOOLONG}) {
        test::FakeSystemCalls calls;
        calls.openat2Error = error;
        auto fd = PlatformIO::openDirectory(RawPath(tree.path("x/y")), calls);
        ASSERT_TRUE(fd.has_value()) << error;
        EXPECT_EQ(identityOf(fd->get()), identityOf(tree.path("x/y")));
        // The fallback must not be laxer than the first route, so a link is refused there too.
        auto linked = PlatformIO::openDirectory(RawPath(tree.path("link/y")), calls);
        ASSERT_FALSE(linked.has_value());
        EXPECT_EQ(linked.error(), (DirectoryReadError{ELOOP, "openat"}));
    }
    test::FakeSystemCalls calls;
    // EACCES is a real answer about the path, so no second attempt may hide it. The folder x can
    // in fact be opened, so falling back here would succeed and fail the test.
    calls.openat2Error = EACCES;
    auto denied = PlatformIO::openDirectory(RawPath(tree.path("x")), calls);
    ASSERT_FALSE(denied.has_value());
    EXPECT_EQ(denied.error(), (DirectoryReadError{EACCES, "open"}));
}

TEST(PlatformIO, PathLongerThanPathMaxOpensByComponents) {
    test::TempTree tree;
    DeepChain chain(tree.root());
    // Without this length the whole-path call could succeed and the walk would go untested.
    ASSERT_GT(chain.path().size(), static_cast<size_t>(PATH_MAX));
    chain.addFile("leaf");
    chain.addLink("up", "..");

    auto fd = PlatformIO::openDirectory(RawPath(chain.path()));
    ASSERT_TRUE(fd.has_value()) << fd.error().operation << " " << fd.error().errorCode;
    EXPECT_EQ(identityOf(fd->get()), identityOf(chain.bottom()));

    std::vector<std::unique_ptr<DirectoryReading>> readers;
    readers.push_back(std::make_unique<BulkDirectoryReader>());
    readers.push_back(std::make_unique<POSIXDirectoryReader>());
    for (const auto& reader : readers) {
        auto listing = reader->list(RawPath(chain.path()));
        ASSERT_TRUE(listing.has_value());
        EXPECT_EQ(listing->identity, identityOf(chain.bottom()));
        // The two entries are leaf and up: the link is listed as an entry, while "." and ".." are
        // left out.
        ASSERT_EQ(listing->entries.size(), 2u);
    }

    // The link leads to an existing directory, so only the refusal of links can make this fail.
    auto throughLink = PlatformIO::openDirectory(RawPath(chain.path() + "/up"));
    ASSERT_FALSE(throughLink.has_value());
    EXPECT_EQ(throughLink.error(), (DirectoryReadError{ELOOP, "openat"}));
}

TEST(PlatformIO, DeepFoldersOpenRelativeToTheirParentsDescriptor) {
    test::TempTree tree;
    DeepChain chain(tree.root());
    chain.addLink("up", "..");
    int descriptorsBefore = 0;
    // fcntl fails for numbers that are not open, so this counts open descriptors below 1024. The
    // chain already exists, so whatever it holds open is in both counts.
    for (int fd = 0; fd < 1024; ++fd)
        descriptorsBefore += ::fcntl(fd, F_GETFD) != -1;
    {
        test::FakeSystemCalls calls;
        // Four slots are fewer than the levels opened below, so the cache has to drop older
        // descriptors along the way.
        PlatformIO::DirectoryDescriptorCache cache(4);
        int longPaths = 0;
        for (const std::string& level : chain.levels()) {
            // The first long level must also cost one openat, so its parent has to be in the cache
            // although that parent was short enough to open whole.
            bool isLong = level.size() >= PlatformIO::DirectoryDescriptorCache::relativeFrom;
            longPaths += isLong;
            // The counters run on across opens, so only the difference belongs to this level.
            int openatBefore = calls.openatCalls, openat2Before = calls.openat2Calls;
            auto fd = PlatformIO::openDirectory(RawPath(level), calls, &cache);
            ASSERT_TRUE(fd.has_value()) << level.size() << " " << fd.error().operation;
            // lstat cannot take a path of PATH_MAX bytes or more, so identity by path is checked
            // on the short levels only.
            if (!isLong) {
                EXPECT_EQ(identityOf(fd->get()), identityOf(level));
            }
            // One call each, however deep: the whole path while it is short, then the last
            // component below the parent kept just before.
            EXPECT_EQ(calls.openatCalls - openatBefore, isLong ? 1 : 0) << level.size();
            EXPECT_EQ(calls.openat2Calls - openat2Before, isLong ? 0 : 1) << level.size();
            EXPECT_LE(cache.size(), 4u);
        }
        ASSERT_GT(longPaths, 2) << "the chain reaches past the point where folders open relative";
        ASSERT_GT(chain.path().size(), static_cast<size_t>(PATH_MAX));

        // The bottom as the cache opened it is the chain's bottom, and the link below it is
        // refused as anywhere else.
        auto bottom = PlatformIO::openDirectory(RawPath(chain.path()), calls, &cache);
        ASSERT_TRUE(bottom.has_value());
        EXPECT_EQ(identityOf(bottom->get()), identityOf(chain.bottom()));
        auto throughLink = PlatformIO::openDirectory(RawPath(chain.path() + "/up"), calls, &cache);
        ASSERT_FALSE(throughLink.has_value());
        EXPECT_EQ(throughLink.error(), (DirectoryReadError{ELOOP, "openat"}));
        auto missing = PlatformIO::openDirectory(RawPath(chain.path() + "/none"), calls, &cache);
        ASSERT_FALSE(missing.has_value());
        EXPECT_EQ(missing.error(), (DirectoryReadError{ENOENT, "openat"}));

        // Away from the kept parent, the nearest kept ancestor still serves.
        PlatformIO::DirectoryDescriptorCache sparse;
        const std::vector<std::string>& levels = chain.levels();
        // Only this folder is opened through the fresh cache. It lies three levels above the last:
        // with 10 levels, index 6 against index 9, leaving the components of 7, 8 and 9 to open,
        // hence three openat calls below.
        auto middle = PlatformIO::openDirectory(RawPath(levels[levels.size() - 4]), calls, &sparse);
        ASSERT_TRUE(middle.has_value());
        int openatBefore = calls.openatCalls;
        auto deeper = PlatformIO::openDirectory(RawPath(levels.back()), calls, &sparse);
        ASSERT_TRUE(deeper.has_value());
        EXPECT_EQ(calls.openatCalls - openatBefore, 3);
        EXPECT_EQ(identityOf(deeper->get()), identityOf(chain.bottom()));
    }
    // Counted after the inner block has ended, since both caches and the returned descriptors
    // close only when they are destroyed there.
    int descriptorsAfter = 0;
    for (int fd = 0; fd < 1024; ++fd)
        descriptorsAfter += ::fcntl(fd, F_GETFD) != -1;
    EXPECT_EQ(descriptorsAfter, descriptorsBefore) << "the cache closes what it kept";
}

TEST(PlatformIO, RealPathAndRealDevice) {
    test::TempTree tree;
    std::string dir = tree.makeDirectory("a");
    tree.makeSymlink("l", "a");
    // Resolves through the link: l leads to a, ".." goes back to the tree's root, then a again.
    // Unlike opening, resolving accepts links.
    std::optional<RawPath> resolved = PlatformIO::realPath(RawPath(tree.path("l/../a/.")));
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(identityOf(resolved->bytes()), identityOf(dir));
    EXPECT_FALSE(PlatformIO::realPath(RawPath(tree.path("missing"))).has_value());

    EXPECT_EQ(PlatformIO::realDevice(RawPath(dir)), identityOf(dir).device);
    EXPECT_EQ(PlatformIO::realDevice(RawPath(tree.path("l"))), identityOf(tree.path("l")).device);
    EXPECT_FALSE(PlatformIO::realDevice(RawPath(tree.path("missing"))).has_value());
    // The string is a slash and a NUL. Cut at the NUL it would name the root, which exists, so the
    // result must be empty because of the NUL.
    EXPECT_FALSE(PlatformIO::realDevice(RawPath(std::string("/\0", 2))).has_value());
}

} // namespace brevanto
