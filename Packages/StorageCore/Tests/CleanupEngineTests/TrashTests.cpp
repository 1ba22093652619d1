/*
 * Tests how an item is moved to a Trash: choosing a name, reserving it with an information file,
 * locating the right Trash folder and opening it. The order is the point of the design: the
 * information file is created first, then the item is renamed without overwriting, and a failed
 * rename withdraws the reservation. Reservation tests run with and without support for unnamed
 * files, using fake file operations that log calls and inject errors. Locator tests work on
 * temporary trees, and on private mounts in a child process where the system allows them. One test
 * lets installed desktop tools list and restore what was trashed.
 */
#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/PrivateFiles.h"
#include "CleanupEngine/TrashInfo.h"
#include "CleanupEngine/TrashLocating.h"
#include "CleanupEngine/TrashNames.h"
#include "FakeFileOperations.h"
#include "ProcessHelpers.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/TimeZoneScope.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;

namespace {

// 2023-11-14 22:13:20 UTC.
const Date deletedAt = Date::fromSecondsSince1970(1'700'000'000.75);

// Gives an empty string for a file that cannot be opened, so a check that a file is missing has to
// use exists instead.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads the mode of a link itself, not of its target, and keeps the sticky and set-id bits. A
// missing path gives 0, which matches none of the modes expected here.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Does not follow links, so a dangling link exists. The tests need that to tell a link left in
// place from one that was removed.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The form is "Brevanto " (9 bytes), a UUID of 36 characters, then the extension: 49 bytes with
// ".txt". The exact length check comes first, so the middle 36 bytes are the whole id. Comparing
// the parsed text with the input accepts just the spelling that Uuid itself writes.
bool isUuidForm(std::string_view name, std::string_view ext) {
    if (!name.starts_with("Brevanto ") || !name.ends_with(ext) || name.size() != 9 + 36 + ext.size())
        return false;
    std::string_view id = name.substr(9, 36);
    return Uuid::parse(id) && Uuid::parse(id)->text() == id;
}

// Given fake operations, the handle routes the later calls made through it to them, which is how
// the reservation tests get their log and their injected errors.
DirectoryHandle opened(const RawPath& path, FileOperations& operations = FileOperations::real()) {
    auto handle = DirectoryHandle::open(path, operations);
    EXPECT_TRUE(handle) << path.displayString();
    return std::move(*handle);
}

/// Moves an item into a Trash the way the cleanup does: a free name, reserved by its
/// information file, then the exclusive rename; the name it got, or the error number.
std::expected<std::string, int> trashItem(const TrashFolder& trash, const RawPath& item, Date at) {
    // Keeps the parent folder open, so that looking up the item, renaming it and syncing the
    // folder all refer to the same folder even if its path changes meanwhile.
    auto parent = DirectoryHandle::open(*item.parent());
    auto state = parent ? parent->state(item.lastComponent()) : std::unexpected(FSError{ENOENT});
    // Empty when the item does not lie below the Trash's top folder. The text is made once, since
    // it names the original path and not the name chosen in the Trash.
    std::optional<std::string> text = trash.infoText(item, at);
    if (!parent || !state || !text)
        return std::unexpected(EINVAL);
    // Passes the device of the item, because a rename cannot cross file systems: a Trash on
    // another device must be refused before anything is reserved.
    auto opened = OpenedTrash::open(trash, state->identity.device, static_cast<std::uint32_t>(::getuid()));
    if (!opened)
        return std::unexpected(ENOTDIR);
    const DirectoryHandle* files = &opened->files;
    const DirectoryHandle* info = &opened->info;
    // Tries the plain name first, then the stamped and numbered ones. Each turn either takes the
    // name, moves on because it is occupied, or ends with an error.
    for (const std::string& name : TrashNames::candidates(item.lastComponent(), TrashNames::stamp(at))) {
        // A file can lie in the Trash without an information file. Checking here avoids creating a
        // reservation that would have to be withdrawn at once.
        if (files->state(name))
            continue;
        // Creating the information file is what claims the name. If another program created it
        // first, the answer is EEXIST and the next name is tried.
        auto reservation = TrashInfoReservation::reserve(*info, name, *text);
        if (!reservation && reservation.error().code == EEXIST)
            continue;
        if (!reservation)
            return std::unexpected(reservation.error().code);
        // The name can still be taken in the files folder after the check above. The rename then
        // fails instead of overwriting, and the reservation is withdrawn so that no information
        // file is left without its item.
        if (auto failed = exclusiveRename(*parent, item.lastComponent(), *files, name)) {
            reservation->withdraw();
            if (failed->code == EEXIST)
                continue;
            return std::unexpected(failed->code);
        }
        // Both folders changed: one gained the entry, the other lost it. The item has already
        // moved at this point, so EIO here does not mean that it is still at its old path.
        if (syncFolder(*files) || syncFolder(*parent))
            return std::unexpected(EIO);
        return name;
    }
    // Reached when every candidate was occupied, by a file, by an information file or by a lost
    // race.
    return std::unexpected(EEXIST);
}

} // namespace

// MARK: Names

TEST(TrashNames, ExtensionIsThePartFromTheLastDotWhenItQualifies) {
    // A leading dot does not start an extension, and an extension may have 16 bytes at most,
    // counting its dot. When the part after the last dot is too long, no earlier dot is tried:
    // "v1.2.verylongextensionpart" has no extension at all.
    struct Case {
        const char* name;
        const char* base;
        const char* ext;
    } cases[] = {
        {"report.pdf", "report", ".pdf"},
        {".profile", ".profile", ""},
        {"backup.tar.gz", "backup.tar", ".gz"},
        {"noext", "noext", ""},
        {"x.", "x", "."},
        {"a.0123456789abcdef", "a.0123456789abcdef", ""}, // 17 bytes with the dot
        {"a.0123456789abcde", "a", ".0123456789abcde"},   // 16
        {"v1.2.verylongextensionpart", "v1.2.verylongextensionpart", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrashNames::splitExtension(c.name), (std::pair<std::string, std::string>{c.base, c.ext}))
            << c.name;
}

TEST(TrashNames, CandidatesCarryTheTimeThenANumber) {
    test::TimeZoneScope zone("UTC");
    // The fraction .9 is cut off, not rounded, so the stamp stays at 20 seconds. It is local time:
    // the same moment reads 03.43.20 in a zone 5 hours 30 minutes ahead.
    EXPECT_EQ(TrashNames::stamp(Date::fromSecondsSince1970(1'700'000'000.9)), "22.13.20");
    {
        test::TimeZoneScope india("Asia/Kolkata");
        EXPECT_EQ(TrashNames::stamp(Date::fromSecondsSince1970(1'700'000'000)), "03.43.20");
    }
    auto names = TrashNames::candidates("report.pdf", "14.03.22");
    // The name itself, the stamped form, and the numbers 2 to 20: 1 + 1 + 19 = 21. There is no
    // candidate numbered 1.
    ASSERT_EQ(names.size(), 21u);
    EXPECT_EQ(names[0], "report.pdf");
    EXPECT_EQ(names[1], "report 14.03.22.pdf");
    EXPECT_EQ(names[2], "report 14.03.22 2.pdf");
    EXPECT_EQ(names[20], "report 14.03.22 20.pdf");
    // Without an extension the stamp goes to the end, so a hidden file keeps its leading dot and
    // stays hidden.
    EXPECT_EQ(TrashNames::candidates(".profile", "14.03.22")[1], ".profile 14.03.22");
}

TEST(TrashNames, NamesWithoutRoomForTheirInformationFileTakeTheUuidForm) {
    // A file name may have 255 bytes and ".trashinfo" takes 10, so 245 is the longest name that
    // can have an information file. The stamp adds 9 bytes, giving 254, which no longer fits; that
    // is why the second candidate already has the UUID form.
    const std::string at245(245, 'n');
    auto kept = TrashNames::candidates(at245, "01.02.03");
    EXPECT_EQ(kept[0], at245);
    EXPECT_TRUE(isUuidForm(kept[1], "")) << kept[1];

    // 246 to 255 bytes: even the name itself; each replacement is a UUID of its own.
    for (std::string name : {std::string(246, 'n'), std::string(250, 'n'), std::string(251, 'n') + ".tar"}) {
        // Even the first candidate is replaced for these names. The extension survives the change,
        // so the third name still ends in ".tar".
        auto names = TrashNames::candidates(name, "01.02.03");
        std::string ext = TrashNames::splitExtension(name).second;
        std::set<std::string> distinct(names.begin(), names.end());
        // A single UUID reused for all candidates would make the retries pointless, since each
        // would meet the same occupied name.
        EXPECT_EQ(distinct.size(), 21u);
        for (const auto& candidate : names)
            EXPECT_TRUE(isUuidForm(candidate, ext)) << candidate;
    }
    // A long base with a short extension keeps trying the stamped forms while they fit.
    std::string base(230, 'b');
    auto mixed = TrashNames::candidates(base + ".txt", "01.02.03");
    // 230 bytes of base, 9 of stamp and 4 of extension. Numbers with one digit add 2 and reach
    // 245, the limit; number 10 adds 3, reaches 246 and switches to the UUID form.
    EXPECT_EQ(mixed[1], base + " 01.02.03.txt"); // 243 bytes
    EXPECT_EQ(mixed[9], base + " 01.02.03 9.txt");
    EXPECT_TRUE(isUuidForm(mixed[10], ".txt")) << mixed[10]; // 246 bytes
}

// MARK: Information files

TEST(TrashInfo, PathsArePercentEncodedAndRelativeOnlyBelowATopFolder) {
    // Works on bytes, not characters: an accented letter becomes two escapes, and a byte that is
    // not valid UTF-8 is escaped like any other. Slashes stay, since they separate the parts of
    // the path.
    struct Case {
        const char* bytes;
        const char* encoded;
    } cases[] = {
        {"/home/u/a b.txt", "/home/u/a%20b.txt"},
        {"/x/100%#?&=+;,", "/x/100%25%23%3F%26%3D%2B%3B%2C"},
        {"/x/R\xc3\xa9sum\xc3\xa9", "/x/R%C3%A9sum%C3%A9"},
        {"/x/\xff\x01\n", "/x/%FF%01%0A"},
        {"/keep/A-z_0.9~", "/keep/A-z_0.9~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncoded(c.bytes), c.encoded) << c.bytes;

    // No top folder is set, so original paths are written in full, even for an item that lies on
    // another volume.
    TrashFolder home{RawPath("/h/.local/share/Trash/files"), RawPath("/h/.local/share/Trash/info"),
                     std::nullopt};
    // With a top folder set, paths are written relative to it: /mnt/usb/a b/c becomes a%20b/c.
    // That keeps them valid when the volume is mounted elsewhere.
    TrashFolder volume{RawPath("/mnt/usb/.Trash-1000/files"), RawPath("/mnt/usb/.Trash-1000/info"),
                       RawPath("/mnt/usb")};
    EXPECT_EQ(home.originalPath(RawPath("/mnt/usb/a b/c")), "/mnt/usb/a%20b/c");
    EXPECT_EQ(volume.originalPath(RawPath("/mnt/usb/a b/c")), "a%20b/c");
    // Shares the leading text "/mnt/usb" but is a sibling folder, so the comparison has to go by
    // whole components. The top folder itself has no relative path either.
    EXPECT_EQ(volume.originalPath(RawPath("/mnt/usbx/c")), std::nullopt);
    EXPECT_EQ(volume.originalPath(RawPath("/mnt/usb")), std::nullopt);
    EXPECT_EQ(home.originalPath(RawPath("relative")), std::nullopt);
}

TEST(TrashInfo, TextGivesThePathAndTheLocalDeletionTime) {
    // The moment is 22:13:20 UTC on 14 November. In this zone it falls on the next day at
    // 03:43:20, so a date written in UTC would fail; the fraction of .75 is dropped.
    test::TimeZoneScope zone("Asia/Kolkata");
    EXPECT_EQ(trashInfoText("a%20b", deletedAt),
              "[Trash Info]\nPath=a%20b\nDeletionDate=2023-11-15T03:43:20\n");
    TrashFolder volume{RawPath("/v/.Trash-0/files"), RawPath("/v/.Trash-0/info"), RawPath("/v")};
    EXPECT_EQ(volume.infoText(RawPath("/v/d/x"), deletedAt),
              "[Trash Info]\nPath=d/x\nDeletionDate=2023-11-15T03:43:20\n");
}

/// With unnamed files (the parameter), or on a file system without them.
class TrashReservationTest : public ::testing::TestWithParam<bool> {
protected:
    // When the parameter is false, unnamed files are refused from the start, so each test also
    // runs through the way that creates the named file first.
    void SetUp() override {
        tree.makeDirectory("info");
        if (!GetParam())
            operations.beforeCall = withoutUnnamedFiles(nullptr);
    }
    std::string file(const std::string& name) const { return tree.path("info/" + name + ".trashinfo"); }
    /// The calls of the log, the unnamed file's passing path written "<unnamed>".
    std::vector<std::string> calls() const {
        // An unnamed file is logged by a path that ends in a number and "(deleted)". The number
        // differs between runs, so the path is replaced while the call's name before the first
        // space is kept.
        std::vector<std::string> out;
        for (std::string entry : operations.log) {
            if (size_t at = entry.find("/#"); at != std::string::npos && entry.ends_with(" (deleted)"))
                entry = entry.substr(0, entry.find(' ') + 1) + "<unnamed>";
            out.push_back(entry);
        }
        return out;
    }
    /// Refuses unnamed files (as FAT does), then asks `next`.
    static std::function<std::optional<int>(std::string_view, const std::string&)>
    withoutUnnamedFiles(std::function<std::optional<int>(std::string_view, const std::string&)> next) {
        // The next hook is held by value because this function outlives the call that made it. It
        // may be empty, and then the call goes ahead normally.
        return [next](std::string_view call, const std::string& name) -> std::optional<int> {
            // An unnamed file is made by opening the folder itself, hence the name ".". Opening
            // files by their real names is not affected.
            if (call == "openFile" && name == ".")
                return EOPNOTSUPP;
            return next ? next(call, name) : std::nullopt;
        };
    }
    // Tests must set their hooks through this method. Assigning beforeCall directly would drop the
    // refusal of unnamed files, and the NamedFirst run would silently test the other way.
    void failCalls(std::function<std::optional<int>(std::string_view, const std::string&)> hook) {
        operations.beforeCall = GetParam() ? std::move(hook) : withoutUnnamedFiles(std::move(hook));
    }

    test::TempTree tree;
    test::FakeFileOperations operations;
};

// The parameter's value becomes part of the test name, so a failure shows which of the two ways
// was being tested.
INSTANTIATE_TEST_SUITE_P(UnnamedFiles, TrashReservationTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unnamed" : "NamedFirst"; });

TEST_P(TrashReservationTest, ReservesANameByCreatingAndSyncingItsInformationFile) {
    ::mode_t previous = ::umask(0);
    // The umask was cleared on the line before, so the 0600 found below must come from the
    // reservation itself and not from the caller's environment.
    DirectoryHandle info = opened(RawPath(tree.path("info")), operations);
    auto reservation = TrashInfoReservation::reserve(info, "a b", "[Trash Info]\nPath=x\n");
    ::umask(previous);
    ASSERT_TRUE(reservation) << reservation.error().text();
    EXPECT_EQ(reservation->fileName(), "a b.trashinfo");
    EXPECT_EQ(contents(file("a b")), "[Trash Info]\nPath=x\n");
    EXPECT_EQ(modeOf(file("a b")), 0600u);
    struct stat st {};
    ASSERT_EQ(::stat(file("a b").c_str(), &st), 0);
    // Device and inode of the file on disk. Withdrawal compares this identity to decide whether
    // the file is still the one that was created.
    EXPECT_EQ(reservation->identity(), (FileIdentity{st.st_dev, st.st_ino}));
    // Where it can, the text is written and synced before the name appears.
    if (GetParam())
        EXPECT_EQ(calls(), (std::vector<std::string>{"unnamed " + tree.path("info"), "write <unnamed>",
                                                     "fsync <unnamed>", "link a b.trashinfo",
                                                     "fsync " + tree.path("info")}));
    else
        EXPECT_EQ(calls(), (std::vector<std::string>{"create a b.trashinfo", "fsync " + tree.path("info"),
                                                     "write " + file("a b"), "fsync " + file("a b")}));

    // Taken: by another reservation, by any file of that name, or too long for the folder.
    EXPECT_EQ(TrashInfoReservation::reserve(info, "a b", "other").error(), FSError{EEXIST});
    // The link points to nothing. Reserving its name must fail with EEXIST and must not create the
    // target through the link.
    tree.makeSymlink("info/link.trashinfo", tree.path("elsewhere"));
    EXPECT_EQ(TrashInfoReservation::reserve(info, "link", "x").error(), FSError{EEXIST});
    EXPECT_FALSE(exists(tree.path("elsewhere")));
    // With its ending this name would have 256 bytes, one more than a file name may have; the next
    // line shows that 245 still fits.
    EXPECT_EQ(TrashInfoReservation::reserve(info, std::string(246, 'n'), "x").error(), FSError{ENAMETOOLONG});
    EXPECT_TRUE(TrashInfoReservation::reserve(info, std::string(245, 'n'), "x"));
    // A name must be a single component. With a slash it would place the information file in some
    // other folder.
    EXPECT_EQ(TrashInfoReservation::reserve(info, "a/b", "x").error(), FSError{EINVAL});
    // None of the failed attempts for "a b" touched the text of the first reservation.
    EXPECT_EQ(contents(file("a b")), "[Trash Info]\nPath=x\n");

    // Going away leaves it: only a withdrawal removes it.
    reservation = TrashInfoReservation::reserve(info, "kept", "x");
    ASSERT_TRUE(reservation);
    // The assignment replaces the reservation of "kept" with that of "other", so the check that
    // follows sees what happens to the file of a reservation that is dropped.
    reservation = TrashInfoReservation::reserve(info, "other", "x");
    EXPECT_TRUE(exists(file("kept")));
}

TEST_P(TrashReservationTest, WithdrawRemovesOnlyTheFileItCreated) {
    DirectoryHandle info = opened(RawPath(tree.path("info")), operations);
    auto reservation = TrashInfoReservation::reserve(info, "mine", "x");
    ASSERT_TRUE(reservation);
    // Clears the calls made while reserving, so the comparison below covers the withdrawal alone:
    // remove the file, then sync the folder.
    operations.log.clear();
    EXPECT_EQ(reservation->withdraw(), std::nullopt);
    EXPECT_FALSE(exists(file("mine")));
    EXPECT_EQ(operations.log,
              (std::vector<std::string>{"unlink mine.trashinfo", "fsync " + tree.path("info")}));
    EXPECT_EQ(reservation->withdraw(), FSError{ENOENT}) << "spent";

    // Another program put its own file under the name meanwhile: it stays.
    auto replaced = TrashInfoReservation::reserve(info, "shared", "ours");
    ASSERT_TRUE(replaced);
    tree.writeFile("theirs", "theirs");
    // The rename puts a different file, with its own inode, under the reserved name. The identity
    // no longer matches, so withdrawing reports ESTALE and deletes nothing.
    ASSERT_EQ(::rename(tree.path("theirs").c_str(), file("shared").c_str()), 0);
    EXPECT_EQ(replaced->withdraw(), FSError{ESTALE});
    EXPECT_EQ(contents(file("shared")), "theirs");

    // Gone already: nothing to remove.
    auto gone = TrashInfoReservation::reserve(info, "gone", "x");
    ASSERT_TRUE(gone);
    ASSERT_EQ(::unlink(file("gone").c_str()), 0);
    EXPECT_EQ(gone->withdraw(), FSError{ENOENT});
}

TEST_P(TrashReservationTest, AnEarlierRunsFileIsTakenUpOnlyWhenItsTextIsExactlyTheRecordedOne) {
    DirectoryHandle info = opened(RawPath(tree.path("info")), operations);
    const std::string text = "[Trash Info]\nPath=/h/a\nDeletionDate=2023-11-15T03:43:20\n";
    // The temporary reservation ends on this line and its file stays, which is the state an
    // earlier run leaves behind.
    ASSERT_TRUE(TrashInfoReservation::reserve(info, "ours", text));
    tree.writeFile("info/longer.trashinfo", text + "x");
    // One byte short, the final newline. Together with the longer file it shows that a matching
    // beginning is not enough.
    tree.writeFile("info/shorter.trashinfo", text.substr(0, text.size() - 1));
    tree.writeFile("info/other.trashinfo", "[Trash Info]\nPath=/h/b\nDeletionDate=2023-11-15T03:43:20\n");
    tree.writeFile("elsewhere", text);
    // The link's target holds exactly the recorded text, yet it is not taken up: the information
    // file has to be a regular file in the folder itself.
    tree.makeSymlink("info/link.trashinfo", tree.path("elsewhere"));
    tree.makeDirectory("info/folder.trashinfo");
    // Opening a FIFO for reading normally waits for a writer. The attempt has to return ESTALE
    // without blocking, otherwise this test would hang.
    ASSERT_EQ(::mkfifo(file("fifo").c_str(), 0600), 0);

    struct Case {
        const char* name;
        int error; // 0: taken up
    } cases[] = {{"longer", ESTALE}, {"shorter", ESTALE}, {"other", ESTALE},   {"link", ESTALE},
                 {"folder", ESTALE}, {"fifo", ESTALE},    {"missing", ENOENT}, {"ours", 0}};
    for (const auto& c : cases) {
        auto adopted = TrashInfoReservation::adopt(info, c.name, text);
        EXPECT_EQ(adopted ? 0 : adopted.error().code, c.error) << c.name;
    }
    // A refused file belongs to someone else as far as the caller can tell, so a failed attempt
    // must leave it where it is.
    for (const char* kept : {"longer", "shorter", "other", "link", "folder", "fifo"})
        EXPECT_TRUE(exists(file(kept))) << kept;

    // Taken up, it is removed like one's own, and only while it is still that file.
    auto ours = TrashInfoReservation::adopt(info, "ours", text);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->withdraw(), std::nullopt);
    EXPECT_FALSE(exists(file("ours")));
    ASSERT_TRUE(TrashInfoReservation::reserve(info, "swapped", text));
    auto swapped = TrashInfoReservation::adopt(info, "swapped", text);
    ASSERT_TRUE(swapped);
    // The replacement has the same text as the original. Withdrawal still refuses it, because
    // after a file is taken up its identity decides, not its contents.
    ASSERT_EQ(::rename(tree.path("elsewhere").c_str(), file("swapped").c_str()), 0);
    EXPECT_EQ(swapped->withdraw(), FSError{ESTALE});
    EXPECT_EQ(contents(file("swapped")), text);
}

TEST_P(TrashReservationTest, AFileThatCannotBeWrittenOrSyncedIsWithdrawn) {
    DirectoryHandle info = opened(RawPath(tree.path("info")), operations);
    // The fake answers a write with a negative error number, as if the disk were full. The
    // half-made reservation must then leave no file under the name.
    operations.writeAnswer = [](std::size_t) -> std::optional<std::int64_t> { return -ENOSPC; };
    EXPECT_EQ(TrashInfoReservation::reserve(info, "full", "x").error(), FSError{ENOSPC});
    EXPECT_FALSE(exists(file("full")));

    operations.writeAnswer = nullptr;
    failCalls([&](std::string_view call, const std::string& name) -> std::optional<int> {
        // Matches the file in both runs: by its full path when it was created under its name, or
        // by the "(deleted)" ending while it has none. Syncs of the folder still succeed.
        bool ownFile = name == file("unsynced") || name.ends_with(" (deleted)");
        return call == "fsync" && ownFile ? std::optional<int>(EIO) : std::nullopt;
    });
    EXPECT_EQ(TrashInfoReservation::reserve(info, "unsynced", "x").error(), FSError{EIO});
    EXPECT_FALSE(exists(file("unsynced")));

    // When the removal itself fails, the file stays; the reservation still fails. (An
    // unnamed file has its name only once it is synced: then the folder's sync fails.)
    const std::string failingSync = GetParam() ? tree.path("info") : file("stuck");
    failCalls([&](std::string_view call, const std::string& name) -> std::optional<int> {
        if (call == "unlinkat")
            return EPERM;
        return call == "fsync" && name == failingSync ? std::optional<int>(EIO) : std::nullopt;
    });
    // The caller gets EIO, the reason the reservation failed, and not the EPERM from the attempt
    // to clean up.
    EXPECT_EQ(TrashInfoReservation::reserve(info, "stuck", "x").error(), FSError{EIO});
    EXPECT_TRUE(exists(file("stuck")));
}

// MARK: Locators

class TrashLocatorTest : public ::testing::Test {
protected:
    // The item and the data folder lie in the same temporary tree and so on the same mount, which
    // is what makes the home Trash the expected choice.
    void SetUp() override {
        tree.makeDirectory("data");
        tree.writeFile("home/Documents/report 1.pdf", "pdf");
        item = RawPath(tree.path("home/Documents/report 1.pdf"));
    }
    // Takes the data folder and the user id explicitly, so the tests do not touch the real Trash
    // of the user who runs them.
    SystemTrashLocator locator(FileOperations& operations = FileOperations::real()) const {
        return SystemTrashLocator(RawPath(tree.path("data")), static_cast<std::uint32_t>(::getuid()),
                                  operations);
    }

    test::TempTree tree;
    RawPath item;
};

TEST_F(TrashLocatorTest, AnItemOnTheMountOfTheDataFolderGoesToTheHomeTrash) {
    std::optional<TrashFolder> trash;
    {
        ::mode_t previous = ::umask(0);
        // Runs with a cleared umask, so the 0700 checked below is set by the locator and not left
        // over from the process.
        trash = locator().trashFolder(item);
        ::umask(previous);
    }
    ASSERT_TRUE(trash);
    EXPECT_EQ(*trash, (TrashFolder{RawPath(tree.path("data/Trash/files")),
                                   RawPath(tree.path("data/Trash/info")), std::nullopt}));
    for (const char* folder : {"data/Trash", "data/Trash/files", "data/Trash/info"})
        EXPECT_EQ(modeOf(tree.path(folder)), 0700u) << folder;
    EXPECT_FALSE(exists(tree.path("data/Trash/directorysizes")));

    // The data folder and its parents are made too when missing; existing ones are used.
    SystemTrashLocator fresh(RawPath(tree.path("new/share")), static_cast<std::uint32_t>(::getuid()));
    EXPECT_TRUE(fresh.trashFolder(item));
    EXPECT_EQ(modeOf(tree.path("new/share/Trash/info")), 0700u);
    // A second lookup finds the folders already there and must accept them, giving the same answer
    // as the first.
    EXPECT_EQ(locator().trashFolder(item), trash);
}

TEST_F(TrashLocatorTest, AnOpenedTrashIsTwoFoldersOfTheUsersOnTheItemsDevice) {
    auto trash = locator().trashFolder(item);
    ASSERT_TRUE(trash);
    struct stat st {};
    ASSERT_EQ(::stat(tree.path("data/Trash/files").c_str(), &st), 0);
    const auto uid = static_cast<std::uint32_t>(::getuid());
    auto opened = OpenedTrash::open(*trash, st.st_dev, uid);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->folder, *trash);
    EXPECT_EQ(opened->filesIdentity, (FileIdentity{st.st_dev, st.st_ino}));
    // The device and the user are each changed by one while the folders stay as they are, so each
    // check is shown to refuse by itself.
    EXPECT_FALSE(OpenedTrash::open(*trash, st.st_dev + 1, uid)) << "another device";
    EXPECT_FALSE(OpenedTrash::open(*trash, st.st_dev, uid + 1)) << "another user's";

    // A folder replaced by a link since it was located.
    ASSERT_EQ(::rename(tree.path("data/Trash/info").c_str(), tree.path("data/info-real").c_str()), 0);
    // The link leads to the genuine folder with the right owner and device. It is refused all the
    // same, because a link could be pointed elsewhere after the Trash was located.
    tree.makeSymlink("data/Trash/info", tree.path("data/info-real"));
    EXPECT_FALSE(OpenedTrash::open(*trash, st.st_dev, uid));
}

TEST_F(TrashLocatorTest, AFileSystemWithoutPermissionBitsStillGetsATrash) {
    // FAT refuses to change modes; a real failure of the change is a failure.
    struct Case {
        int error;
        bool found;
    } cases[] = {{EPERM, true}, {EOPNOTSUPP, true}, {EIO, false}};
    for (const auto& c : cases) {
        // A new tree for each case, so the Trash folders have to be made again and the injected
        // fchmod error is met while making them.
        test::TempTree fresh;
        fresh.writeFile("item");
        test::FakeFileOperations operations;
        operations.beforeCall = [&](std::string_view call, const std::string&) {
            return call == "fchmod" ? std::optional<int>(c.error) : std::nullopt;
        };
        SystemTrashLocator system(RawPath(fresh.path("data")), static_cast<std::uint32_t>(::getuid()),
                                  operations);
        EXPECT_EQ(system.trashFolder(RawPath(fresh.path("item"))).has_value(), c.found) << c.error;
    }
}

TEST_F(TrashLocatorTest, NothingIsMadeForAnItemThatCannotBeRead) {
    EXPECT_FALSE(locator().trashFolder(RawPath(tree.path("home/missing"))));
    EXPECT_FALSE(locator().trashFolder(RawPath("relative/item")));
    // The path leads to an existing folder, but it contains ".." and is refused as written instead
    // of being resolved.
    EXPECT_FALSE(locator().trashFolder(RawPath(tree.path("home/../home/Documents"))));
    tree.makeSymlink("linked", tree.path("home"));
    // The item itself is a real folder; the link is one of its parents, and that is enough for a
    // refusal.
    EXPECT_FALSE(locator().trashFolder(RawPath(tree.path("linked/Documents"))));
    // Checked after all four refusals: the item is examined before any folder is created.
    EXPECT_FALSE(exists(tree.path("data/Trash")));
}

TEST_F(TrashLocatorTest, AHomeTrashThatIsALinkOrForeignIsNotUsedAndNoOtherIsTaken) {
    tree.makeDirectory("elsewhere");
    tree.makeSymlink("data/Trash", tree.path("elsewhere"));
    EXPECT_FALSE(locator().trashFolder(item));
    // Nothing was made through the link, so the refusal came before the locator tried to create
    // its subfolders.
    EXPECT_FALSE(exists(tree.path("elsewhere/files")));
    ::unlink(tree.path("data/Trash").c_str());

    // Owned by another user (as the kernel would say), or its "files" is.
    for (const char* foreign : {"data/Trash", "data/Trash/files"}) {
        test::FakeFileOperations operations;
        const std::string path = tree.path(foreign);
        // A folder can be examined through its own handle with an empty name, or by name from its
        // parent. Both forms are matched, so the changed owner is seen whichever way the locator
        // asks.
        operations.adjustStatx = [&](int dirfd, const std::string& name, struct statx& out) {
            std::string target = test::FakeFileOperations::pathOf(dirfd);
            if ((name.empty() && target == path) || target + "/" + name == path)
                out.stx_uid = out.stx_uid + 1;
        };
        EXPECT_FALSE(locator(operations).trashFolder(item)) << foreign;
    }
}

TEST_F(TrashLocatorTest, SameMountButAnotherDeviceHasNoUsableTrash) {
    // A btrfs subvolume: another device number, the same mount.
    test::FakeFileOperations operations;
    // Changes the device of the item alone and leaves its mount as it is. Comparing mounts would
    // accept the home Trash, but a rename across devices fails, so the device must be compared as
    // well.
    operations.adjustStatx = [](int, const std::string& name, struct statx& out) {
        if (name == "report 1.pdf")
            out.stx_dev_minor += 1;
    };
    EXPECT_FALSE(locator(operations).trashFolder(item));
}

TEST_F(TrashLocatorTest, TheFixedTrashIsOneFolderOfTheUsers) {
    tree.makeDirectory("fixture-trash");
    FixedTrashLocator fixed(RawPath(tree.path("fixture-trash")));
    EXPECT_EQ(fixed.trashFolder(item), (TrashFolder{RawPath(tree.path("fixture-trash/files")),
                                                    RawPath(tree.path("fixture-trash/info")), std::nullopt}));
    // The item plays no part in the answer: a path that need not exist gets the same folders.
    EXPECT_EQ(fixed.trashFolder(RawPath("/anything")), fixed.trashFolder(item));
    tree.makeSymlink("linked-trash", tree.path("fixture-trash"));
    // The given folder must be real and already present. A link to it is refused, and the missing
    // one on the next line is not accepted either.
    EXPECT_FALSE(FixedTrashLocator(RawPath(tree.path("linked-trash"))).trashFolder(item));
    EXPECT_FALSE(FixedTrashLocator(RawPath(tree.path("missing"))).trashFolder(item));
}

TEST_F(TrashLocatorTest, TrashedItemsAreListedAndRestoredByTheDesktopTools) {
    if (!test::outputOf({"trash-list", "--version"}) || !test::outputOf({"gio", "--version"}) ||
        !test::outputOf({"dbus-run-session", "--version"}) || !exists("/usr/libexec/gvfsd-trash"))
        GTEST_SKIP() << "trash-cli, gio, gvfs or dbus-run-session is not installed (scripts/install-deps)";
    // The name holds accented letters, spaces, a percent sign and a hash, so the tools find the
    // original path just when the escaping in the information file is right.
    tree.writeFile("home/Documents/R\xc3\xa9sum\xc3\xa9 100% #1.txt", "cv");
    const RawPath other(tree.path("home/Documents/R\xc3\xa9sum\xc3\xa9 100% #1.txt"));
    auto trash = locator().trashFolder(item);
    ASSERT_TRUE(trash);
    auto name = trashItem(*trash, item, deletedAt);
    ASSERT_TRUE(name);
    // The Trash is empty, so the first candidate, the unchanged name, is free. The addresses used
    // with gio below rely on it.
    EXPECT_EQ(*name, "report 1.pdf");
    auto otherName = trashItem(*trash, other, deletedAt);
    ASSERT_TRUE(otherName);
    EXPECT_FALSE(exists(item.bytes()));

    // HOME and XDG_DATA_HOME point into the temporary tree, so the tools look at data/Trash there
    // and leave the user's own Trash alone.
    const std::vector<std::string> environment = {"HOME=" + tree.path("home"),
                                                  "XDG_DATA_HOME=" + tree.path("data"), "PATH=/usr/bin:/bin",
                                                  "LANG=C.UTF-8"};
    const std::string when = localTimeText(deletedAt, "%Y-%m-%d %H:%M:%S");
    auto listed = test::outputOf({"trash-list"}, environment);
    ASSERT_TRUE(listed);
    EXPECT_NE(listed->find(when + " " + item.bytes() + "\n"), std::string::npos) << *listed;
    EXPECT_NE(listed->find(when + " " + other.bytes() + "\n"), std::string::npos) << *listed;

    // Runs each gio command in a message bus session of its own, since its trash support is a
    // service reached over the bus and must see this environment.
    auto gio = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"dbus-run-session", "--", "gio"});
        return test::outputOf(arguments, environment);
    };
    auto gioListed = gio({"trash", "--list"});
    ASSERT_TRUE(gioListed);
    EXPECT_NE(gioListed->find("trash:///report%201.pdf\t" + item.bytes() + "\n"), std::string::npos)
        << *gioListed;
    // gio shows the bytes of a path outside ASCII escaped.
    std::string escaped;
    // Builds the expected spelling byte by byte: ASCII stays as it is, and an accented letter
    // becomes two escapes such as \xc3\xa9. The buffer of 5 holds the four characters and the
    // closing null.
    for (unsigned char byte : other.bytes()) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", byte);
        escaped += byte < 0x80 ? std::string(1, static_cast<char>(byte)) : std::string(hex);
    }
    EXPECT_NE(gioListed->find("\t" + escaped + "\n"), std::string::npos) << *gioListed;
    auto info = gio({"info", "-a", "trash::deletion-date,trash::orig-path", "trash:///report%201.pdf"});
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("trash::deletion-date: " + localTimeText(deletedAt, "%Y-%m-%dT%H:%M:%S")),
              std::string::npos)
        << *info;

    // Put back by the file manager's own restore, at its original path.
    ASSERT_TRUE(gio({"trash", "--restore", "trash:///report%201.pdf"}));
    // The tool knew the original path from the information file alone, so the item's return with
    // its contents checks the path written there from end to end.
    EXPECT_EQ(contents(item.bytes()), "pdf");
    EXPECT_FALSE(exists(tree.path("data/Trash/files/report 1.pdf")));
}

// MARK: Other mounts

/// In a child process: unless the condition holds, say which check failed and end
/// the child with its code.
#define CHILD_CHECK(condition, code)                                                                         \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "child check %d failed: %s\n", code, #condition);                           \
            return code;                                                                                     \
        }                                                                                                    \
    } while (0)

TEST_F(TrashLocatorTest, OtherMountsUseTheirOwnTopFolderTrash) {
    // The mount points are made before the child starts; the mounts on them exist just in the
    // child's own namespace.
    for (const char* folder : {"vol", "sticky", "linked", "bind", "bind-source"})
        tree.makeDirectory(folder);
    const std::string uid = std::to_string(::getuid());
    // The body runs in a child process, whose gtest failures the parent would not see, so each
    // check has its own exit code. The umask is cleared first, so that modes such as 0777 and
    // 01777 are applied in full.
    auto result = test::inPrivateMountNamespace([&]() -> int {
        ::umask(0);
        // Each folder becomes a file system of its own, so the home Trash is out of the question
        // for items on it.
        for (const char* folder : {"vol", "sticky", "linked"})
            CHILD_CHECK(::mount("tmpfs", tree.path(folder).c_str(), "tmpfs", 0, "mode=0755") == 0, 1);
        // Shows the same files at a second place. The device number does not change, which makes
        // this the case where just the mount tells the two apart.
        CHILD_CHECK(::mount(tree.path("bind-source").c_str(), tree.path("bind").c_str(), nullptr, MS_BIND,
                            nullptr) == 0,
                    2);
        SystemTrashLocator system = locator();

        // A non-sticky shared Trash is not used: the user's own ".Trash-<uid>".
        CHILD_CHECK(::mkdir(tree.path("vol/.Trash").c_str(), 0777) == 0, 3);
        // The item lies one folder below the top, so the top folder found further down has to come
        // from the mount and not from the item's parent.
        tree.writeFile("vol/d/item", "x");
        auto own = system.trashFolder(RawPath(tree.path("vol/d/item")));
        CHILD_CHECK(own, 4);
        CHILD_CHECK(own->files == RawPath(tree.path("vol/.Trash-" + uid + "/files")), 5);
        CHILD_CHECK(own->info == RawPath(tree.path("vol/.Trash-" + uid + "/info")), 6);
        // The top folder is recorded because original paths in this Trash are written relative to
        // it.
        CHILD_CHECK(own->topdir == RawPath(tree.path("vol")), 7);
        CHILD_CHECK(modeOf(tree.path("vol/.Trash-" + uid)) == 0700 &&
                        modeOf(tree.path("vol/.Trash-" + uid + "/files")) == 0700,
                    8);
        // The shared folder was rejected without putting anything in it, and the next check shows
        // that the home Trash was not made as a substitute.
        CHILD_CHECK(!exists(tree.path("vol/.Trash/" + uid)), 9);
        CHILD_CHECK(!exists(tree.path("data/Trash")), 10);

        // A name of 250 bytes gets the UUID form; its path is written relative to the top.
        const std::string longName(250, 'l');
        tree.writeFile("vol/d/" + longName, "x");
        const RawPath longItem(tree.path("vol/d/" + longName));
        auto moved = trashItem(*own, longItem, deletedAt);
        CHILD_CHECK(moved && isUuidForm(*moved, ""), 11);
        // The path is relative to the volume, starting at "d/". The name consists of plain
        // letters, so escaping leaves it unchanged and the raw text can be compared.
        CHILD_CHECK(contents(tree.path("vol/.Trash-" + uid + "/info/" + *moved + ".trashinfo")) ==
                        trashInfoText("d/" + longName, deletedAt),
                    12);
        CHILD_CHECK(exists(tree.path("vol/.Trash-" + uid + "/files/" + *moved)), 13);
        // Which is why: 246 bytes leave no room for the information file's name.
        auto info = DirectoryHandle::open(own->info);
        CHILD_CHECK(info && TrashInfoReservation::reserve(*info, std::string(246, 'l'), "x").error().code ==
                                ENAMETOOLONG,
                    14);

        // A sticky shared Trash holds a folder of the user's.
        CHILD_CHECK(::mkdir(tree.path("sticky/.Trash").c_str(), 01777) == 0, 20);
        tree.writeFile("sticky/item", "x");
        // The mode 01777 includes the sticky bit, which keeps users from removing each other's
        // entries, so the shared folder is accepted and gets a subfolder named after the user id.
        auto shared = system.trashFolder(RawPath(tree.path("sticky/item")));
        CHILD_CHECK(shared && shared->files == RawPath(tree.path("sticky/.Trash/" + uid + "/files")), 21);
        // The top folder is the mount itself, not .Trash, although the user's folder lies one
        // level deeper than in the other layout.
        CHILD_CHECK(shared->topdir == RawPath(tree.path("sticky")), 22);
        CHILD_CHECK(modeOf(tree.path("sticky/.Trash/" + uid)) == 0700, 23);
        CHILD_CHECK(!exists(tree.path("sticky/.Trash-" + uid)), 24);

        // A link to a sticky folder is no shared Trash.
        CHILD_CHECK(::mkdir(tree.path("linked/real").c_str(), 01777) == 0, 30);
        // The target is sticky and would qualify by itself, so the link is the reason that the
        // user's own .Trash folder is used instead.
        CHILD_CHECK(::symlink("real", tree.path("linked/.Trash").c_str()) == 0, 31);
        tree.writeFile("linked/item", "x");
        auto notShared = system.trashFolder(RawPath(tree.path("linked/item")));
        CHILD_CHECK(notShared && notShared->files == RawPath(tree.path("linked/.Trash-" + uid + "/files")),
                    32);
        CHILD_CHECK(!exists(tree.path("linked/real/" + uid)), 33);

        // A bind mount has the device of the data folder but is a mount of its own.
        tree.writeFile("bind/item", "x");
        // Comparing devices alone would choose the home Trash here, but Linux refuses a rename
        // between two mounts even on one file system.
        auto bound = system.trashFolder(RawPath(tree.path("bind/item")));
        CHILD_CHECK(bound && bound->files == RawPath(tree.path("bind/.Trash-" + uid + "/files")), 40);
        // The folder made through the bind mount appears in the source as well, since both show
        // the same directory.
        CHILD_CHECK(exists(tree.path("bind-source/.Trash-" + uid + "/files")), 41);

        // The top of a mount cannot be moved at all.
        CHILD_CHECK(!system.trashFolder(RawPath(tree.path("vol"))), 50);
        return 0;
    });
    // No result means that the namespace could not be set up, which says nothing about the
    // locator, so the test is skipped and not failed.
    if (!result)
        GTEST_SKIP() << "private mount namespaces are not allowed here";
    EXPECT_EQ(*result, 0) << "see the child's message above";
}
