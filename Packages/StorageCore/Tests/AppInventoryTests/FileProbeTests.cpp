/*
 * Checks how FileProbe looks at single files and folders: bounded reads, kinds, names, property
 * lists and the home folder. Most tests share a fixture that builds a small tree of files, links
 * and a FIFO. Reads and listings refuse relative paths and links, even in a parent folder, and
 * report a precise failure or no value. One test passes in a fake system call table to force
 * kernel answers a real tree cannot give on demand. The home tests resolve paths, and the last one
 * changes HOME for the process and puts it back.
 */
#include "AppInventory/FileProbe.h"
#include "Scanner/PlatformIO.h"
#include "ScannerTests/FakeSystemCalls.h"
#include "ScannerTests/Unprivileged.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;
using FileProbe::Kind;
using FileProbe::ReadFailure;

namespace {

// Gives the absolute path inside the tree, which the probes need because they refuse relative
// ones.
RawPath at(const test::TempTree& tree, std::string_view relative) {
    return RawPath(tree.path(relative));
}

// A tree with a file, an empty file, a folder of three, a FIFO, links and a linked parent.
class FileProbeTree : public ::testing::Test {
protected:
    void SetUp() override {
        tree.writeFile("real/four", "1234");
        tree.writeFile("real/empty");
        tree.makeDirectory("real/three");
        tree.writeFile("real/three/a");
        tree.writeFile("real/three/b");
        // The explicit length is 11 for "real/three/" plus the two raw bytes. They are not valid
        // UTF-8, so the listing must hand names back as bytes.
        tree.writeFile(std::string("real/three/\xFF\xFE", 13));
        // Fatal here means googletest does not run the test body on a half-built tree.
        ASSERT_EQ(::mkfifo(tree.path("real/fifo").c_str(), 0600), 0);
        // A link target is resolved from the folder the link is in, so "four" means real/four.
        tree.makeSymlink("real/link", "four");
        tree.makeSymlink("real/dangling", "nothing");
        tree.makeSymlink("linked", "real");
        tree.writeFile("real/list.plist", dictionaryList);
        tree.writeFile("real/array.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><string>x</string></array></plist>)");
    }

    // Its length is also the size that the property list test expects in a tooLarge failure.
    static constexpr std::string_view dictionaryList = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.tool</string></dict></plist>)";
    test::TempTree tree;
};

} // namespace

