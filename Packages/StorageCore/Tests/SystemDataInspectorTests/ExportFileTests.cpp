// The export file writer on real temporary folders: the file's mode whatever the umask, a
// link at the target replaced rather than followed, and nothing left behind or changed
// when a step fails.

#include "SystemDataInspector/ExportFile.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/UmaskScope.h"

#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {
namespace {

// A file that can't be opened reads as an empty string here, with no test failure of its own, so
// the comparisons below look for exact text.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Hidden entries are listed too, so a temporary file left under a dotted name would show up in the
// exact set comparisons. A folder that can't be opened gives an empty set.
std::set<std::string> names(const std::string& folder) {
    std::set<std::string> found;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
                found.insert(e->d_name);
        ::closedir(d);
    }
    return found;
}

// Uses lstat, so a link reports its own type and not its target's; the S_ISREG and S_ISLNK checks
// below depend on that. If the call fails the test is marked failed and the zeroed structure gives
// mode 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    return st.st_mode;
}

TEST(ExportFile, ANewFileIsTheUsersAloneWhateverTheUmask) {
    // With nothing masked, every permission bit asked for at creation would survive, so the 0600
    // seen below has to come from the writer itself.
    const test::UmaskScope open(0);
    test::TempTree tree;
    const std::string target = tree.path("report.json");
    ASSERT_EQ(ExportFile::write(RawPath(target), "{}\n"), std::nullopt);
    EXPECT_EQ(contents(target), "{}\n");
    // The mask 07777 drops the file type and keeps the permissions together with the setuid,
    // setgid and sticky bits, so a stray special bit would also fail the comparison.
    EXPECT_EQ(modeOf(target) & 07777, 0600u);
    EXPECT_EQ(names(tree.root()), std::set<std::string>{"report.json"});

    // An older, readable document is replaced by one that is not.
    ::chmod(target.c_str(), 0644);
    // The file is 0644 at this point; ending at 0600 shows that the new document does not take
    // over the mode of the one it replaces.
    ASSERT_EQ(ExportFile::write(RawPath(target), "{\"a\": 1}\n"), std::nullopt);
    EXPECT_EQ(contents(target), "{\"a\": 1}\n");
    EXPECT_EQ(modeOf(target) & 07777, 0600u);
}

TEST(ExportFile, ALinkAtTheTargetIsReplacedNotFollowed) {
    test::TempTree tree;
    const std::string victim = tree.writeFile("elsewhere/victim", "keep me");
    // The link leads to a file in another folder. Following it would leave the link in place and
    // overwrite that file, so the checks look at both ends: the target must be a regular file and
    // the victim must keep its text.
    const std::string target = tree.makeSymlink("out/report.json", victim);
    ASSERT_EQ(ExportFile::write(RawPath(target), "{}\n"), std::nullopt);
    EXPECT_TRUE(S_ISREG(modeOf(target)));
    EXPECT_EQ(contents(target), "{}\n");
    EXPECT_EQ(contents(victim), "keep me");
}

TEST(ExportFile, TargetsThatCannotBeWritten) {
    test::TempTree tree;
    struct Case {
        std::string target;
        int error;
    };
    // A relative path, a trailing slash and a final ".." are expected to give EINVAL, while a
    // well-formed path in an absent folder gives ENOENT: write does not create parents. Filling
    // this array also creates the folder "taken", which the listing at the end of the test counts
    // on.
    const Case cases[] = {
        {"relative/report.json", EINVAL},
        {tree.path("missing/report.json"), ENOENT},
        {tree.path("folder/"), EINVAL},
        {tree.path(".."), EINVAL},
        {tree.makeDirectory("taken") + "/..", EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto failure = ExportFile::write(RawPath(c.target), "{}");
        // Has to be an ASSERT: the next line reads through the optional, which is undefined when
        // it is empty.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->error.code, c.error);
    }
    // A folder standing at the target: the rename refuses and the folder stays.
    tree.makeDirectory("report.json");
    const auto failure = ExportFile::write(RawPath(tree.path("report.json")), "{}");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->operation, "rename into");
    // The exact set also covers the refused targets above: neither "missing" nor "folder" may have
    // been created on the way to their errors.
    EXPECT_EQ(names(tree.root()), (std::set<std::string>{"report.json", "taken"}));
}

