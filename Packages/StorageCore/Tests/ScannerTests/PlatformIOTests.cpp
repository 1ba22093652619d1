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

FileIdentity identityOf(int fd) {
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

FileIdentity identityOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// A chain of folders whose full path is longer than PATH_MAX, made and removed
// relative to descriptors (no single path call could reach its bottom).
class DeepChain {
public:
    explicit DeepChain(const std::string& top)
        : path_(top) {
        fds_.emplace_back(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const std::string name(200, 'd');
        while (path_.size() <= PATH_MAX + 200) {
            std::string component = name + std::to_string(fds_.size());
            EXPECT_EQ(::mkdirat(fds_.back().get(), component.c_str(), 0755), 0);
            fds_.emplace_back(
                ::openat(fds_.back().get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            EXPECT_TRUE(fds_.back().valid());
            names_.push_back(component);
            path_ += "/" + component;
        }
    }
    ~DeepChain() {
        // Remove everything made inside the bottom folder, then the chain bottom-up.
        for (const std::string& extra : extras_)
            ::unlinkat(fds_.back().get(), extra.c_str(), 0);
        for (size_t i = names_.size(); i-- > 0;) {
            fds_[i + 1].reset();
            ::unlinkat(fds_[i].get(), names_[i].c_str(), AT_REMOVEDIR);
        }
    }
    const std::string& path() const { return path_; }
    int bottom() const { return fds_.back().get(); }
    void addLink(const char* name, const char* target) {
        EXPECT_EQ(::symlinkat(target, bottom(), name), 0);
        extras_.push_back(name);
    }
    void addFile(const char* name) {
        UniqueFd fd(::openat(bottom(), name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        EXPECT_TRUE(fd.valid());
        EXPECT_EQ(::write(fd.get(), "hello", 5), 5);
        extras_.push_back(name);
    }

private:
    std::string path_;
    std::vector<UniqueFd> fds_;
    std::vector<std::string> names_;
    std::vector<std::string> extras_;
};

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
    for (const char* relative : {"link/inner", "link", "real/inner-link"}) {
        auto fd = PlatformIO::openDirectory(RawPath(tree.path(relative)));
        ASSERT_FALSE(fd.has_value()) << relative;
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

    auto good = PlatformIO::openDirectoryByComponents(RawPath(tree.path("real//inner/")));
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(identityOf(good->get()), identityOf(tree.path("real/inner")));

    auto root = PlatformIO::openDirectoryByComponents(RawPath("/"));
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(identityOf(root->get()), identityOf("/"));
}

TEST(PlatformIO, RefusesRelativePathsAndNulBytes) {
    struct Case {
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
    for (int error : {ENOSYS, EPERM, ENAMETOOLONG}) {
        test::FakeSystemCalls calls;
        calls.openat2Error = error;
        auto fd = PlatformIO::openDirectory(RawPath(tree.path("x/y")), calls);
        ASSERT_TRUE(fd.has_value()) << error;
        EXPECT_EQ(identityOf(fd->get()), identityOf(tree.path("x/y")));
        auto linked = PlatformIO::openDirectory(RawPath(tree.path("link/y")), calls);
        ASSERT_FALSE(linked.has_value());
        EXPECT_EQ(linked.error(), (DirectoryReadError{ELOOP, "openat"}));
    }
    test::FakeSystemCalls calls;
    calls.openat2Error = EACCES;
    auto denied = PlatformIO::openDirectory(RawPath(tree.path("x")), calls);
    ASSERT_FALSE(denied.has_value());
    EXPECT_EQ(denied.error(), (DirectoryReadError{EACCES, "open"}));
}

TEST(PlatformIO, PathLongerThanPathMaxOpensByComponents) {
    test::TempTree tree;
    DeepChain chain(tree.root());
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
        ASSERT_EQ(listing->entries.size(), 2u);
    }

    auto throughLink = PlatformIO::openDirectory(RawPath(chain.path() + "/up"));
    ASSERT_FALSE(throughLink.has_value());
    EXPECT_EQ(throughLink.error(), (DirectoryReadError{ELOOP, "openat"}));
}

TEST(PlatformIO, RealPathAndRealDevice) {
    test::TempTree tree;
    std::string dir = tree.makeDirectory("a");
    tree.makeSymlink("l", "a");
    std::optional<RawPath> resolved = PlatformIO::realPath(RawPath(tree.path("l/../a/.")));
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(identityOf(resolved->bytes()), identityOf(dir));
    EXPECT_FALSE(PlatformIO::realPath(RawPath(tree.path("missing"))).has_value());

    EXPECT_EQ(PlatformIO::realDevice(RawPath(dir)), identityOf(dir).device);
    EXPECT_EQ(PlatformIO::realDevice(RawPath(tree.path("l"))), identityOf(tree.path("l")).device);
    EXPECT_FALSE(PlatformIO::realDevice(RawPath(tree.path("missing"))).has_value());
    EXPECT_FALSE(PlatformIO::realDevice(RawPath(std::string("/\0", 2))).has_value());
}

} // namespace brevanto
