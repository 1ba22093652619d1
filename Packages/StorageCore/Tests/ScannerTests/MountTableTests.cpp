/*
 * Checks the path from mountinfo text through parseMountInfo to MountTable, which answers which
 * mount holds a path, which paths are mount points and which mounts are still visible. Fixed text
 * covers parsing and lookups, while generated tables compare visibility with the slow
 * referenceVisibility of the fixture. The last test reads the mounts of the running system and
 * compares them with the output of findmnt and with lstat, using small helpers that find and run a
 * program.
 */
#include "MountTableFixture.h"
#include "Scanner/MountTable.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

// Passed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace brevanto {

namespace {

// Sets no mount or parent identifier, so a table of such entries has only their paths and their
// order to go by.
MountEntry entryAt(const char* path, uint64_t device) {
    MountEntry e;
    e.mountPath = RawPath(path);
    e.deviceID = device;
    return e;
}

// Mounts as a process sees them: a root, a path with a space, a read-only mount with
// another stacked over it, a bind mount of a subfolder, a network mount, a pseudo file
// system, a mount hidden because another was mounted later on a folder above it, and a
// line that is not mountinfo at all.
constexpr std::string_view fixture =
    "20 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "21 20 0:5 / /proc rw,nosuid,nodev - proc proc rw\n"
    "22 20 8:2 / /mnt/My\\040Disk rw,relatime shared:5 master:2 - ext4 /dev/sdb1 rw\n"
    "23 20 8:3 / /srv ro,relatime - xfs /dev/sdc1 rw\n"
    "24 23 8:4 / /srv rw,relatime - ext4 /dev/sdd1 rw\n"
    "25 20 8:2 /photos/2024 /home/anna/photos rw - ext4 /dev/sdb1 rw\n"
    "26 20 0:40 / /mnt/nfs rw - nfs4 server:/export rw\n"
    "27 20 0:41 / /data/a rw - tmpfs tmpfs rw\n"
    "28 20 0:42 / /data rw - tmpfs tmpfs rw\n"
    "29 20 8:5 / /tab\\011and\\134slash rw - ext4 /dev/sd\\303\\050 rw\n"
    "garbage without fields\n"
    "30 20 8:6 / relative rw - ext4 /dev/sde rw\n";

// When no mount is found, this records a failure and returns a blank static entry, so callers can
// go on comparing fields without following a null pointer. Otherwise the reference points to the
// table's own entry, so the table must outlive it.
const MountEntry& containing(const MountTable& table, const char* path) {
    const MountEntry* entry = table.mount(RawPath(path));
    EXPECT_NE(entry, nullptr) << path;
    static const MountEntry none;
    return entry ? *entry : none;
}

} // namespace

TEST(MountInfo, DecodesEscapesDevicesAndOptions) {
    std::vector<MountEntry> entries = parseMountInfo(fixture);
    // Twelve lines give ten entries: the garbage line and the mount with a relative path are
    // dropped. Here the index of an entry is its mount ID minus 20.
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[2].mountPath.bytes(), "/mnt/My Disk");
    EXPECT_EQ(entries[2].deviceID, makedev(8, 2));
    EXPECT_EQ(entries[2].deviceNode, "/dev/sdb1");
    EXPECT_EQ(entries[2].filesystemType, "ext4");
    EXPECT_EQ(entries[2].mountID, 22u);
    EXPECT_EQ(entries[2].parentID, 20u);
    EXPECT_EQ(entries[9].mountPath.bytes(), "/tab\tand\\slash");
    // The escapes \303\050 are the bytes C3 28. C3 opens a two-byte sequence that 28 cannot
    // complete, so C3 alone becomes U+FFFD (EF BF BD) and 28 stays as "(".
    EXPECT_EQ(entries[9].deviceNode, "/dev/sd\xEF\xBF\xBD(") << "invalid UTF-8 is repaired for display";
    EXPECT_EQ(entries[5].mountRoot.bytes(), "/photos/2024");
    // The text carries no block size, so parsing leaves it unset.
    EXPECT_FALSE(entries[0].blockSize.has_value());

    EXPECT_TRUE(entries[0].isRootFilesystem());
    EXPECT_FALSE(entries[2].isRootFilesystem());
    // Here ro stands in the mount's own options while the super options say rw; either one is
    // enough to make the mount read-only.
    EXPECT_TRUE(entries[3].isReadOnly());
    EXPECT_FALSE(entries[4].isReadOnly());
    EXPECT_TRUE(entries[0].isLocal());
    EXPECT_FALSE(entries[6].isLocal());
    EXPECT_FALSE(entries[1].isBrowsable());
    EXPECT_TRUE(entries[2].isBrowsable());
    EXPECT_TRUE(entries[7].isBrowsable()) << "tmpfs outside /run, /dev and /sys is a volume";
}