TEST_F(FileProbeTree, ReadSmallFile) {
    // The limit is inclusive: four bytes pass at 4 and fail at 3, and the failure carries the
    // file's size, not the limit. A negative limit is exceeded like any other, while an empty file
    // passes at 0. The last two rows differ in where the link is, at the end or in a parent, but
    // both end in ELOOP.
    const struct {
        const char* path;
        std::int64_t limit;
        std::expected<std::string, ReadFailure> result;
    } cases[] = {
        {"real/four", 4, "1234"},
        {"real/four", 3, std::unexpected(ReadFailure::tooLarge(4))},
        {"real/four", -1, std::unexpected(ReadFailure::tooLarge(4))},
        {"real/empty", 0, ""},
        {"real/missing", 100, std::unexpected(ReadFailure::missing())},
        {"real/three", 100, std::unexpected(ReadFailure::notRegularFile())},
        {"real/fifo", 100, std::unexpected(ReadFailure::notRegularFile())}, // at once: no writer is awaited
        {"real/link", 100, std::unexpected(ReadFailure::unreadable(ELOOP))},
        {"linked/four", 100, std::unexpected(ReadFailure::unreadable(ELOOP))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileProbe::readSmallFile(at(tree, c.path), c.limit), c.result) << c.path << " " << c.limit;

    // Nothing that depends on the working folder, and nothing cut short at a NUL.
    EXPECT_EQ(FileProbe::readSmallFile(RawPath("real/four"), 100),
              std::unexpected(ReadFailure::unreadable(EINVAL)));
    EXPECT_EQ(FileProbe::readSmallFile(RawPath(), 100), std::unexpected(ReadFailure::unreadable(EINVAL)));
    // The length of 2 keeps the NUL in the path. A C call would stop there and open real/four, so
    // the path has to be refused before it reaches the kernel.
    EXPECT_EQ(FileProbe::readSmallFile(RawPath(tree.path("real/four") + std::string("\0x", 2)), 100),
              std::unexpected(ReadFailure::unreadable(EINVAL)));
}

TEST_F(FileProbeTree, KindDescribesWhatTheOpensRefuse) {
    // A link at the end is described and not followed, so a dangling one still has a kind. A
    // linked parent is followed, however: linked/four is a file here, although readSmallFile
    // refuses it.
    const struct {
        const char* path;
        std::optional<Kind> kind;
    } cases[] = {
        {"real/four", Kind::file},    {"real/three", Kind::directory},  {"real/fifo", Kind::other},
        {"real/link", Kind::symlink}, {"real/dangling", Kind::symlink}, {"linked", Kind::symlink},
        {"linked/four", Kind::file},  {"real/missing", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileProbe::kind(at(tree, c.path)), c.kind) << c.path;
        // Existing means having a kind, so the dangling link exists.
        EXPECT_EQ(FileProbe::exists(at(tree, c.path)), c.kind.has_value()) << c.path;
    }
    EXPECT_EQ(FileProbe::kind(RawPath("real")), std::nullopt) << "relative";
    EXPECT_EQ(FileProbe::kind(RawPath("/dev/null")), Kind::other);
}

TEST_F(FileProbeTree, ProgramsAreExecutableBinariesOrScripts) {
    // The mode is set with chmod after writing, so the umask has no say in it.
    auto file = [&](const char* name, std::string_view contents, mode_t mode) {
        const std::string path = tree.writeFile(std::string("programs/") + name, contents);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    };
    // The literal is split because "E" is a hex digit and would otherwise join the \x7f escape.
    // The six bytes are that one, "ELF" and two more.
    file("binary",
         std::string("\x7f"
                     "ELF\x02\x01",
                     6),
         0755);
    file("script", "#!/bin/sh\nexit 0\n", 0700);
    file("plain-script", "#!/bin/sh\n", 0644);
    file("report.pdf", "%PDF-1.7", 0755); // as a FAT or NTFS drive marks every file
    // A single "#" is only half of the "#!" mark, so the check must cope with a file shorter than
    // what it looks for.
    file("short", "#", 0755);
    file("empty", "", 0755);
    tree.makeSymlink("programs/link", "binary");
    // A program needs both the execute permission and a known beginning: plain-script fails on the
    // first, report.pdf on the second. The link fails both although its target passes, since links
    // are not followed.
    const struct {
        const char* name;
        bool executable;
        bool program;
    } cases[] = {
        {"programs/binary", true, true},
        {"programs/script", true, true},
        {"programs/plain-script", false, false},
        {"programs/report.pdf", true, false},
        {"programs/short", true, false},
        {"programs/empty", true, false},
        {"programs/link", false, false},
        {"real/fifo", false, false},
        {"real/three", false, false},
        {"programs/missing", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileProbe::isExecutableFile(at(tree, c.name)), c.executable) << c.name;
        EXPECT_EQ(FileProbe::isProgramFile(at(tree, c.name)), c.program) << c.name;
    }
    EXPECT_FALSE(FileProbe::isProgramFile(RawPath("relative/binary")));
}

TEST_F(FileProbeTree, NamesAreBoundedAndRefuseLinks) {
    auto all = FileProbe::names(at(tree, "real/three"), 10);
    ASSERT_TRUE(all);
    // A folder is read in no fixed order, so the names are sorted before they are compared.
    std::sort(all->begin(), all->end());
    EXPECT_EQ(*all, (std::vector<std::string>{"a", "b", std::string("\xFF\xFE", 2)}));

    // Which two of the three names come back is not fixed, so only their number and origin are
    // checked.
    auto two = FileProbe::names(at(tree, "real/three"), 2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->size(), 2u);
    for (const auto& name : *two)
        EXPECT_NE(std::find(all->begin(), all->end(), name), all->end());
    // A limit of zero or less gives an empty list, which is distinct from the missing value for a
    // folder that could not be opened.
    EXPECT_EQ(FileProbe::names(at(tree, "real/three"), 0), std::vector<std::string>{});
    EXPECT_EQ(FileProbe::names(at(tree, "real/three"), -5), std::vector<std::string>{});

    for (const char* refused : {"real/four", "real/missing", "linked", "linked/three"})
        EXPECT_EQ(FileProbe::names(at(tree, refused), 10), std::nullopt) << refused;
    EXPECT_EQ(FileProbe::names(RawPath("real"), 10), std::nullopt) << "relative";
}

TEST_F(FileProbeTree, PropertyLists) {
    auto read = FileProbe::propertyList(at(tree, "real/list.plist"), 4096);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read->front().first, "CFBundleIdentifier");
    EXPECT_EQ(*read->front().second.text(), "com.example.tool");

    // A well-formed list whose top level is an array is refused with the same EINVAL as a file
    // that is no property list, so a caller cannot tell the two apart.
    EXPECT_EQ(FileProbe::propertyList(at(tree, "real/array.plist"), 4096),
              std::unexpected(ReadFailure::unreadable(EINVAL)));
    EXPECT_EQ(FileProbe::propertyList(at(tree, "real/four"), 4096),
              std::unexpected(ReadFailure::unreadable(EINVAL)));
    EXPECT_EQ(FileProbe::propertyList(at(tree, "real/missing"), 4096),
              std::unexpected(ReadFailure::missing()));
    // The size limit applies before parsing, and the failure names the full size.
    EXPECT_EQ(FileProbe::propertyList(at(tree, "real/list.plist"), 10),
              std::unexpected(ReadFailure::tooLarge(static_cast<std::int64_t>(dictionaryList.size()))));
}

