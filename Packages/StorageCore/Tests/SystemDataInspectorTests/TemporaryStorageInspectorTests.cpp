/*
 * Checks how temporary folders are chosen, read and described in a report, against a real
 * directory tree built for each test. Early tests cover the pure steps: titles, root locations,
 * duplicate removal and name rules. Later ones build files with set owners, sizes and times, pass
 * their folder to inspect() with an Environment naming the user and the permitted tree, and
 * compare the Report that comes back. Giving files to other accounts needs root, so those tests
 * skip themselves otherwise. The last two hold a listing of /tmp against the find program and send
 * a report through JSON and back.
 */
#include "ScannerTests/Unprivileged.h"
#include "StorageAccounting/StorageAttributionResolver.h"
#include "SystemDataInspector/TemporaryStorageInspector.h"
#include "TestSupport/EnvironmentScope.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace brevanto {
namespace {

using namespace TemporaryStorageInspector;

// The uid the inspection takes for the current user: not root, whose own files are
// always the system's, and not the uid the tests run as.
constexpr std::uint32_t userUID = 1234;
// Stands for some other account, so it must differ from both userUID and 0. The number is also
// spelled out in expected texts such as "(uid 5678)", as 1234 is in "not the current user (1234)";
// changing either constant means changing those strings too.
constexpr std::uint32_t otherUID = 5678;

// The seed is fixed, so each call gives the same bytes for the same size. Varied content, unlike a
// run of zeros, leaves a file system little to compress, which matters to the tests that expect an
// exact number of allocated bytes.
std::string randomBytes(std::size_t size) {
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    // The generator yields 32 bits at a time and the cast keeps the low eight.
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

// Sets owner and group to the same number. lchown changes a symbolic link itself and not the file
// it points to, so a link can be handed over without touching its target. The assertion returns
// from this helper only; the calling test carries on, marked as failed.
void own(const std::string& path, std::uint32_t uid) {
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
}

// Sets access and modification time alike, in whole seconds: the cast drops the fraction, so a
// test comparing exact times must drop it too. Call it after the file's content is written, since
// a later write would bring the modification time back to the present.
void setModified(const std::string& path, double secondsSince1970) {
    const struct timespec times[2] = {{static_cast<time_t>(secondsSince1970), 0},
                                      {static_cast<time_t>(secondsSince1970), 0}};
    // With AT_SYMLINK_NOFOLLOW a link gets the new time itself, not its target.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Asks the stat program for the allocated block count, so the expected figure does not come from
// the code being tested. Callers multiply by 512 to get bytes. A failed run gives -1, which
// becomes -512 and matches no real size.
std::int64_t statBlocks(const std::string& path) {
    std::optional<test::ProgramRun> run = test::runProgram({"/usr/bin/stat", "-c", "%b", path});
    return run && run->exitStatus == 0 ? std::stoll(run->output) : -1;
}

// Keeps the order of the entries, so comparing the result with a list checks the sorting as well
// as the content.
std::vector<std::string> names(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const Entry& entry : entries)
        out.push_back(entry.name);
    return out;
}

// The pointer leads into root.entries, so the report holding the root must outlive it. A name that
// is not listed gives nullptr.
const Entry* named(const Root& root, std::string_view name) {
    for (const Entry& entry : root.entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// The inspection as the user 1234, its temporary tree the given folders.
Environment userEnvironment(std::vector<RawPath> tree) {
    // Only the uid and the tree are replaced; whatever else the environment holds stays as it is
    // for the running process.
    Environment environment = Environment::current();
    environment.uid = userUID;
    environment.tree = std::move(tree);
    return environment;
}

// Has no size for any folder, so a folder's allocatedBytes stays empty. Tests that care about a
// folder's size pass a function of their own instead.
const Measure noFigure = [](const RawPath&) { return std::optional<std::int64_t>(); };

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body,
// ahead of the first own() call that needs the privilege. The semicolon comes from the place of
// use.
#define REQUIRE_ROOT()                                                                                       \
    if (::geteuid() != 0)                                                                                    \
    GTEST_SKIP() << "giving files to other accounts needs root"

TEST(TemporaryStorageInspector, DispositionsTitlesAndRawValues) {
    // The title is what a reader sees and the raw value is what is stored, and they need not
    // resemble each other: candidate is shown as "Report only".
    const std::vector<std::pair<TemporaryDisposition, std::string_view>> titles{
        {TemporaryDisposition::candidate, "Report only"},
        {TemporaryDisposition::inUse, "In use"},
        {TemporaryDisposition::systemManaged, "System-managed"},
        {TemporaryDisposition::reviewOnly, "Review only"},
    };
    for (const auto& [disposition, text] : titles) {
        EXPECT_EQ(title(disposition), text);
        // Going to the raw value and back must give the same disposition, as stored reports are
        // decoded this way.
        EXPECT_EQ(enumFromRaw<TemporaryDisposition>(rawValue(disposition)), disposition);
    }
    // Raw values are matched with their exact case, and an unknown word gives no value rather than
    // some default.
    EXPECT_EQ(enumFromRaw<TemporaryDisposition>("Candidate"), std::nullopt);
    EXPECT_EQ(enumFromRaw<TemporaryDisposition>("deletable"), std::nullopt);
}

// TMPDIR comes first when it is an absolute path, followed by /tmp and /var/tmp. Unset, empty and
// relative values add nothing. Trailing slashes are removed before folders are compared, so
// "/tmp/" equals "/tmp" and the result has two roots, not three.
TEST(TemporaryStorageInspector, LinuxRoots) {
    struct Case {
        std::optional<std::string> tmpdir;
        std::vector<RootLocation> roots;
    };
    const RootLocation tmp{RawPath("/tmp"), "/tmp"};
    const RootLocation varTmp{RawPath("/var/tmp"), "/var/tmp"};
    const std::vector<Case> cases{
        {std::nullopt, {tmp, varTmp}},
        {"", {tmp, varTmp}},
        {"relative/tmp", {tmp, varTmp}},
        {"/home/ann/tmp//", {{RawPath("/home/ann/tmp"), "TMPDIR"}, tmp, varTmp}},
        // The same folder twice is one root, labelled by its first source.
        {"/tmp/", {{RawPath("/tmp"), "TMPDIR"}, varTmp}},
        {"/var/tmp", {{RawPath("/var/tmp"), "TMPDIR"}, tmp}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linuxTemporaryRoots(c.tmpdir), c.roots) << c.tmpdir.value_or("<unset>");

    // The runtime folder is memory and holds sockets: never a root.
    test::EnvironmentScope tmpdir("TMPDIR", "/srv/scratch/");
    test::EnvironmentScope runtime("XDG_RUNTIME_DIR", "/run/user/1234");
    // Reads the variables set just above from the process itself and applies the same rules:
    // "/srv/scratch/" loses its slash, and /run/user/1234 must not turn up although it is set.
    EXPECT_EQ(currentUserTemporaryRoots(),
              (std::vector<RootLocation>{{RawPath("/srv/scratch"), "TMPDIR"}, tmp, varTmp}));
}

TEST(TemporaryStorageInspector, DarwinRoots) {
    // These labels are compared letter by letter with the source of each root, so they have to
    // match the text the code under test puts there.
    const std::string confstr = "confstr(_CS_DARWIN_USER_TEMP_DIR)";
    const std::string fileManager = "FileManager.default.temporaryDirectory";
    struct Case {
        std::optional<std::string> confstrBuffer;
        std::optional<std::string> temporaryDirectory;
        std::vector<RootLocation> roots;
    };
    // The form both spellings end up in: with "/private" in front and no trailing slash.
    // "/var/folders/ab/xyz/T/" and "/private/var/folders/ab/xyz/T/" both become this path, which
    // is how a repeat is recognised.
    const RawPath perUser("/private/var/folders/ab/xyz/T");
    // The confstr answer comes before the file manager's. The first buffer is 24 bytes, 22 of path
    // and two zeros; a buffer holding just a zero byte is cut to nothing and adds no root.
    // "/private/var/folders/ab" has four components and is dropped, while
    // "/Users/ann/Library/Caches/T" has five and stays.
    const std::vector<Case> cases{
        // The answer is cut at its first zero byte, "/var/" gains "/private", and the same
        // folder from the file manager is then a repeat.
        {std::string("/var/folders/ab/xyz/T/\0\0", 24),
         "/private/var/folders/ab/xyz/T/",
         {{perUser, confstr}}},
        {std::nullopt, "/var/folders/ab/xyz/T/", {{perUser, fileManager}}},
        {std::string("\0", 1),
         "/private/var/folders/cd/uvw/T",
         {{RawPath("/private/var/folders/cd/uvw/T"), fileManager}}},
        // Four components or fewer, or relative: dropped.
        {"/private/var/folders/ab", "/tmp/", {}},
        {"folders/ab/xyz/T/more", std::nullopt, {}},
        {"/var/folders/ab/xyz/T",
         "/Users/ann/Library/Caches/T",
         {{perUser, confstr}, {RawPath("/Users/ann/Library/Caches/T"), fileManager}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(darwinTemporaryRoots(c.confstrBuffer, c.temporaryDirectory), c.roots)
            << c.confstrBuffer.value_or("<none>") << " | " << c.temporaryDirectory.value_or("<none>");
}

// Each root is compared with the ones kept before it, never with later ones, so order decides the
// result. A root inside an earlier one is dropped, but one that contains earlier ones is kept:
// tree.root() stays although "a" and "ab" lie below it.
TEST(TemporaryStorageInspector, DeduplicateKeepsTheFirstAndDropsWhatLiesInside) {
    test::TempTree tree;
    const std::string a = tree.makeDirectory("a");
    tree.makeDirectory("a/inner");
    tree.makeSymlink("toA", a);
    tree.makeDirectory("ab"); // a sibling whose name starts with "a": not inside it
    // "toA" goes because the link leads to "a", which is already kept, so links are resolved for
    // the comparison. "missing" stays, since a folder need not exist to be a root. "ab" shows that
    // being inside is judged by whole components and not by leading characters.
    const std::vector<RootLocation> given{
        {RawPath(a), "first"},
        {RawPath(a), "again"},
        {RawPath(tree.path("toA")), "through a link"},
        {RawPath(tree.path("a/inner")), "inside"},
        {RawPath(tree.path("ab")), "sibling"},
        {RawPath(tree.path("missing")), "missing"},
        {RawPath(tree.root()), "containing"},
        {RawPath(tree.path("missing/below")), "inside the container"},
    };
    EXPECT_EQ(deduplicate(given), (std::vector<RootLocation>{{RawPath(a), "first"},
                                                             {RawPath(tree.path("ab")), "sibling"},
                                                             {RawPath(tree.path("missing")), "missing"},
                                                             {RawPath(tree.root()), "containing"}}));
    // A later root inside an earlier one goes even when it exists nowhere.
    EXPECT_EQ(deduplicate({{RawPath("/nowhere/a"), "x"}, {RawPath("/nowhere/a/b"), "y"}}),
              (std::vector<RootLocation>{{RawPath("/nowhere/a"), "x"}}));
}

TEST(TemporaryStorageInspector, ServiceNames) {
    struct Case {
        std::string_view name;
        Layout layout;
        bool service;
    };
    // On Darwin "com.example.appleSync" counts and "org.apple.thing" does not, so "apple" need not
    // follow "com." directly, yet is not enough alone. On Linux the name must begin with a listed
    // prefix: "ssh-XXXXabcd" counts, "my-ssh-notes" does not. Case is ignored on both, and neither
    // layout applies the other's rules.
    const std::vector<Case> cases{
        {"com.apple.launchd.abc", Layout::darwin, true},
        {"com.example.appleSync", Layout::darwin, true},
        {"COM.Apple.Safari", Layout::darwin, true},
        {"org.apple.thing", Layout::darwin, false},
        {"systemd-private-0a1b-colord.service-x", Layout::darwin, false},
        {"systemd-private-0a1b-colord.service-x", Layout::linux, true},
        {"snap-private-tmp", Layout::linux, true},
        {"ssh-XXXXabcd", Layout::linux, true},
        {"tmux-1000", Layout::linux, true},
        {"dbus-Ab12", Layout::linux, true},
        {"pulse-PKdhtXMmr18n", Layout::linux, true},
        {"krb5cc_1000", Layout::linux, true},
        {"KRB5CC_1000", Layout::linux, true},
        {"com.apple.launchd.abc", Layout::linux, false},
        {"report.pdf", Layout::linux, false},
        {"my-ssh-notes", Layout::linux, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isServiceName(c.name, c.layout), c.service) << c.name;
    // Every prefix must already be in folded form. Names match whatever their case, as KRB5CC_1000
    // does, and a prefix containing a capital could not be found at the start of a folded name.
    for (std::string_view prefix : linuxServiceNamePrefixes())
        EXPECT_EQ(prefix, StorageAttributionResolver::canonicalFold(prefix));
}

TEST(TemporaryStorageInspector, DarwinPerUserFolderShape) {
    struct Case {
        const char* path;
        bool perUser;
    };
    // The first three components must be private, var and folders and the last T or C, whatever
    // the case. "/private/var/folders/ab/xyz/T" has six components and fails;
    // "/var/folders/ab/xyz/T" has five but starts with the wrong one.
    const std::vector<Case> cases{
        // Five components exactly, the fourth any name.
        {"/private/var/folders/ab/T", true}, {"/private/var/folders/ab/C", true},
        {"/Private/VAR/Folders/x/t", true},  {"/private/var/folders/ab/xyz/T", false},
        {"/private/var/folders/T", false},   {"/private/var/folders/ab/X", false},
        {"/private/var/db/ab/T", false},     {"/var/folders/ab/xyz/T", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDarwinPerUserTemporaryFolder(RawPath(c.path)), c.perUser) << c.path;
}

// The user's own folder: what is listed, in which order, with which figures and classes.
TEST(TemporaryStorageInspector, UserFolderEntries) {
    REQUIRE_ROOT();
    test::TempTree tree;
    const Date now = Date::now();
    const std::string root = tree.makeDirectory("user", 0700);
    const std::string large = tree.writeFile("user/large", randomBytes(8192));
    const std::string small = tree.writeFile("user/small", randomBytes(4096));
    const std::string folder = tree.makeDirectory("user/folder");
    // At 16384 bytes this would head the list if hidden names were shown. It is left out, as are
    // the link and the fifo, though all three belong to the user: of the six names made here,
    // three are listed.
    const std::string hidden = tree.writeFile("user/.hidden", randomBytes(16384));
    const std::string link = tree.makeSymlink("user/link", large);
    const std::string fifo = tree.path("user/fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {root, large, small, folder, hidden, link, fifo})
        own(path, userUID);
    // Forty days puts this file well past the one-day limit, and two hours keeps the next one
    // within it. Changing the owner beforehand does no harm, as that leaves the modification time
    // alone.
    setModified(large, now.secondsSince1970 - 40 * 86400.0);
    setModified(small, now.secondsSince1970 - 2 * 3600.0);
    // Checks the ground the later figures stand on: 16 blocks of 512 bytes make 8192, and 8 make
    // 4096. On a file system that allocates other amounts the test stops here instead of failing
    // further down with a less telling message.
    ASSERT_EQ(statBlocks(large) * 512, 8192);
    ASSERT_EQ(statBlocks(small) * 512, 4096);

    // The tree is left as the process has it, unlike in userEnvironment(), so the root being
    // readable below also shows that the test folder lies inside the default tree.
    Environment environment = Environment::current();
    environment.uid = userUID;
    // After the roots and the time come the limit on names read, the paths that processes hold
    // open (none here), the function that sizes folders, and the environment.
    const Report report = inspect({{RawPath(root), "test"}}, now, 200, {}, noFigure, environment);
    ASSERT_EQ(report.roots.size(), 1u);
    const Root& listed = report.roots[0];
    EXPECT_TRUE(listed.isReadable);
    EXPECT_FALSE(listed.isIncomplete);
    EXPECT_EQ(listed.note, std::nullopt);
    EXPECT_EQ(listed.source, "test");
    // Largest first: 8192, then 4096, then the folder, which has no figure and so comes last.
    ASSERT_EQ(names(listed.entries), (std::vector<std::string>{"large", "small", "folder"}));

    const Entry& old = listed.entries[0];
    EXPECT_EQ(old.path, RawPath(large));
    EXPECT_EQ(old.allocatedBytes, statBlocks(large) * 512);
    EXPECT_FALSE(old.isDirectory);
    EXPECT_EQ(old.ownerUID, userUID);
    EXPECT_TRUE(old.isOwnedByCurrentUser);
    EXPECT_FALSE(old.isSystemService);
    EXPECT_FALSE(old.isActive);
    EXPECT_EQ(old.disposition, TemporaryDisposition::candidate);
    EXPECT_EQ(title(old.disposition), "Report only");
    EXPECT_EQ(old.explanation, "Report only: verified temporary cleanup rules do not cover this path yet.");
    // Repeats the cast to whole seconds made in setModified(), as the file's time has lost the
    // fraction that now still carries.
    EXPECT_EQ(old.modifiedAt, Date::fromSecondsSince1970(static_cast<double>(
                                  static_cast<time_t>(now.secondsSince1970 - 40 * 86400.0))));
    // A thousandth of a day is about 86 seconds, far more than the part of a second dropped when
    // the time was set.
    EXPECT_NEAR(*old.ageDays, 40.0, 0.001);

    const Entry& recent = listed.entries[1];
    EXPECT_EQ(recent.allocatedBytes, statBlocks(small) * 512);
    EXPECT_EQ(recent.disposition, TemporaryDisposition::inUse);
    EXPECT_EQ(title(recent.disposition), "In use");
    EXPECT_EQ(recent.explanation, "Modified within the last day; an app may still be using it.");
    EXPECT_NEAR(*recent.ageDays, 2.0 / 24, 0.001);

    const Entry& directory = listed.entries[2];
    EXPECT_TRUE(directory.isDirectory);
    // An unknown size stays empty rather than turning into zero, which would read as a measured
    // result.
    EXPECT_EQ(directory.allocatedBytes, std::nullopt);

    // The time passed in is reported unchanged, so ages and observedAt refer to the same moment.
    EXPECT_EQ(report.observedAt, now);
    EXPECT_TRUE(report.hasAnyEntries());
    EXPECT_EQ(report.entries(), listed.entries);
    // These two notes are all there is when at least one root could be read; RootRules covers the
    // third.
    EXPECT_EQ(
        report.notes,
        (std::vector<std::string>{
            "Temporary folders belong to the system and your apps, and systemd-tmpfiles clears them by its "
            "own rules; Brevanto reports them only and never removes them.",
            "Only the current user's own temporary directories are read; /tmp and /var/tmp are never offered "
            "for removal."}));

    // A folder's figure comes from the caller, and an open entry is in use whatever its age.
    std::vector<RawPath> measured;
    const Report again = inspect(
        {{RawPath(root), "test"}}, now, 200, {RawPath(large)},
        [&](const RawPath& path) {
            // Records the calls, to show that the function is asked about the folder alone. Files
            // are sized from their own blocks.
            measured.push_back(path);
            return std::optional<std::int64_t>(1 << 20);
        },
        environment);
    EXPECT_EQ(measured, (std::vector<RawPath>{RawPath(folder)}));
    // The folder now has 1 << 20 = 1048576 bytes, more than the 8192 of "large", and moves from
    // last place to first.
    ASSERT_EQ(names(again.roots[0].entries), (std::vector<std::string>{"folder", "large", "small"}));
    EXPECT_EQ(again.roots[0].entries[0].allocatedBytes, 1 << 20);
    // The same 40-day-old file was a candidate in the first report; being in the list of open
    // paths is the one thing that changed for it.
    const Entry& open = again.roots[0].entries[1];
    EXPECT_TRUE(open.isActive);
    EXPECT_EQ(open.disposition, TemporaryDisposition::inUse);
    EXPECT_EQ(open.explanation, "A process holds a file inside it open right now.");

    // The limit bounds the names read: two of the six, so the listing is incomplete.
    const Report cut = inspect({{RawPath(root), "test"}}, now, 2, {}, noFigure, environment);
    EXPECT_TRUE(cut.roots[0].isIncomplete);
    // Only an upper bound can be checked. A directory gives its names in no promised order, so the
    // two that were read may be the hidden file, the link or the fifo, which are not listed.
    EXPECT_LE(cut.roots[0].entries.size(), 2u);
}

TEST(TemporaryStorageInspector, ClassesOfEntries) {
    REQUIRE_ROOT();
    test::TempTree tree;
    const Date now = Date::now();
    const std::string root = tree.makeDirectory("user");
    own(root, userUID);
    // ageSeconds counts back from now, so a negative value puts the modification time in the
    // future.
    struct Case {
        std::string name;
        std::uint32_t owner;
        double ageSeconds;
        TemporaryDisposition disposition;
        bool service;
        std::string explanation;
    };
    const std::string service = "Named like a service or lock/socket entry; the system manages it.";
    // A service name settles the class before age does, and so does ownership by root when the
    // user is not root. Another account's file is review-only whether it is 60 seconds or three
    // days old. Only the user's own remaining files are split by age: 86460 seconds is a minute
    // past the day and makes a candidate.
    const std::vector<Case> cases{
        {"systemd-private-abc-colord.service-x", userUID, 3 * 86400.0, TemporaryDisposition::systemManaged,
         true, service},
        {"rootfile", 0, 3 * 86400.0, TemporaryDisposition::systemManaged, true,
         "Owned by root, the system's account; the system manages it."},
        {"theirs", otherUID, 3 * 86400.0, TemporaryDisposition::reviewOnly, false,
         "Owned by another account or system service (uid 5678); not touched."},
        {"theirs-new", otherUID, 60, TemporaryDisposition::reviewOnly, false,
         "Owned by another account or system service (uid 5678); not touched."},
        {"future", userUID, -3600, TemporaryDisposition::inUse, false,
         "Modified within the last day; an app may still be using it."},
        {"day-old", userUID, 86400.0 + 60, TemporaryDisposition::candidate, false,
         "Report only: verified temporary cleanup rules do not cover this path yet."},
    };
    for (const Case& c : cases) {
        // Write, hand over, then set the time: writing last would make each file look new and turn
        // the old ones into files in use.
        const std::string path = tree.writeFile("user/" + c.name, "x");
        own(path, c.owner);
        setModified(path, now.secondsSince1970 - c.ageSeconds);
    }
    const Report report =
        inspect({{RawPath(root), "test"}}, now, 200, {}, noFigure, userEnvironment({RawPath(tree.root())}));
    // All six must be listed, other accounts' files included. The folder belongs to the user, so
    // nothing is left out by owner, unlike in SharedStickyFolder.
    ASSERT_EQ(report.roots[0].entries.size(), cases.size());
    for (const Case& c : cases) {
        const Entry* entry = named(report.roots[0], c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->disposition, c.disposition) << c.name;
        // The flag covers ownership as well as names: "rootfile" has an ordinary name and is still
        // marked, because root owns it.
        EXPECT_EQ(entry->isSystemService, c.service) << c.name;
        EXPECT_EQ(entry->explanation, c.explanation) << c.name;
        EXPECT_EQ(entry->ownerUID, c.owner) << c.name;
        EXPECT_EQ(entry->isOwnedByCurrentUser, c.owner == userUID) << c.name;
        EXPECT_GE(*entry->ageDays, 0.0) << c.name;
    }
    // An hour in the future would be about -0.04 days; the age is held at zero instead of going
    // negative.
    EXPECT_EQ(named(report.roots[0], "future")->ageDays, 0.0);

    // Run as root, root's entries are the user's own: told apart by age, not called the
    // system's, while a service's name still is.
    Environment asRoot = userEnvironment({RawPath(tree.root())});
    // Now uid 0 is the current user, so the rule that gives root's files to the system must not
    // apply. "old" is root's and three days old, just like "rootfile" above, yet it becomes a
    // candidate.
    asRoot.uid = 0;
    const std::string rootsFolder = tree.makeDirectory("root");
    own(rootsFolder, 0);
    for (const char* name : {"recent", "old", "systemd-private-def-upower.service-y"}) {
        const std::string path = tree.writeFile(std::string("root/") + name, "x");
        own(path, 0);
        setModified(path, now.secondsSince1970 - (std::string_view(name) == "recent" ? 60 : 3 * 86400.0));
    }
    const Report ofRoot = inspect({{RawPath(rootsFolder), "test"}}, now, 200, {}, noFigure, asRoot);
    // Later lines index roots[0], so the count is asserted first.
    ASSERT_EQ(ofRoot.roots.size(), 1u);
    const std::vector<std::tuple<std::string, TemporaryDisposition, bool, std::string>> rootCases{
        {"recent", TemporaryDisposition::inUse, false,
         "Modified within the last day; an app may still be using it."},
        {"old", TemporaryDisposition::candidate, false,
         "Report only: verified temporary cleanup rules do not cover this path yet."},
        {"systemd-private-def-upower.service-y", TemporaryDisposition::systemManaged, true, service},
    };
    for (const auto& [name, disposition, isService, explanation] : rootCases) {
        const Entry* entry = named(ofRoot.roots[0], name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->disposition, disposition) << name;
        EXPECT_EQ(entry->isSystemService, isService) << name;
        EXPECT_EQ(entry->explanation, explanation) << name;
    }

    // Equal sizes: names in descending order, Z before A.
    const std::string same = tree.makeDirectory("same");
    // One byte each gives the three files the same allocated size, which leaves the name to
    // decide. Capitals sort below small letters here, with Z at 90, a at 97 and b at 98; an order
    // that ignored case would put Zulu first.
    own(same, userUID);
    for (const char* name : {"alpha", "beta", "Zulu"})
        own(tree.writeFile(std::string("same/") + name, "x"), userUID);
    const Report sorted =
        inspect({{RawPath(same), "test"}}, now, 200, {}, noFigure, userEnvironment({RawPath(tree.root())}));
    EXPECT_EQ(names(sorted.roots[0].entries), (std::vector<std::string>{"beta", "alpha", "Zulu"}));
}

// Which folders are inspected at all.
TEST(TemporaryStorageInspector, RootRules) {
    REQUIRE_ROOT();
    test::TempTree tree;
    // The directories above the last one are created too, so "tmp" exists from here on and can be
    // handed over below.
    const std::string temporary = tree.makeDirectory("tmp/user");
    own(temporary, userUID);
    own(tree.path("tmp"), userUID);
    // Never handed over, so it stays with root, the account the test runs as. Being refused
    // therefore comes from its owner, as it does for "open".
    const std::string rootOwned = tree.makeDirectory("tmp/root-only", 0700);
    const std::string open = tree.makeDirectory("tmp/open", 0777); // world-writable but not sticky
    // Belongs to the user, so only its place outside the tree can be the reason for refusing it.
    const std::string outside = tree.makeDirectory("home/ann/scratch");
    own(outside, userUID);
    tree.makeSymlink("tmp/link", temporary);
    own(tree.writeFile("tmp/file"), userUID);
    const std::string exact = tree.makeDirectory("tmp/three");
    own(exact, userUID);
    for (const char* name : {"one", "two", "three"})
        own(tree.writeFile(std::string("tmp/three/") + name), userUID);
    const std::string empty = tree.makeDirectory("tmp/empty");
    own(empty, userUID);

    // The tree is tmp/user; its parent contains it, so both are part of it.
    own(tree.root(), userUID);
    // With "tmp" as the tree, all the folders made below it are in reach and home/ann/scratch is
    // not. The narrow one has only tmp/user as its tree and serves to test a parent and a sibling.
    const Environment environment = userEnvironment({RawPath(tree.path("tmp"))});
    const Environment narrow = userEnvironment({RawPath(temporary)});
    struct Case {
        std::string path;
        std::int64_t limit;
        bool readable;
        bool incomplete;
        std::optional<std::string> note;
    };
    const std::string notPresent = "Not present.";
    const std::string outsideNote = "Outside the per-user temporary tree; not inspected.";
    // A link or a plain file in a root's place counts as not present, even when the link leads to
    // a good folder. "three" holds three files: a limit of 3 is used up and counts as incomplete
    // though nothing is left, a limit of 4 is not reached, and a limit of 0 still gives a readable
    // root, with no entries.
    const std::vector<Case> cases{
        {tree.path("tmp/missing"), 200, false, false, notPresent},
        {tree.path("tmp/link"), 200, false, false, notPresent},
        {tree.path("tmp/file"), 200, false, false, notPresent},
        {rootOwned, 200, false, false, "Owned by uid 0, not the current user (1234); not inspected."},
        {open, 200, false, false, "Owned by uid 0, not the current user (1234); not inspected."},
        {outside, 200, false, false, outsideNote},
        {tree.path("tmp"), 200, true, false, std::nullopt},
        {temporary, 200, true, false, std::nullopt},
        {exact, 3, true, true, std::nullopt},
        {exact, 4, true, false, std::nullopt},
        {exact, 0, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const Report report =
            inspect({{RawPath(c.path), "src"}}, Date::now(), c.limit, {}, noFigure, environment);
        ASSERT_EQ(report.roots.size(), 1u);
        const Root& root = report.roots[0];
        EXPECT_EQ(root.isReadable, c.readable) << c.path;
        EXPECT_EQ(root.isIncomplete, c.incomplete) << c.path << " limit " << c.limit;
        EXPECT_EQ(root.note, c.note) << c.path;
        EXPECT_EQ(root.path, RawPath(c.path));
        EXPECT_LE(static_cast<std::int64_t>(root.entries.size()), c.limit);
        // A root that was refused must not show any names, whatever the reason in its note.
        if (!c.readable) {
            EXPECT_TRUE(root.entries.empty()) << c.path;
        }
    }

    // The parent of the temporary folder contains it, so it is part of the tree; its
    // sibling is not.
    const Report parent = inspect({{RawPath(tree.path("tmp")), "a"}, {RawPath(exact), "b"}}, Date::now(), 200,
                                  {}, noFigure, narrow);
    EXPECT_TRUE(parent.roots[0].isReadable);
    // The same folder was read under the wider tree above. Its owner and content have not changed,
    // so the note comes from its place alone.
    EXPECT_EQ(parent.roots[1].note, outsideNote);

    // No readable root (also no root at all): the third note.
    const std::string nothingRead = "No current-user temporary directory could be read.";
    // The first round has no roots at all, the second has two that are refused for different
    // reasons, place and owner. Both must end in the same extra note.
    for (const std::vector<RootLocation>& roots :
         {std::vector<RootLocation>{},
          std::vector<RootLocation>{{RawPath(outside), "a"}, {RawPath(rootOwned), "b"}}}) {
        const Report report = inspect(roots, Date::now(), 200, {}, noFigure, environment);
        ASSERT_EQ(report.notes.size(), 3u);
        EXPECT_EQ(report.notes[2], nothingRead);
        EXPECT_FALSE(report.hasAnyEntries());
    }
    // One readable, empty root: no third note, and no entries.
    const Report emptyReport = inspect({{RawPath(outside), "a"}, {RawPath(empty), "b"}}, Date::now(), 200, {},
                                       noFigure, environment);
    // One readable root is enough to hold back the third note, even when it is empty and another
    // root was refused.
    EXPECT_EQ(emptyReport.notes.size(), 2u);
    EXPECT_FALSE(emptyReport.hasAnyEntries());
    EXPECT_EQ(emptyReport.roots[0].note, outsideNote);
    EXPECT_TRUE(emptyReport.roots[1].isReadable);
}

// A folder every account shares: the user's and the superuser's entries only.
TEST(TemporaryStorageInspector, SharedStickyFolder) {
    REQUIRE_ROOT();
    test::TempTree tree;
    // Owned by root, yet it is read: the sticky bit marks it as shared. The folder "open" in
    // RootRules has mode 0777 without that bit and is refused for its owner.
    const std::string shared = tree.makeDirectory("shared", 01777);
    own(tree.writeFile("shared/mine"), userUID);
    own(tree.makeDirectory("shared/theirs"), otherUID);
    own(tree.writeFile("shared/their-file"), otherUID);
    tree.writeFile("shared/rootfile");
    // The user owns this folder, but the "tmux-" prefix makes it the system's all the same.
    own(tree.makeDirectory("shared/tmux-1234"), userUID);

    const Report report = inspect({{RawPath(shared), "/tmp"}}, Date::now(), 200, {}, noFigure,
                                  userEnvironment({RawPath(shared)}));
    const Root& root = report.roots[0];
    EXPECT_TRUE(root.isReadable);
    const std::vector<std::string> listed = names(root.entries);
    // Compared as sets, since the order of the entries is not the point here.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              (std::set<std::string>{"mine", "rootfile", "tmux-1234"}));
    EXPECT_EQ(named(root, "rootfile")->disposition, TemporaryDisposition::systemManaged);
    EXPECT_EQ(named(root, "tmux-1234")->disposition, TemporaryDisposition::systemManaged);
    // Written a moment ago and so within the last day, which makes it in use.
    EXPECT_EQ(named(root, "mine")->disposition, TemporaryDisposition::inUse);
    // Looks for a run of letters shared by both foreign names, "theirs" and "their-file", so it
    // covers names, notes and explanations in one go. No sentence in the report may contain
    // "their", or this check fails without any entry having been listed.
    EXPECT_EQ(encodeJson(report).find("their"), std::string::npos);
}

TEST(TemporaryStorageInspector, FolderThatCannotBeListed) {
    REQUIRE_ROOT();
    test::TempTree tree;
    // Mode 0 shuts out the owner as well, while owner and place are both right, so the inspection
    // gets as far as trying to list the folder.
    const std::string closed = tree.makeDirectory("closed", 0);
    own(closed, userUID);
    const Environment environment = userEnvironment({RawPath(tree.root())});
    // Root may read a folder whatever its mode, so the inspection has to run without that
    // privilege. Everything it found is packed into one string to be compared outside; no result
    // means the privilege could not be dropped, and the test is skipped.
    std::optional<std::string> outcome = test::runUnprivileged([&] {
        const Root root =
            inspect({{RawPath(closed), "x"}}, Date::now(), 200, {}, noFigure, environment).roots[0];
        return root.note.value_or("<none>") + (root.isReadable ? " readable" : "") +
               (root.isIncomplete ? " incomplete" : "");
    });
    if (!outcome)
        GTEST_SKIP() << "could not give up the permission overrides";
    // Unlike a root refused for its owner or place, one that fails on listing is also marked
    // incomplete.
    EXPECT_EQ(*outcome, "Could not be listed (permission). incomplete");
}

// Run as root on the machine's own /tmp: what it lists is what find sees of root's
// files and folders there. Other tests add and remove entries meanwhile, so a name must
// be in both of two find runs around the inspection to be required, and in one of them
// to be allowed; a few tries ride out the churn.
TEST(TemporaryStorageInspector, MachineTmpAsRootMatchesFind) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the check is of root's view";
    // The conditions repeat what an inspection lists: direct children of /tmp, no hidden names,
    // only plain files and folders, and only root's. A change to the listing rules has to be made
    // here as well.
    const auto find = [] {
        std::optional<test::ProgramRun> run = test::runProgram({"/usr/bin/find",
                                                                "/tmp",
                                                                "-mindepth",
                                                                "1",
                                                                "-maxdepth",
                                                                "1",
                                                                "!",
                                                                "-name",
                                                                ".*",
                                                                "(",
                                                                "-type",
                                                                "f",
                                                                "-o",
                                                                "-type",
                                                                "d",
                                                                ")",
                                                                "-uid",
                                                                "0",
                                                                "-printf",
                                                                "%f\\n"});
        std::set<std::string> out;
        // A run that failed gives an empty set, which requires nothing of the inspection but makes
        // each listed name an extra unless the other run saw it.
        if (!run)
            return out;
        std::size_t start = 0;
        // Each name ends with a line break, so the text is cut there. Names that are not valid
        // UTF-8 are dropped, so the inspection is not required to list them.
        for (std::size_t end; (end = run->output.find('\n', start)) != std::string::npos; start = end + 1)
            if (DisplayName::isValidUTF8(run->output.substr(start, end - start)))
                out.insert(run->output.substr(start, end - start));
        return out;
    };
    Environment environment = Environment::current();
    environment.tree = {RawPath("/tmp")};
    bool matched = false;
    std::string mismatch;
    // Ends at the first try that matches, after five at most. The checks on each entry inside the
    // loop are not forgiven by a later try; only the comparison of names is.
    for (int attempt = 0; attempt < 5 && !matched; ++attempt) {
        const std::set<std::string> before = find();
        // The limit of a million keeps a well-filled /tmp from being cut short, which would look
        // like missing names.
        const Report report =
            inspect({{RawPath("/tmp"), "/tmp"}}, Date::now(), 1'000'000, {}, noFigure, environment);
        const std::set<std::string> after = find();
        ASSERT_TRUE(report.roots[0].isReadable) << report.roots[0].note.value_or("");
        std::set<std::string> listed;
        for (const Entry& entry : report.roots[0].entries) {
            listed.insert(entry.name);
            EXPECT_EQ(entry.ownerUID, 0u) << entry.name;
            // Root's own entries, told apart by use and age; only a service's is the system's.
            EXPECT_TRUE(entry.isOwnedByCurrentUser) << entry.name;
            // Holds in both directions: a service name must be system-managed, and nothing else
            // may be, because root is the current user here.
            EXPECT_EQ(entry.disposition == TemporaryDisposition::systemManaged,
                      isServiceName(entry.name, Layout::linux))
                << entry.name;
        }
        // Starts from a match and lets the loops below disprove it. The text is cleared as well,
        // so a failure reports the last try only.
        matched = true;
        mismatch.clear();
        // A file created between the two runs of find is in the second set alone: it may be listed
        // but need not be. One that is in both sets and not in the report is missing; one that is
        // in the report and in neither set is extra.
        for (const std::string& name : before)
            if (after.contains(name) && !listed.contains(name))
                matched = false, mismatch += " missing " + name;
        for (const std::string& name : listed)
            if (!before.contains(name) && !after.contains(name))
                matched = false, mismatch += " extra " + name;
    }
    EXPECT_TRUE(matched) << mismatch;
}

TEST(TemporaryStorageInspector, ReportJsonRoundTrip) {
    // The last two bytes of the name are one accented letter in UTF-8, so the round trip also
    // covers text beyond ASCII. Each field has a value here, which the count of members below
    // relies on.
    const Entry sized{.path = RawPath("/tmp/u/caf\xC3\xA9"),
                      .name = "caf\xC3\xA9",
                      .allocatedBytes = 8192,
                      .isDirectory = false,
                      .modifiedAt = Date::fromSecondsSince1970(1'700'000'000),
                      .ageDays = 40.5,
                      .ownerUID = userUID,
                      .isOwnedByCurrentUser = true,
                      .isSystemService = false,
                      .isActive = false,
                      .disposition = TemporaryDisposition::candidate,
                      .explanation =
                          "Report only: verified temporary cleanup rules do not cover this path yet."};
    // Differs from the first entry mainly in having no size, so the two show the optional field
    // once present and once absent.
    Entry unsized = sized;
    unsized.path = RawPath("/tmp/u/folder");
    unsized.name = "folder";
    unsized.allocatedBytes = std::nullopt;
    unsized.isDirectory = true;
    unsized.disposition = TemporaryDisposition::inUse;
    const Report report{
        .roots = {{.path = RawPath("/tmp/u"),
                   .source = "TMPDIR",
                   .entries = {sized, unsized},
                   .isReadable = true,
                   .isIncomplete = false,
                   .note = std::nullopt},
                  {.path = RawPath("/var/tmp"),
                   .source = "/var/tmp",
                   .entries = {},
                   .isReadable = false,
                   .isIncomplete = false,
                   .note = "Not present."}},
        .observedAt = Date::fromSecondsSince1970(1'703'500'000),
        .notes = {"a", "b"},
    };
    const Json j = json::write(report);
    EXPECT_EQ(j.size(), 3u);
    EXPECT_TRUE(j.contains("roots") && j.contains("observedAt") && j.contains("notes"));
    EXPECT_TRUE(j["roots"][0]["entries"][0].contains("allocatedBytes"));
    // An empty optional is left out altogether instead of being written as null; the same goes for
    // the note of the first root.
    EXPECT_FALSE(j["roots"][0]["entries"][1].contains("allocatedBytes"));
    EXPECT_FALSE(j["roots"][0].contains("note"));
    EXPECT_EQ(j["roots"][1]["note"], "Not present.");
    EXPECT_EQ(j["roots"][0]["entries"][1]["disposition"], "inUse");
    // A path is written as its byte values, here "/tmp/u" with 47 for the slash and 116, 109, 112
    // for "tmp". Paths need not be valid UTF-8, and numbers carry any byte, while name is written
    // as text.
    EXPECT_EQ(j["roots"][0]["path"], Json::array({47, 116, 109, 112, 47, 117}));
    // Twelve is the number of fields set in the first entry; a new field in Entry changes this
    // count and the stored form with it.
    EXPECT_EQ(j["roots"][0]["entries"][0].size(), 12u);

    auto decoded = decodeJson<Report>(encodeJson(report));
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, report);
    // Equal reports must have equal hashes, so a field that did not survive decoding would be
    // likely to show here too.
    EXPECT_EQ(std::hash<Report>{}(*decoded), std::hash<Report>{}(report));
    // Gathers the entries over all the roots in order; the second root has none to add.
    EXPECT_EQ(decoded->entries(), (std::vector<Entry>{sized, unsized}));
    EXPECT_TRUE(decoded->hasAnyEntries());

    // Works on a copy, so the disposition is the only thing wrong with it. One unknown word is
    // enough to reject the whole report, in line with enumFromRaw giving no value for it.
    Json wrong = j;
    wrong["roots"][0]["entries"][0]["disposition"] = "deletable";
    EXPECT_FALSE(decodeJsonValue<Report>(wrong));
}

} // namespace
} // namespace brevanto