TEST(ExportFile, AFolderThatDoesNotExistIsMadeTheUsersAlone) {
    const test::UmaskScope open(0);
    test::TempTree tree;
    tree.makeDirectory("kept", 0755);
    // "linked" points at this folder, so making "linked/exports" has to produce "real/exports",
    // which the list of made folders checks under its real name.
    const std::string real = tree.makeDirectory("real", 0755);
    tree.makeSymlink("linked", real);
    // Missing folders below an existing one, a link on the way taken as it stands.
    for (const std::string relative : {"kept/a/b/c", "linked/exports"}) {
        SCOPED_TRACE(relative);
        const std::string folder = tree.path(relative);
        ASSERT_EQ(ExportFile::makeFolder(RawPath(folder)), std::nullopt);
        // The folder has to be made first, since write refuses a target whose parent is absent.
        ASSERT_EQ(ExportFile::write(RawPath(folder + "/report.json"), "{}\n"), std::nullopt);
        EXPECT_EQ(contents(folder + "/report.json"), "{}\n");
        EXPECT_EQ(modeOf(folder + "/report.json") & 07777, 0600u);
    }
    // The levels in between are checked as well as the last one: with the umask at 0, a parent
    // made with a wider mode than 0700 would show here.
    for (const std::string made : {"kept/a", "kept/a/b", "kept/a/b/c", "real/exports"}) {
        SCOPED_TRACE(made);
        EXPECT_TRUE(S_ISDIR(modeOf(tree.path(made))));
        EXPECT_EQ(modeOf(tree.path(made)) & 07777, 0700u);
    }
    EXPECT_EQ(modeOf(tree.path("kept")) & 07777, 0755u) << "a folder that existed is left as it was";
    EXPECT_TRUE(S_ISLNK(modeOf(tree.path("linked"))));
    // Made again: nothing to do.
    EXPECT_EQ(ExportFile::makeFolder(RawPath(tree.path("kept/a/b/c"))), std::nullopt);

    struct Case {
        std::string folder;
        int error;
    };
    // A ".." in the middle is refused although "kept" exists and the path could be resolved. A
    // regular file standing where a parent folder is needed gives ENOTDIR.
    const Case cases[] = {
        {"relative/exports", EINVAL},
        {tree.path("kept/../x"), EINVAL},
        {tree.writeFile("file", "x") + "/exports", ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto failure = ExportFile::makeFolder(RawPath(c.folder));
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->error.code, c.error);
    }
}

/// The kernel's calls, with one of them failing (a negated error number, as they all give).
class FailingOperations final : public FileOperations {
public:
    // The operations that can be made to fail; the remaining overrides forward to the real calls,
    // so the test still works on real files.
    enum class Step { write, fsync, rename };
    explicit FailingOperations(Step failing)
        : failing_(failing) {}

    int openat2(int d, const char* p, const open_how& h) override { return real().openat2(d, p, h); }
    int openat(int d, const char* p, int f) override { return real().openat(d, p, f); }
    int statx(int d, const char* p, int f, unsigned m, struct statx& o) override {
        return real().statx(d, p, f, m, o);
    }
    int fstatvfs(int fd, struct statvfs& out) override { return real().fstatvfs(fd, out); }
    // Returns before the real call, so the old document is still at the target when the writer
    // learns of the failure.
    int renameat2(int fd, const char* f, int td, const char* t, unsigned flags) override {
        if (failing_ == Step::rename)
            return -EXDEV;
        return real().renameat2(fd, f, td, t, flags);
    }
    std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) override {
        return real().fdopendir(std::move(fd));
    }
    std::optional<RawPath> mountPath(std::uint64_t id) override { return real().mountPath(id); }
    int openFile(int d, const char* n, int f, mode_t m) override { return real().openFile(d, n, f, m); }
    int mkdirat(int d, const char* n, mode_t m) override { return real().mkdirat(d, n, m); }
    int fchmod(int fd, mode_t m) override { return real().fchmod(fd, m); }
    int fsync(int fd) override {
        if (failing_ == Step::fsync)
            return -EIO;
        return real().fsync(fd);
    }
    // Fails without passing on a single byte. As `failing_` never changes, a repeated attempt
    // fails in the same way.
    std::int64_t write(int fd, const void* data, std::size_t size) override {
        if (failing_ == Step::write)
            return -ENOSPC;
        return real().write(fd, data, size);
    }
    std::int64_t pread(int fd, void* data, std::size_t size, std::int64_t offset) override {
        return real().pread(fd, data, size, offset);
    }
    int unlinkat(int d, const char* n, int f) override { return real().unlinkat(d, n, f); }
    int flock(int fd, int op) override { return real().flock(fd, op); }

private:
    Step failing_;
};

TEST(ExportFile, AFailingStepLeavesTheOldDocumentAndNoPartFile) {
    using Step = FailingOperations::Step;
    // The table holds positive numbers while the overrides return negated ones: -ENOSPC from
    // `write` must come out as ENOSPC in the failure's code.
    const std::pair<Step, int> steps[] = {{Step::write, ENOSPC}, {Step::fsync, EIO}, {Step::rename, EXDEV}};
    for (const auto& [step, error] : steps) {
        SCOPED_TRACE(error);
        // A fresh tree for each step, so a file left by one failure can't affect the listing of
        // the next.
        test::TempTree tree;
        const std::string target = tree.writeFile("report.json", "old");
        FailingOperations operations(step);
        const auto failure = ExportFile::write(RawPath(target), "new", operations);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->error.code, error);
        // The description must name the target the user chose, whichever step failed.
        EXPECT_NE(failure->description(RawPath(target)).find(target), std::string::npos);
        EXPECT_EQ(contents(target), "old");
        EXPECT_EQ(names(tree.root()), std::set<std::string>{"report.json"});
    }
}

} // namespace
} // namespace brevanto
