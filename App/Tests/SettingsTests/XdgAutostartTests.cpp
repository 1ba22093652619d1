// The autostart entry on a real file system: written into a temporary configuration
// folder, checked by the desktop's own validator, read back, removed; and the ways it
// fails.

#include "Settings/XdgAutostart.h"
#include "TestSupport/TempTree.h"

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace brevanto {
namespace {

using Status = LoginItem::Status;

std::string contents(const std::string& path) {
    // A file that cannot be opened gives an empty string and no error, so a missing entry shows up
    // as a failed text comparison.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    // Looks at the name itself and does not follow a link, so a symbolic link that leads nowhere
    // still counts as something left behind.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

struct AutostartTest : ::testing::Test {
    // The members below are initialised in this order and take their paths from the tree, so it
    // has to come first.
    test::TempTree tree;
    RawPath config{tree.path("config")};
    // The space in the folder's name means that an entry written without quotes would not read
    // back as this program.
    RawPath program{tree.path("bin dir/brevanto")};
    XdgAutostart item{config, program};
    std::string entry = tree.path("config/autostart/brevanto.desktop");
};

TEST_F(AutostartTest, OnWritesAValidEntryThatStartsThisProgramAndOffRemovesIt) {
    EXPECT_EQ(item.status(), Status::notRegistered);
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(item.status(), Status::enabled);
    EXPECT_EQ(item.entryPath(), RawPath(entry));
    std::string text = contents(entry);
    // The search runs from the key to the line's end, so it also shows that no arguments follow
    // the program.
    EXPECT_NE(text.find("Exec=\"" + program.bytes() + "\"\n"), std::string::npos) << text;
    // No temporary file is left beside it.
    auto files = std::distance(std::filesystem::directory_iterator(tree.path("config/autostart")),
                               std::filesystem::directory_iterator());
    // Counts whatever is in the folder, so a leftover under any name would make it 2.
    EXPECT_EQ(files, 1);

    QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        ADD_FAILURE() << "desktop-file-validate is not installed (desktop-file-utils)";
    } else {
        QProcess check;
        // The path goes over as an argument of its own, without a shell, so characters in the
        // temporary folder's name need no escaping.
        check.start(validator, {QString::fromStdString(entry)});
        ASSERT_TRUE(check.waitForFinished(30'000));
        EXPECT_EQ(check.exitCode(), 0)
            << check.readAllStandardOutput().toStdString() << check.readAllStandardError().toStdString();
        // The validator can print remarks and still exit with 0, so its output has to be empty
        // too. The output streamed into the check above is read only when that check fails, so
        // here it has not been consumed.
        EXPECT_TRUE(check.readAllStandardOutput().trimmed().isEmpty());
    }

    ASSERT_TRUE(item.setEnabled(true)) << "turning it on again replaces the entry";
    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(exists(entry));
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_TRUE(item.setEnabled(false)) << "an entry already gone is off";
}

TEST_F(AutostartTest, AMissingConfigurationFolderIsMadePrivate) {
    ASSERT_TRUE(item.setEnabled(true));
    struct stat status {};
    ASSERT_EQ(::stat(tree.path("config/autostart").c_str(), &status), 0);
    // The mask drops the bits for the file type and leaves the permissions: 0700 gives the owner
    // full access and everybody else none.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(AutostartTest, AnEntryIsOnOnlyWhileItIsShownAndStartsThisProgram) {
    struct Case {
        const char* name;
        std::string text;
        Status status;
    };
    // The line is quoted by the class itself, so the cases below differ in what surrounds it and
    // not in how this program's path is written.
    std::string exec = "Exec=" + XdgAutostart::quotedExec(program.bytes()) + "\n";
    // Being on takes an Exec in the [Desktop Entry] group that names exactly this program, and no
    // Hidden=true. Arguments after the program do not matter, and neither does a missing Type, as
    // "shown again" has none.
    const Case cases[] = {
        {"ours", "[Desktop Entry]\nType=Application\nName=Brevanto\n" + exec, Status::enabled},
        {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\n" + exec, Status::notRegistered},
        {"shown again", "[Desktop Entry]\nHidden=false\n" + exec, Status::enabled},
        {"another program", "[Desktop Entry]\nExec=/usr/bin/brevanto\n", Status::notRegistered},
        {"no Exec", "[Desktop Entry]\nType=Application\n", Status::notRegistered},
        {"Exec in another group", "[Desktop Action x]\n" + exec, Status::notRegistered},
        {"broken quoting", "[Desktop Entry]\nExec=\"" + program.bytes() + "\n", Status::notRegistered},
        {"with arguments and spaces around '='",
         "[Desktop Entry]\nExec = " + XdgAutostart::quotedExec(program.bytes()) + " --hidden\n",
         Status::enabled},
    };
    // One item reads a file that is rewritten in every round, so a status remembered from the
    // round before would fail here.
    for (const Case& c : cases) {
        tree.writeFile("config/autostart/brevanto.desktop", c.text);
        EXPECT_EQ(item.status(), c.status) << c.name;
    }
}

TEST_F(AutostartTest, AFifoInTheEntrysPlaceIsReadWithoutWaitingAndIsNotAnEntry) {
    tree.makeDirectory("config/autostart");
    // Opening a FIFO for reading normally waits until somebody opens it for writing. Nobody does
    // so here, so a plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
    EXPECT_EQ(item.status(), Status::notRegistered);
    // Turning the item on puts a regular entry in the FIFO's place; writing into the FIFO would
    // also have waited for the other end.
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(item.status(), Status::enabled);
}

TEST_F(AutostartTest, ExecQuotingReadsBackEveryPathItCanWrite) {
    const char* paths[] = {"/opt/Brevanto/brevanto",    "/home/a b/bin/brevanto", "/tmp/q\"uote/brevanto",
                           "/tmp/back\\slash/brevanto", "/tmp/dollar$HOME/`x`",   "/tmp/100%/brevanto",
                           "/tmp/caf\xC3\xA9/brevanto"};
    // A full round trip: the entry is written as text, parsed into its keys, and the program taken
    // back out of Exec. The paths hold characters that need quoting or escaping, such as spaces,
    // quotes, backslashes, dollar signs, backticks and percent signs.
    for (const char* path : paths) {
        auto text = XdgAutostart::entryText(RawPath(path));
        ASSERT_TRUE(text) << path;
        auto keys = XdgAutostart::desktopEntry(*text);
        ASSERT_TRUE(keys.contains("Exec")) << path;
        EXPECT_EQ(XdgAutostart::execProgram(keys["Exec"]), std::string(path)) << *text;
    }
    // A backslash is escaped twice, once for the quoted argument and once for the desktop file's
    // string value, so the one in the path becomes four. A percent sign is doubled because a
    // single one starts a field code.
    EXPECT_EQ(XdgAutostart::quotedExec("/a\\b"), "\"/a\\\\\\\\b\"");
    EXPECT_EQ(XdgAutostart::quotedExec("/100%"), "\"/100%%\"");
}

TEST_F(AutostartTest, APathNoEntryCanHoldIsRefusedAndNothingIsWritten) {
    // Three reasons for refusal: a byte that is not valid UTF-8, a line break that would end the
    // Exec line early, and a path that is not absolute.
    for (const char* path : {"/tmp/caf\xFF/brevanto", "/tmp/new\nline/brevanto", "relative/brevanto"}) {
        EXPECT_FALSE(XdgAutostart::entryText(RawPath(path))) << path;
        XdgAutostart odd(config, RawPath(path));
        auto outcome = odd.setEnabled(true);
        ASSERT_FALSE(outcome) << path;
        EXPECT_FALSE(outcome.error().isEmpty());
        // `odd` shares the fixture's configuration folder, so a refused entry would have appeared
        // at this very path.
        EXPECT_FALSE(exists(entry));
    }
}

TEST_F(AutostartTest, AnAutostartThatIsAFileRefusesWithTheSystemsReason) {
    tree.writeFile("config/autostart", "not a folder");
    auto outcome = item.setEnabled(true);
    ASSERT_FALSE(outcome);
    // The text is the system's own message for a path that runs through something that is not a
    // folder, so the reason reaches the user unchanged.
    EXPECT_TRUE(outcome.error().contains(QStringLiteral("Not a directory"))) << outcome.error().toStdString();
    EXPECT_EQ(item.status(), Status::notRegistered);
    // The file in the way must be neither replaced nor emptied by the failed attempt.
    EXPECT_EQ(contents(tree.path("config/autostart")), "not a folder");
}

TEST_F(AutostartTest, WithoutAConfigurationFolderOrProgramTheItemIsNotFound) {
    // Each item lacks just one of the two things it needs. The status differs from notRegistered,
    // which stands for an item that could be turned on.
    XdgAutostart noConfig(std::nullopt, program);
    EXPECT_EQ(noConfig.status(), Status::notFound);
    EXPECT_FALSE(noConfig.setEnabled(true));
    XdgAutostart noProgram(config, std::nullopt);
    EXPECT_EQ(noProgram.status(), Status::notFound);
    EXPECT_FALSE(noProgram.setEnabled(true));
    EXPECT_FALSE(exists(entry));
}

TEST(AutostartProgram, TheRunningProgramIsThisTestByItsAbsolutePath) {
    test::TempTree tree;
    // Only the entry's path is asked of this item. It is not turned on, so nothing is written to
    // the user's real autostart folder.
    auto self = XdgAutostart::forThisProgram();
    ASSERT_TRUE(self->entryPath());
    EXPECT_TRUE(self->entryPath()->isAbsolute());
    // Written under a temporary configuration folder, it names this executable.
    char buffer[4096];
    // `readlink` does not end the text with a zero byte, so the string further down is built from
    // the returned length.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    ASSERT_GT(length, 0);
    XdgAutostart mine(RawPath(tree.path("config")),
                      RawPath(std::string(buffer, static_cast<size_t>(length))));
    ASSERT_TRUE(mine.setEnabled(true));
    // Enabled means that the path in the entry, once read back, equals the executable's own path.
    EXPECT_EQ(mine.status(), LoginItem::Status::enabled);
}

} // namespace
} // namespace brevanto