TEST_F(FileProbeTree, ThePermissionsOfAnotherUserHold) {
    const std::string file = tree.writeFile("real/private", "secret");
    // Mode 0 would not stop root, so under root the file goes to another account and stays
    // readable to that owner alone. Otherwise mode 0 shuts out even the user running the test.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), test::strangerUID, test::strangerUID), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), ::geteuid() == 0 ? 0600 : 0), 0);
    // The read happens with the extra rights given up, and its outcome comes back as text. No
    // value means the rights could not be dropped, and the test is skipped instead of failing.
    std::optional<std::string> seen = test::runUnprivileged([&] {
        auto read = FileProbe::readSmallFile(RawPath(file), 100);
        return read ? std::string("read") : read.error().text();
    });
    if (!seen)
        GTEST_SKIP() << "cannot give up the rights that bypass permissions";
    EXPECT_EQ(*seen, "unreadable(" + std::to_string(EACCES) + ")");
}

TEST_F(FileProbeTree, WhenTheKernelAnswersOtherwise) {
    // An override that is set changes the answer of that one call until it is reset. Each is
    // cleared before the next, or the failures would mix.
    test::FakeSystemCalls calls;

    // Without openat2 (or past its length limit) the walk refuses links just as well.
    calls.openat2Error = ENOSYS;
    EXPECT_EQ(FileProbe::readSmallFile(at(tree, "real/four"), 4, calls), "1234");
    EXPECT_EQ(FileProbe::readSmallFile(at(tree, "real/link"), 100, calls),
              std::unexpected(ReadFailure::unreadable(ELOOP)));
    EXPECT_EQ(FileProbe::readSmallFile(at(tree, "linked/four"), 100, calls),
              std::unexpected(ReadFailure::unreadable(ELOOP)));
    EXPECT_EQ(FileProbe::readSmallFile(at(tree, "real/missing"), 100, calls),
              std::unexpected(ReadFailure::missing()));
    // The root has no components to walk through, yet must still be opened and recognised as a
    // folder.
    EXPECT_EQ(FileProbe::readSmallFile(RawPath("/"), 100, calls),
              std::unexpected(ReadFailure::notRegularFile()));
    EXPECT_EQ(FileProbe::names(at(tree, "linked/three"), 10, calls), std::nullopt);
    calls.openat2Error.reset();

    // A file that shrank since its status gives what it still holds; one that grew only
    // the size it had.
    calls.fstatSize = 10;
    // The status claims 10 bytes, the file ends after 4, and those 4 are a success and not an
    // error.
    EXPECT_EQ(FileProbe::readSmallFile(at(tree, "real/four"), 10, calls), "1234");
    // With a claimed size of 2, reading stops there although the limit of 10 would allow all four
    // bytes.
    calls.fstatSize = 2;
    EXPECT_EQ(FileProbe::readSmallFile(at(tree, "real/four"), 10, calls), "12");
    calls.fstatSize.reset();

    calls.readError = EIO;
    EXPECT_EQ(FileProbe::readSmallFile(at(tree, "real/four"), 10, calls),
              std::unexpected(ReadFailure::unreadable(EIO)));
    calls.readError.reset();
    calls.fstatError = EOVERFLOW;
    EXPECT_EQ(FileProbe::readSmallFile(at(tree, "real/four"), 10, calls),
              std::unexpected(ReadFailure::unreadable(EOVERFLOW)));
    calls.fstatError.reset();

    // Here the folder itself opens but cannot be turned into a stream, which gives no value, not
    // an empty list.
    calls.fdopendirError = ENOMEM;
    EXPECT_EQ(FileProbe::names(at(tree, "real/three"), 10, calls), std::nullopt);
    calls.fdopendirError.reset();
    calls.streamFailingRead = 2; // after one name, "." or ".." or an entry
    auto cut = FileProbe::names(at(tree, "real/three"), 10, calls);
    ASSERT_TRUE(cut) << "a failing read ends the list, it does not lose it";
    // The one entry read before the failure may be "." or "..", which are not returned, so zero
    // names are as valid as one.
    EXPECT_LE(cut->size(), 1u);
}