TEST(MountInfo, EmptyFieldsKeepTheOthersInPlace) {
    // A mount made with the empty text as its source shows two spaces in a row.
    std::vector<MountEntry> entries = parseMountInfo("31 20 0:50 / /mnt/scratch rw - tmpfs  ro,size=10k\n"
                                                     "32 20 0:51 / /mnt/plain rw - tmpfs none rw\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mountPath.bytes(), "/mnt/scratch");
    EXPECT_EQ(entries[0].filesystemType, "tmpfs");
    // If the empty field were skipped, "ro,size=10k" would move up and be taken for the source.
    EXPECT_EQ(entries[0].deviceNode, "");
    EXPECT_TRUE(entries[0].isReadOnly()) << "the super options are still read as such";
    EXPECT_EQ(entries[1].deviceNode, "none");
    EXPECT_FALSE(entries[1].isReadOnly());
}

TEST(MountInfo, TableAnswersForSpacesOverMountsAndBindMounts) {
    MountTable table(parseMountInfo(fixture), FirmlinkMap::empty());
    // /mnt/My Diskette begins with the same bytes as /mnt/My Disk but is a different folder, so a
    // mount must match by whole path components; this path falls to the root mount.
    struct Case {
        const char* path;
        uint64_t device;
        const char* mountPath;
    } cases[] = {
        {"/mnt/My Disk", makedev(8, 2), "/mnt/My Disk"},
        {"/mnt/My Disk/film.mkv", makedev(8, 2), "/mnt/My Disk"},
        {"/mnt/My Diskette", makedev(8, 1), "/"},
        {"/srv/www", makedev(8, 4), "/srv"}, // the mount on top answers
        {"/home/anna/photos/a.jpg", makedev(8, 2), "/home/anna/photos"},
        {"/home/anna/notes", makedev(8, 1), "/"},
        {"/data/a/x", makedev(0, 42), "/data"}, // /data/a lies under the later /data
        {"/proc/self", makedev(0, 5), "/proc"},
        {"/", makedev(8, 1), "/"},
    };
    for (const Case& c : cases) {
        const MountEntry& entry = containing(table, c.path);
        EXPECT_EQ(entry.deviceID, c.device) << c.path;
        EXPECT_EQ(entry.mountPath.bytes(), c.mountPath) << c.path;
    }
    EXPECT_EQ(containing(table, "/home/anna/photos").mountRoot.bytes(), "/photos/2024");

    // The path must match exactly: /srv is a mount point but /srv/ is not. The root is not counted
    // as one, although the table has an entry for it.
    for (const char* path : {"/mnt/My Disk", "/srv", "/home/anna/photos", "/data", "/mnt/nfs"})
        EXPECT_TRUE(table.isMountPoint(RawPath(path))) << path;
    // /data/a is a plain folder of the tmpfs on /data now: the mount below is out of reach.
    for (const char* path : {"/", "/mnt", "/srv/", "/home/anna", "/data/a"})
        EXPECT_FALSE(table.isMountPoint(RawPath(path))) << path;

    // isVisible takes an index into the entries, not a mount ID. Index 3 is mount 23, covered
    // because mount 24 names it as parent on the same folder. Index 7 is mount 27, shadowed by
    // mount 28, which has the same parent and sits on a folder above.
    EXPECT_FALSE(table.isVisible(3)) << "the first /srv is covered by the second";
    EXPECT_TRUE(table.isVisible(4));
    EXPECT_FALSE(table.isVisible(7)) << "/data/a is shadowed by /data";
}

TEST(MountTable, AContainerHostsMountsAreVisibleExactlyAsTheRulesSay) {
    for (std::uint64_t seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        std::vector<MountEntry> entries = test::containerHostMounts(1200, seed);
        // Two mounts that name each other as parent, as no sound kernel list does.
        MountEntry loop = entries.back();
        // These identifiers lie far above the generated ones, which count up from 21, so the pair
        // is tied only to itself. Following parents from either mount goes round for ever unless
        // it is bounded; the reference stops once its depth passes the number of entries and calls
        // both unreachable.
        loop.mountPath = RawPath("/loop");
        loop.mountID = 900001;
        loop.parentID = 900002;
        entries.push_back(loop);
        loop.mountPath = RawPath("/loop/inner");
        loop.mountID = 900002;
        loop.parentID = 900001;
        entries.push_back(loop);

        std::vector<bool> expected = test::referenceVisibility(entries);
        EXPECT_EQ(MountTable::visibility(entries), expected);
        // A second shape of table: 400, 800 and 1200 mounts, nearly all with the same parent,
        // where a repeated folder hides its earlier mount.
        std::vector<MountEntry> volumes = test::volumeHostMounts(400 * seed);
        EXPECT_EQ(MountTable::visibility(volumes), test::referenceVisibility(volumes));
        // Guards the comparison above: on a table with few hidden mounts, an answer of "all
        // visible" could come close to passing unnoticed.
        std::size_t hidden = std::count(expected.begin(), expected.end(), false);
        EXPECT_GT(hidden, 100u) << "the table hides mounts in every way it can";

        // Only the paths of visible mounts are mount points.
        MountTable table(entries, FirmlinkMap::empty());
        // Collected by path, not by entry, because one folder can hold both a covered mount and
        // the visible one on top. Such a path is a mount point even when asked for through the
        // hidden entry.
        std::unordered_set<std::string> visiblePaths;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (expected[i])
                visiblePaths.insert(entries[i].mountPath.bytes());
        for (const MountEntry& entry : entries)
            EXPECT_EQ(table.isMountPoint(entry.mountPath),
                      entry.mountPath.bytes() != "/" && visiblePaths.contains(entry.mountPath.bytes()))
                << entry.mountPath.displayString();
    }
}

TEST(MountTable, DeepestMountHoldsThePathAndNoAliasIsConsulted) {
    FirmlinkMap firmlinks(
        std::vector<FirmlinkMap::Link>{{RawPath("/Users"), RawPath("/System/Volumes/Data/Users")}});
    MountTable table({entryAt("/", 1), entryAt("/System/Volumes/Data", 2), entryAt("/Volumes/Backup", 3),
                      entryAt("/System/Volumes/Data/Users/shared", 4)},
                     firmlinks);
    // Lookup goes by the path as written. /Users/a stays with the root mount, device 1, although
    // the firmlink leads to /System/Volumes/Data/Users, which is on device 2.
    EXPECT_EQ(containing(table, "/System/Volumes/Data/Users/a").deviceID, 2u);
    EXPECT_EQ(containing(table, "/Users/a").deviceID, 1u);
    EXPECT_EQ(containing(table, "/Volumes/Backup").deviceID, 3u);
    EXPECT_EQ(table.mount(RawPath("relative/path")), nullptr);

    // Unlike lookup, the set of mount paths does use firmlinks: the mount on
    // /System/Volumes/Data/Users/shared is also listed as /Users/shared, and isMountPoint accepts
    // that spelling.
    EXPECT_TRUE(table.mountPaths().contains(RawPath("/System/Volumes/Data/Users/shared")));
    EXPECT_TRUE(table.mountPaths().contains(RawPath("/Users/shared")));
    EXPECT_TRUE(table.isMountPoint(RawPath("/Users/shared")));
    EXPECT_TRUE(table.mountPaths().contains(RawPath("/")));
    EXPECT_FALSE(table.isMountPoint(RawPath("/")));
}

TEST(MountTable, OfTwoMountsOnOnePathTheLaterAnswers) {
    // Entries without mount identifiers: the kernel lists the mount on top last.
    MountTable table({entryAt("/", 1), entryAt("/mnt/x", 2), entryAt("/mnt/x", 3)}, FirmlinkMap::empty());
    EXPECT_EQ(containing(table, "/mnt/x/file").deviceID, 3u);
    EXPECT_EQ(containing(table, "/mnt/x").deviceID, 3u);
}

TEST(MountTable, EmptyTableAnswersNothing) {
    MountTable table({}, FirmlinkMap::empty());
    // No root mount is made up for an empty table, so callers must expect null even for /.
    EXPECT_EQ(table.mount(RawPath("/")), nullptr);
    EXPECT_FALSE(table.isMountPoint(RawPath("/mnt")));
}

TEST(MountTable, EqualTablesHashAlike) {
    MountTable a(parseMountInfo(fixture), FirmlinkMap::empty()),
        b(parseMountInfo(fixture), FirmlinkMap::empty());
    // The two tables are parsed separately, so equality and hash have to come from their contents.
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<MountTable>{}(a), std::hash<MountTable>{}(b));
}

