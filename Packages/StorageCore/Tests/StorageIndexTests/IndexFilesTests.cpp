#include "StorageIndex/IndexFiles.h"
#include "TestSupport/TempTree.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevanto {
namespace {

unsigned modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

/// Sets an environment variable (or removes it) for one scope.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, std::optional<std::string> value)
        : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~EnvironmentScope() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

/// Sets the process umask for one scope.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask)
        : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(IndexFiles, TheDefaultLocationFollowsXdgDataHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/Brevanto/Index/index.sqlite"},
        {std::nullopt, "/home/me", "/home/me/.local/share/Brevanto/Index/index.sqlite"},
        {"", "/home/me", "/home/me/.local/share/Brevanto/Index/index.sqlite"},
        {"relative/data", "/home/me/", "/home/me/.local/share/Brevanto/Index/index.sqlite"},
        {std::nullopt, "relative-home", std::nullopt},
    };
    for (const Case& c : cases) {
        EnvironmentScope xdg("XDG_DATA_HOME", c.xdg);
        EnvironmentScope home("HOME", c.home);
        auto path = IndexFiles::defaultIndexPath();
        if (c.expected) {
            ASSERT_TRUE(path.has_value()) << path.error().text();
            EXPECT_EQ(path->bytes(), *c.expected);
        } else {
            EXPECT_FALSE(path.has_value()) << path->bytes();
        }
    }
}

TEST(IndexFiles, NewFoldersAndFilesArePrivateWhateverTheUmask) {
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        test::TempTree tree;
        UmaskScope umaskScope(mask);
        ASSERT_TRUE(IndexFiles::createFolders(RawPath(tree.path("a/b/c"))).has_value());
        EXPECT_EQ(modeOf(tree.path("a")), 0700u) << std::oct << mask;
        EXPECT_EQ(modeOf(tree.path("a/b/c")), 0700u) << std::oct << mask;
        ASSERT_TRUE(IndexFiles::createPrivateFile(RawPath(tree.path("a/b/c/index.sqlite"))).has_value());
        EXPECT_EQ(modeOf(tree.path("a/b/c/index.sqlite")), 0600u) << std::oct << mask;
        // Existing folders and files are taken as they are.
        ::chmod(tree.path("a/b/c/index.sqlite").c_str(), 0640);
        ASSERT_TRUE(IndexFiles::createFolders(RawPath(tree.path("a/b/c"))).has_value());
        ASSERT_TRUE(IndexFiles::createPrivateFile(RawPath(tree.path("a/b/c/index.sqlite"))).has_value());
        EXPECT_EQ(modeOf(tree.path("a/b/c/index.sqlite")), 0640u);
    }
}

TEST(IndexFiles, AFileInTheWayOfAFolderIsReported) {
    test::TempTree tree;
    tree.writeFile("a", "x");
    auto made = IndexFiles::createFolders(RawPath(tree.path("a/b")));
    ASSERT_FALSE(made.has_value());
    auto* failure = std::get_if<IndexError::FileSystem>(&made.error().value);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->errorCode, ENOTDIR);
}

TEST(IndexLock, ASecondHolderInThisProcessIsRefusedUntilTheFirstGoes) {
    test::TempTree tree;
    RawPath database(tree.path("index.sqlite"));
    {
        auto first = IndexLock::acquire(database);
        ASSERT_TRUE(first.has_value()) << first.error().text();
        EXPECT_EQ(modeOf(tree.path("index.sqlite.lock")), 0600u);
        auto second = IndexLock::acquire(database);
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error(), IndexError::inUse(database));
    }
    EXPECT_TRUE(IndexLock::acquire(database).has_value());
}

TEST(IndexLock, AnotherProcessIsRefused) {
    test::TempTree tree;
    RawPath database(tree.path("index.sqlite"));
    auto held = IndexLock::acquire(database);
    ASSERT_TRUE(held.has_value());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto attempt = IndexLock::acquire(database);
        bool refusedAsInUse = !attempt && std::holds_alternative<IndexError::InUse>(attempt.error().value);
        ::_exit(refusedAsInUse ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace brevanto