TEST(FileProbe, TextsOfFailuresAndBytes) {
    const std::pair<ReadFailure, const char*> failures[] = {
        {ReadFailure::tooLarge(4097), "tooLarge(4097)"},
        {ReadFailure::unreadable(13), "unreadable(13)"},
        {ReadFailure::missing(), "missing"},
        {ReadFailure::notRegularFile(), "notRegularFile"},
        {ReadFailure::dataless(), "dataless"},
    };
    for (const auto& [failure, text] : failures)
        EXPECT_EQ(failure.text(), text);
    // The number carried by a failure takes part in the comparison, so the expectations in the
    // other tests check the size or errno and not just the kind.
    EXPECT_NE(ReadFailure::tooLarge(1), ReadFailure::tooLarge(2));
    EXPECT_NE(ReadFailure::unreadable(EACCES), ReadFailure::unreadable(EIO));

    // A byte that is not valid UTF-8 becomes the replacement character U+FFFD, three bytes long,
    // while the valid text around it is kept.
    EXPECT_EQ(FileProbe::string("f\xFFo"), "f\xEF\xBF\xBDo");
    EXPECT_EQ(FileProbe::string(""), "");
    EXPECT_EQ(FileProbe::string("Caf\xC3\xA9"), "Caf\xC3\xA9");
}

TEST(FileProbe, TheHomeIsAbsoluteAndCanonical) {
    test::TempTree tree;
    tree.makeDirectory("users/ann");
    tree.makeSymlink("home", "users");
    // The expected value is resolved too, because the temporary folder may itself lie behind a
    // link.
    const RawPath real = *PlatformIO::realPath(at(tree, "users/ann"));
    // Absent, empty and relative homes give no value. A home that does not exist cannot be
    // resolved and is returned as it was given.
    const struct {
        const char* name;
        std::optional<RawPath> home;
        std::optional<RawPath> canonical;
    } cases[] = {
        {"none", std::nullopt, std::nullopt},
        {"empty", RawPath(""), std::nullopt},
        {"relative", RawPath("home/ann"), std::nullopt},
        {"through a linked parent", at(tree, "home/ann"), real},
        {"with dots", at(tree, "users/./ann/../ann"), real},
        {"not there", at(tree, "users/bob"), at(tree, "users/bob")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileProbe::canonicalHome(c.home), c.canonical) << c.name;

    EXPECT_EQ(FileProbe::currentHomeFolder(), FileProbe::canonicalHome(PlatformIO::homeFolder()));
    if (auto home = FileProbe::currentHomeFolder()) {
        EXPECT_TRUE(home->isAbsolute());
    }
}

TEST(FileProbe, TheHomeComesFromTheEnvironmentElseTheAccount) {
    // The text is copied at once, since the pointer from getenv may no longer hold after setenv or
    // unsetenv.
    const char* saved = std::getenv("HOME");
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    // With HOME unset, homeFolder can only answer from the account. This has to run before the
    // table, whose last row expects the same answer.
    const std::optional<RawPath> account = [] {
        ::unsetenv("HOME");
        return PlatformIO::homeFolder();
    }();
    const struct {
        const char* value;
        std::optional<RawPath> home;
    } cases[] = {
        {"/srv/ann", RawPath("/srv/ann")},
        {"srv/ann", std::nullopt}, // relative: refused, not taken from the working folder
        {"", account},             // empty: the account's
    };
    for (const auto& c : cases) {
        ::setenv("HOME", c.value, 1);
        // Not fatal, so that a mismatch still reaches the lines that restore HOME for the tests
        // that follow.
        EXPECT_EQ(PlatformIO::homeFolder(), c.home) << c.value;
    }
    // A HOME that was unset is unset again, not left empty.
    if (before)
        ::setenv("HOME", before->c_str(), 1);
    else
        ::unsetenv("HOME");
    if (account) {
        EXPECT_TRUE(account->isAbsolute());
    }
}