namespace {

std::optional<std::string> findExecutable(const char* name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin:/usr/sbin:/sbin";
    size_t start = 0;
    while (start <= dirs.size()) {
        // The last folder has no colon after it: find returns npos, which min cuts down to the
        // length. start then becomes the length plus one, which ends the loop.
        size_t end = std::min(dirs.find(':', start), dirs.size());
        std::string candidate = std::string(dirs.substr(start, end - start)) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Returns what the program writes to standard output, or nothing if the pipe, the start or the
// wait fails, or if it exits with anything but 0. args is taken by value because argv needs
// writable pointers into its strings, which must stay unchanged until the spawn.
std::optional<std::string> runAndRead(const std::string& program, std::vector<std::string> args) {
    int pipeFds[2];
    // With close-on-exec the child does not inherit the two pipe ends themselves; the copy that
    // dup2 makes on standard output does not carry the flag and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The write end must also be closed here before reading. While this process still held it,
    // read would never report the end of the output, even after the child had exited.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        // The output is drained before waitpid: a child that fills the pipe blocks until someone
        // reads, so waiting first could hang both.
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    // rc is tested first, so waitpid runs only when there is a child to wait for.
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

// findmnt's raw output writes unsafe bytes as \xHH.
std::string decodeHexEscapes(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound makes sure both digits exist. For \x20 they are at i + 2 and i + 3 and give
        // 32, a space; adding 3, and then the loop's own step, passes all four characters.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && std::isxdigit(text[i + 2]) &&
            std::isxdigit(text[i + 3])) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

TEST(MountTable, CurrentMatchesFindmntAndStat) {
    std::optional<std::string> findmnt = findExecutable("findmnt");
    if (!findmnt)
        GTEST_SKIP() << "findmnt is not installed";
    // Raw output without a heading, with only the mount path on each line.
    std::optional<std::string> output = runAndRead(*findmnt, {"-rn", "-o", "TARGET"});
    ASSERT_TRUE(output.has_value());

    std::vector<std::string> expected;
    size_t start = 0;
    while (start < output->size()) {
        size_t end = std::min(output->find('\n', start), output->size());
        if (end > start)
            expected.push_back(decodeHexEscapes(std::string_view(*output).substr(start, end - start)));
        start = end + 1;
    }

    MountTable table = MountTable::current(FirmlinkMap::empty());
    std::vector<std::string> actual;
    for (const MountEntry& entry : table.entries())
        actual.push_back(entry.mountPath.bytes());
    // Order does not matter here, but repeats do: a folder mounted twice must appear twice in both
    // lists.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);

    for (size_t i = 0; i < table.entries().size(); ++i) {
        const MountEntry& entry = table.entries()[i];
        struct stat st {};
        if (::lstat(entry.mountPath.bytes().c_str(), &st) != 0)
            continue; // not reachable from here (a mount below an over-mount)
        const MountEntry* answer = table.mount(entry.mountPath);
        ASSERT_NE(answer, nullptr) << entry.mountPath.bytes();
        // lstat sees the mount on top, and so must the lookup, even when this entry is itself
        // hidden. The entry's own device is compared only if it is visible, since a covered one
        // may differ.
        EXPECT_EQ(answer->deviceID, static_cast<uint64_t>(st.st_dev)) << entry.mountPath.bytes();
        if (table.isVisible(i)) {
            EXPECT_EQ(entry.deviceID, static_cast<uint64_t>(st.st_dev)) << entry.mountPath.bytes();
            // A block size is required only of visible local mounts that are neither autofs nor
            // FUSE; for the others, either outcome passes.
            bool asked = entry.isLocal() && entry.filesystemType != "autofs" &&
                         !entry.filesystemType.starts_with("fuse");
            if (asked) {
                EXPECT_TRUE(entry.blockSize.has_value()) << entry.mountPath.bytes();
            }
        }
    }
    const MountEntry* root = table.mount(RawPath("/"));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isRootFilesystem());
}

} // namespace brevanto
