/*
 * Checks where the index file goes by default, which permissions it and its folders get, and how
 * the lock on it turns a second holder away. Two scope guards change process-wide state, the
 * environment and the umask, and put the old value back when they are destroyed, so one case does
 * not leak into the next. The lock tests keep one lock alive, ask again through the same path,
 * another name or a forked child, and compare the reported holder with what thisProcess reads from
 * /proc.
 */
#include "StorageIndex/IndexFiles.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/TempTree.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevanto {
namespace {

// lstat does not follow a symbolic link. The mask drops the file type and keeps the set-id and
// sticky bits, so a match with 0700 also shows that those are clear.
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
        // Copied into a string at once, because the setenv below may overwrite the memory getenv
        // points to.
        if (const char* old = std::getenv(name))
            old_ = old;
        // No value removes the variable, while an empty string sets it to nothing; the location
        // test needs both.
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
    // An empty or relative XDG_DATA_HOME is passed over for .local/share under HOME, and a slash
    // at the end of HOME is not doubled. A relative HOME leaves nothing to build on, so no path
    // comes back.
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
    // Mask 0277 is the hard one: a plain mkdir with 0700 under it leaves 0500, a folder without
    // the owner's write bit, and a file asked for with 0600 ends up 0400. The full modes expected
    // below cannot come from the requested mode alone.
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        // Made before the mask changes and destroyed after it is restored, so the mask does not
        // touch the tree's own folder.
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

/// This process as /proc names it.
IndexHolder thisProcess() {
    std::string command;
    // If the file cannot be opened, the command stays empty. The kernel keeps a process name to 15
    // characters, so the buffer holds the whole line.
    if (FILE* comm = std::fopen("/proc/self/comm", "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, comm))
            command = line;
        std::fclose(comm);
    }
    if (command.ends_with('\n'))
        command.pop_back();
    return IndexHolder{::getpid(), command};
}

TEST(IndexLock, ASecondHolderInThisProcessIsRefusedUntilTheFirstGoes) {
    test::TempTree tree;
    RawPath database(tree.writeFile("index.sqlite"));
    {
        auto first = IndexLock::acquire(database);
        ASSERT_TRUE(first.has_value()) << first.error().text();
        auto second = IndexLock::acquire(database);
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error(), IndexError::inUse(database, std::optional(thisProcess())));
        EXPECT_EQ(IndexLock::holder(database), thisProcess());
    }
    EXPECT_EQ(IndexLock::holder(database), std::nullopt);
    EXPECT_TRUE(IndexLock::acquire(database).has_value());
    // No file, nothing to lock; no lock file is made beside it.
    RawPath missing(tree.path("missing.sqlite"));
    auto none = IndexLock::acquire(missing);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error(), IndexError::fileSystem("open to lock", missing, ENOENT));
    EXPECT_NE(::access(tree.path("index.sqlite.lock").c_str(), F_OK), 0);
}

TEST(IndexLock, EveryNameOfTheFileMeetsTheSameLock) {
    test::TempTree tree;
    const std::string file = tree.writeFile("Index/index.sqlite");
    auto held = IndexLock::acquire(RawPath(file));
    ASSERT_TRUE(held.has_value());
    // The hard links are the telling case: resolving a path never leads from them to the first
    // name, so the lock has to belong to the file itself.
    const std::string names[] = {
        tree.makeHardLink("Index/index.sqlite", "Index/hard.sqlite"),
        tree.makeHardLink("Index/index.sqlite", "other/far.sqlite"),
        tree.makeSymlink("Index/soft.sqlite", file),
        tree.makeSymlink("soft-relative.sqlite", "Index/index.sqlite"),
        tree.path("Index/../Index/index.sqlite"),
    };
    for (const std::string& name : names) {
        auto again = IndexLock::acquire(RawPath(name));
        ASSERT_FALSE(again.has_value()) << name;
        EXPECT_TRUE(std::holds_alternative<IndexError::InUse>(again.error().value)) << name;
        EXPECT_EQ(IndexLock::holder(RawPath(name)), thisProcess()) << name;
    }
    // A copy is another file.
    EXPECT_TRUE(IndexLock::acquire(RawPath(tree.writeFile("Index/copy.sqlite"))).has_value());
}

TEST(IndexLock, AnotherProcessIsRefusedAndTold) {
    test::TempTree tree;
    RawPath database(tree.writeFile("index.sqlite"));
    RawPath hard(tree.makeHardLink("index.sqlite", "hard.sqlite"));
    auto held = IndexLock::acquire(database);
    ASSERT_TRUE(held.has_value());
    const IndexHolder parent = thisProcess();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child shares the parent's open file, lock and all: either is named.
        auto attempt = IndexLock::acquire(hard);
        IndexHolder self{::getpid(), parent.command};
        // A test failure recorded in the child's memory would not reach the parent, so the answer
        // travels as the exit status. _exit runs no destructors, which leaves the temporary tree
        // and the lock to the parent's own objects.
        bool refusedAsInUse =
            !attempt && (attempt.error() == IndexError::inUse(hard, std::optional(parent)) ||
                         attempt.error() == IndexError::inUse(hard, std::optional(self)));
        ::_exit(refusedAsInUse ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(IndexLock, TheLockLeavesTheDatabaseLibrarysOwnLocksAlone) {
    test::TempTree tree;
    const std::string path = tree.path("index.sqlite");
    auto index = StorageIndex::open(RawPath(path));
    ASSERT_TRUE(index.has_value()) << failureText(index.error());
    // Another program reads and writes the file beside the holder, as sqlite3 would.
    auto other = SQLiteConnection::open(RawPath(path), false);
    ASSERT_TRUE(other.has_value());
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so it would fail here if the holder's
    // lock clashed with it.
    EXPECT_TRUE(other->execute("BEGIN IMMEDIATE; INSERT INTO settings VALUES('k', 'v'); COMMIT;"));
    EXPECT_EQ(other->scalarInt("SELECT count(*) FROM settings").value(), 1);
}

} // namespace
} // namespace brevanto
