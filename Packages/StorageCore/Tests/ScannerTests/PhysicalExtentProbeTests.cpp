/*
 * Checks how the probe finds where a file's bytes lie on disk, and how the extents it returns are
 * counted in blocks. The first tests drive measure with scripted mappers and faked system calls,
 * so each way a walk can end is reached without a special disk; the later ones write real files
 * and hold the result against filefrag. The extent lists of several files then go to
 * PhysicalExtentUnion, which tells how many bytes they share. The two tests that mount a file
 * system start in the caller's role, hand over to a child and return, so everything after their
 * switch runs in the child's own mount namespace. Tests that need a tool or file system which is
 * not there skip.
 */
#include "Scanner/ChildProcess.h"
#include "Scanner/PhysicalExtentProbe.h"
#include "ScannerTests/FakeSystemCalls.h"
#include "TestSupport/OwnNamespaces.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <array>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace brevanto {

namespace {

using namespace std::chrono_literals;
using Complete = ExtentMeasurement::Complete;
using Partial = ExtentMeasurement::Partial;
using Unavailable = ExtentMeasurement::Unavailable;

// At most 1000 extents and 60 seconds: wide enough that neither limit ends a walk here, the
// longest list being 600 extents.
const PhysicalExtentProbe::Limits roomy{1000, 60s};

// A mapper answering 4096-byte pieces, the k-th (from 0) at the physical offset that
// `place` gives; `fail` makes call n (from 1) fail with EIO.
ExtentMapper pieces(std::function<std::int64_t(std::int64_t)> place, int failingCall = 0,
                    std::function<void(int)> duringCall = {}) {
    // The count is shared, not captured by value, because the lambda is const and a std::function
    // may be copied: all copies go on with one count. It does not start again for a second
    // measurement. Counting begins at 1, so a failingCall of 0 never fails.
    auto calls = std::make_shared<int>(0);
    return [=](int, std::int64_t offset, std::int64_t length) -> std::expected<ExtentRun, ExtentMapError> {
        ++*calls;
        // Runs before the answer is given, and before a failure too, so a case can change the file
        // while the walk waits for this piece.
        if (duringCall)
            duringCall(*calls);
        if (*calls == failingCall)
            return std::unexpected(ExtentMapError{EIO});
        // A negative place stands for a hole. The length is clipped to what was asked for, so a
        // file's tail is not answered with a whole 4096 bytes.
        return ExtentRun{place(offset / 4096), std::min<std::int64_t>(4096, length)};
    };
}

// A failed statfs gives 0, which isMappedHere refuses like any other unlisted type.
long fileSystemOf(const std::string& path) {
    struct statfs fs {};
    return ::statfs(path.c_str(), &fs) == 0 ? static_cast<long>(fs.f_type) : 0;
}

// ext2 and ext3 carry the same magic number as ext4, so they pass here too. Both sides are
// compared as long, the type fileSystemOf returns.
bool isMappedHere(long type) {
    return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC ||
           type == static_cast<long>(0xca451a4e);
}

// Gives the type's name as findmnt reports it for the mount that holds the path, for use inside
// expected messages. The result is empty when findmnt cannot run or fails.
std::string findmntType(const std::string& path) {
    auto result = ChildProcess::run("/usr/bin/findmnt", {"-n", "-o", "FSTYPE", "--target", path}, 10s, 4096);
    if (!result || result->status != 0)
        return "";
    std::string type = result->output;
    // The name is put in the middle of a sentence, "(this is proc)", where findmnt's closing line
    // break would spoil the comparison.
    while (!type.empty() && type.back() == '\n')
        type.pop_back();
    return type;
}

// Three written runs of 64 KiB with holes between them, on the disk before they are mapped.
void writeSparse(const std::string& path) {
    // The assertions here return from this helper alone: the test is marked failed, but its caller
    // goes on.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::string chunk(65536, 'z');
    // The runs start at 0, 1 MiB and 2 MiB, so the file is 2162688 bytes long while 196608 of them
    // are written.
    for (off_t at : {off_t(0), off_t(1 << 20), off_t(2 << 20)})
        ASSERT_EQ(::pwrite(fd, chunk.data(), chunk.size(), at), static_cast<ssize_t>(chunk.size()));
    // File systems with delayed allocation choose the blocks at write-back. Without the fsync the
    // mapping could answer that the place is not known yet, and the measurement would not be
    // Complete.
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
}

// Writes all contents in one call, and a short write fails the test. The fsync places the data
// before it is mapped, as in writeSparse. The btrfs test sends megabytes through here too, so
// nothing may rely on the contents being small.
void writeSmall(const std::string& path, const std::string& contents) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
}

// What `filefrag -v` lists of the file: its rows' lengths added up and their first
// physical offsets, in bytes, and whether any row is flagged inline.
struct FilefragListing {
    std::int64_t bytes = 0;
    // Kept in row order, so the front is where the file's first listed extent lies.
    std::vector<std::int64_t> physical;
    bool inline_ = false;
    // The raw text, kept so that a failed comparison can show what filefrag said.
    std::string output;
};

// Absent without a failure when the tool is not installed, so callers can leave out the
// comparison; absent with a recorded failure when it is installed but did not run.
std::optional<FilefragListing> filefrag(const std::string& path) {
    if (::access("/usr/sbin/filefrag", X_OK) != 0)
        return std::nullopt;
    // With -b1 filefrag prints its columns in bytes, so they compare with the probe's numbers
    // without knowing the block size.
    auto listed = ChildProcess::run("/usr/sbin/filefrag", {"-v", "-b1", path}, 10s, 1 << 20);
    if (!listed) {
        ADD_FAILURE() << "filefrag did not run";
        return std::nullopt;
    }
    // "   0:        0..   65535:  123456..  188991:  65536:             last,eof"
    std::regex row(R"(^\s*\d+:\s+(\d+)\.\.\s*(\d+):\s+(\d+)\.\.\s*(\d+):\s+(\d+):(.*)$)");
    // Groups 1 and 2 are the logical range, 3 and 4 the physical range, 5 the length and 6 the
    // flags. The row shown above adds 65536 to the bytes and records 123456. Headings and the
    // summary do not begin with a row number and a colon, so they are passed over.
    FilefragListing listing;
    listing.output = listed->output;
    std::istringstream lines(listed->output);
    for (std::string line; std::getline(lines, line);)
        if (std::smatch match; std::regex_search(line, match, row)) {
            listing.bytes += std::stoll(match[5]);
            listing.physical.push_back(std::stoll(match[3]));
            // One flagged row is enough to mark the whole listing.
            listing.inline_ = listing.inline_ || match[6].str().find("inline") != std::string::npos;
        }
    return listing;
}

// The sparse file mapped completely, as filefrag lists it where it can.
ExtentMeasurement expectSparseAsFilefragLists(const std::string& path) {
    // Hands the measurement back so that a caller can compare it with that of a clone.
    ExtentMeasurement m =
        PhysicalExtentProbe::measure(RawPath(path), roomy, nullptr, PhysicalExtentProbe::fiemapMapper());
    EXPECT_EQ(m.state, ExtentMeasurement::State(Complete{}));
    EXPECT_EQ(m.mappedBytes(), 3 * 65536);
    // The probe joins runs that adjoin, so it may hold fewer extents than filefrag has rows. The
    // total and the first physical offset must agree either way. Without filefrag the two checks
    // above stand alone.
    if (std::optional<FilefragListing> listed = filefrag(path)) {
        EXPECT_EQ(m.mappedBytes(), listed->bytes) << listed->output;
        EXPECT_FALSE(m.extents.empty());
        EXPECT_FALSE(listed->physical.empty()) << listed->output;
        // The expectations above do not stop the function, and front() of an empty vector is
        // undefined.
        if (!m.extents.empty() && !listed->physical.empty()) {
            EXPECT_EQ(m.extents.front().physicalOffset, listed->physical.front());
        }
    }
    return m;
}

} // namespace

// Walks one file of five 4096-byte blocks with a scripted mapper per row, then measures it once
// more to check the fields the table leaves out.
TEST(PhysicalExtentProbe, WalksTheMapperAndStopsCleanly) {
    test::TempTree tree;
    const std::string file = tree.writeFile("five", std::string(5 * 4096, 'x'));
    const std::string empty = tree.writeFile("empty");
    // A step of 8192 leaves a gap of 4096 after each piece, so none can merge. A step of 4096 puts
    // each piece where the last one ended, so all five become one extent of 20480 bytes.
    auto separate = [](std::int64_t k) { return 1000000 + k * 8192; };
    auto contiguous = [](std::int64_t k) { return 1000000 + k * 4096; };
    // Piece 2, bytes 8192 to 12287, is the hole. The pieces on either side merge in pairs, giving
    // two extents of 8192 bytes.
    auto withHole = [](std::int64_t k) { return k == 2 ? -1 : 1000000 + k * 4096; };
    ScanCancellation cancelled;
    // Cancelled before any measurement begins, so that row must end with nothing mapped.
    cancelled.cancel();
    struct Case {
        const char* label;
        std::string path;
        ExtentMapper mapper;
        PhysicalExtentProbe::Limits limits;
        const ScanCancellation* cancellation;
        ExtentMeasurement::State state;
        std::vector<std::pair<std::int64_t, std::int64_t>> extents; // logical offset, length
    };
    // Being stopped before anything is mapped gives Unavailable; being stopped later gives Partial
    // with the pieces so far, as the failures on calls 1 and 3 show. The empty file gets a mapper
    // that fails on its first call, so Complete means it was not asked. The row that appends must
    // stay last, since it leaves the file at 20484 bytes for whatever follows.
    const std::vector<Case> cases{
        {"five pieces",
         file,
         pieces(separate),
         roomy,
         nullptr,
         Complete{},
         {{0, 4096}, {4096, 4096}, {8192, 4096}, {12288, 4096}, {16384, 4096}}},
        {"adjacent runs merge", file, pieces(contiguous), roomy, nullptr, Complete{}, {{0, 20480}}},
        {"a hole records nothing",
         file,
         pieces(withHole),
         roomy,
         nullptr,
         Complete{},
         {{0, 8192}, {12288, 8192}}},
        {"fails at once",
         file,
         pieces(separate, 1),
         roomy,
         nullptr,
         Unavailable{"extent mapping failed at offset 0: Input/output error"},
         {}},
        {"fails on the third call",
         file,
         pieces(separate, 3),
         roomy,
         nullptr,
         Partial{"extent mapping failed at offset 8192: Input/output error"},
         {{0, 4096}, {4096, 4096}}},
        {"does not advance",
         file,
         [](int, std::int64_t, std::int64_t) {
             // A run of length 0 would have the walk ask for offset 0 again without end, so it has
             // to be taken as a failure.
             return ExtentRun{5, 0};
         },
         roomy,
         nullptr,
         Unavailable{"extent mapping did not advance at offset 0"},
         {}},
        {"more than two extents",
         file,
         pieces(separate),
         {2, 60s},
         nullptr,
         Partial{"more than 2 extents"},
         {{0, 4096}, {4096, 4096}}},
        {"not placed yet after two pieces",
         file,
         [](int, std::int64_t offset, std::int64_t length) {
             // The first two pieces lie at 1000000 and 1008192, too far apart to merge, so both
             // are still listed when the walk stops at 8192.
             return offset < 8192 ? ExtentRun{1000000 + offset * 2, 4096}
                                  : ExtentRun{-1, length, ExtentRun::Place::notYetPlaced};
         },
         roomy,
         nullptr,
         Partial{"where its data at offset 8192 lies is not known yet"},
         {{0, 4096}, {4096, 4096}}},
        {"kept with the metadata",
         file,
         [](int, std::int64_t, std::int64_t length) {
             // The run does name a physical offset, yet no extent may be recorded for it, and the
             // walk still counts as complete.
             return ExtentRun{123, length, ExtentRun::Place::withMetadata};
         },
         roomy,
         nullptr,
         Complete{},
         {}},
        {"cancelled", file, pieces(separate), roomy, &cancelled, Unavailable{"cancelled"}, {}},
        {"out of time", file, pieces(separate), {1000, 0s}, nullptr, Unavailable{"time limit reached"}, {}},
        {"an empty file", empty, pieces(separate, 1), roomy, nullptr, Complete{}, {}},
        {"appended to mid-walk",
         file,
         pieces(separate, 0,
                [&](int call) {
                    // Acts on the second call alone, when the measurement is under way and the
                    // first piece has been answered.
                    if (call != 2)
                        return;
                    int out = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                    EXPECT_EQ(::write(out, "more", 4), 4);
                    ::close(out);
                }),
         roomy,
         nullptr,
         Partial{"the file changed during measurement"},
         {}},
    };
    test::FakeSystemCalls calls;
    calls.fileSystemType = EXT4_SUPER_MAGIC; // wherever the temporary folder lives
    for (const Case& c : cases) {
        ExtentMeasurement m =
            PhysicalExtentProbe::measure(RawPath(c.path), c.limits, c.cancellation, c.mapper, calls);
        EXPECT_EQ(m.state, c.state) << c.label;
        // Of the Partial rows, only the one that appends has an empty list; the others name
        // exactly the pieces mapped before the stop.
        if (std::holds_alternative<Partial>(c.state) && c.extents.empty())
            continue; // a changed file keeps whatever was mapped
        std::vector<std::pair<std::int64_t, std::int64_t>> extents;
        for (const PhysicalExtent& e : m.extents)
            extents.emplace_back(e.logicalOffset, e.length);
        EXPECT_EQ(extents, c.extents) << c.label;
    }
    // Takes off the four appended bytes again. Otherwise the sizes expected below, 20480, would be
    // met by a file of 20484.
    ASSERT_EQ(::truncate(file.c_str(), 5 * 4096), 0);
    ExtentMeasurement whole =
        PhysicalExtentProbe::measure(RawPath(file), roomy, nullptr, pieces(separate), calls);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(whole.identity, (FileIdentity{st.st_dev, st.st_ino}));
    EXPECT_EQ(whole.logicalBytes, 5 * 4096);
    // st_blocks counts units of 512 bytes whatever the file system's block size is.
    EXPECT_EQ(whole.allocatedBytes, st.st_blocks * 512);
    EXPECT_EQ(whole.mappedBytes(), 5 * 4096);
    // Piece 1 of the separate layout: 1000000 + 1 * 8192.
    EXPECT_EQ(whole.extents[1].physicalOffset, 1008192);
    // Off btrfs the device number serves as the address space.
    EXPECT_EQ(whole.extents[1].addressSpace, st.st_dev);
}

// Each row must be refused with its own reason, and before the mapper's answers can count.
TEST(PhysicalExtentProbe, WhatIsNotMapped) {
    test::TempTree tree;
    tree.writeFile("real/file", "data");
    // The link leads to the folder, so it serves two rows: as the last part of a path it is
    // refused as no regular file, and in the middle of one it makes the open fail although a
    // regular file lies behind it.
    tree.makeSymlink("link", "real");
    struct Case {
        const char* label;
        std::string path;
        std::optional<long> fileSystemType;
        std::string reason;
    };
    // The process number is spelled out because /proc/self is itself a symbolic link and would be
    // refused like the row before. In the last row the faked type decides the refusal, while the
    // name in the reason is that of the real mount, which is why findmnt supplies it.
    const std::vector<Case> cases{
        {"a folder", tree.path("real"), std::nullopt, "not a regular file"},
        {"a link", tree.path("link"), std::nullopt, "not a regular file"},
        {"missing", tree.path("none"), std::nullopt, "cannot read metadata: No such file or directory"},
        {"a link on the way", tree.path("link/file"), std::nullopt,
         "cannot open: Too many levels of symbolic links"},
        {"a kernel file", "/proc/" + std::to_string(::getpid()) + "/status", std::nullopt,
         "only local ext4, XFS, btrfs or bcachefs volumes are mapped (this is " +
             findmntType("/proc/" + std::to_string(::getpid()) + "/status") + ")"},
        {"a memory file system", tree.path("real/file"), TMPFS_MAGIC,
         "only local ext4, XFS, btrfs or bcachefs volumes are mapped (this is " +
             findmntType(tree.path("real/file")) + ")"},
    };
    for (const Case& c : cases) {
        test::FakeSystemCalls calls;
        calls.fileSystemType = c.fileSystemType;
        // This mapper always succeeds, so a path that wrongly got as far as mapping would not end
        // as Unavailable.
        ExtentMeasurement m = PhysicalExtentProbe::measure(RawPath(c.path), roomy, nullptr,
                                                           pieces([](auto) { return 0; }), calls);
        EXPECT_EQ(m.state, ExtentMeasurement::State(Unavailable{c.reason})) << c.label;
    }
}

// Runs the real FIEMAP mapper on a faked ioctl that describes 600 pieces, to check its batching
// and what it makes of each flag.
TEST(PhysicalExtentProbe, FiemapMapperAnswersFromItsBatches) {
    test::TempTree tree;
    const std::string file = tree.writeFile("big", std::string(600 * 4096, 'x'));
    struct Case {
        const char* label;
        std::uint32_t flags;
        ExtentMeasurement::State state;
        std::size_t extents;
    };
    // Inline, tail and unaligned data count as known but give no extent, so those rows end
    // Complete with none. The unknown and encoded rows stop at the first piece, with nothing
    // mapped yet, hence Unavailable and not Partial.
    const std::vector<Case> cases{
        {"600 pieces in two calls", 0, Complete{}, 600},
        // Where the inode or the packed tail lies, which neighbours share: no block of its own.
        {"inline data", FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_NOT_ALIGNED, Complete{}, 0},
        {"a packed tail", FIEMAP_EXTENT_DATA_TAIL, Complete{}, 0},
        {"not aligned", FIEMAP_EXTENT_NOT_ALIGNED, Complete{}, 0},
        {"delayed allocation", FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_UNKNOWN,
         Unavailable{"where its data at offset 0 lies is not known yet"}, 0},
        {"not known", FIEMAP_EXTENT_UNKNOWN, Unavailable{"where its data at offset 0 lies is not known yet"},
         0},
        {"encoded data", FIEMAP_EXTENT_ENCODED, Unavailable{"compressed file: its shared space is not known"},
         0},
    };
    for (const Case& c : cases) {
        test::FakeSystemCalls calls;
        // With XFS the probe makes no UUID call, which it would on btrfs.
        calls.fileSystemType = XFS_SUPER_MAGIC;
        // Pieces of one block, each two blocks apart on the device, the last marked.
        calls.fiemapAnswer = [&](int, struct fiemap& request) {
            // Goes on from the offset asked for, so the second batch starts with the piece after
            // the last one given.
            std::uint64_t first = request.fm_start / 4096;
            std::uint32_t n = 0;
            // Stops when the request's array is full or the 600 pieces are used up. The two calls
            // expected below hold for batches of 300 to 599 extents.
            for (std::uint64_t k = first; k < 600 && n < request.fm_extent_count; ++k, ++n) {
                struct fiemap_extent& e = request.fm_extents[n];
                e.fe_logical = k * 4096;
                e.fe_physical = k * 8192;
                e.fe_length = 4096;
                e.fe_flags = c.flags | (k == 599 ? FIEMAP_EXTENT_LAST : 0);
            }
            // FIEMAP reports here how many array entries were filled; those beyond it mean
            // nothing.
            request.fm_mapped_extents = n;
            return 0;
        };
        ExtentMeasurement m = PhysicalExtentProbe::measure(RawPath(file), roomy, nullptr,
                                                           PhysicalExtentProbe::fiemapMapper(calls), calls);
        EXPECT_EQ(m.state, c.state) << c.label;
        EXPECT_EQ(m.extents.size(), c.extents) << c.label;
        if (c.extents == 600) {
            // The last piece comes from the second batch, so its place, 4907008, shows that the
            // batches join without a slip.
            EXPECT_EQ(m.extents[599].physicalOffset, 599 * 8192) << c.label;
            EXPECT_EQ(calls.fiemapCalls, 2) << c.label;
        }
    }
}

// Subvolumes of one btrfs have different device numbers, so the probe must name the address space
// by the file system's UUID there, and by the device number elsewhere.
TEST(PhysicalExtentProbe, OnBtrfsTheFileSystemsUUIDNamesTheAddressSpace) {
    test::TempTree tree;
    const std::string file = tree.writeFile("three", std::string(3 * 4096, 'x'));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const std::array<std::uint8_t, 16> uuid{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The sixteen bytes are read as two big-endian halves and combined with exclusive or: 0x01
    // with 0x09 gives 0x08, and so on, making 0x0808080808080818.
    const std::uint64_t folded = 0x0102030405060708 ^ 0x090a0b0c0d0e0f10;
    // Plain runs, then one stored compressed.
    auto compressedFromThird = [](int, std::int64_t offset,
                                  std::int64_t length) -> std::expected<ExtentRun, ExtentMapError> {
        // Blocks 0 and 1 are plain, at 1000000 and 1008192. The run from offset 8192 on is
        // compressed, so the walk ends Partial with two extents.
        if (offset >= 2 * 4096)
            return ExtentRun{-1, length, ExtentRun::Place::compressed};
        return ExtentRun{1000000 + offset * 2, std::min<std::int64_t>(4096, length)};
    };
    struct Case {
        const char* label;
        std::optional<long> type;
        int answer; // of the UUID call: 0 or a negated error number
        ExtentMapper mapper;
        ExtentMeasurement::State state;
        std::size_t extents;
        std::uint64_t space;
    };
    // The first piece lies at physical offset 0, which is a place and not a hole, so all three
    // count. The XFS row would fail if it asked for the UUID, and without a UUID btrfs is refused
    // rather than measured under its device number.
    const std::vector<Case> cases{
        {"btrfs", BTRFS_SUPER_MAGIC, 0, pieces([](auto k) { return 8192 * k; }), Complete{}, 3, folded},
        {"another file system", XFS_SUPER_MAGIC, -ENOTTY, pieces([](auto k) { return 8192 * k; }), Complete{},
         3, static_cast<std::uint64_t>(st.st_dev)},
        {"btrfs without its UUID", BTRFS_SUPER_MAGIC, -ENOTTY, pieces([](auto k) { return 8192 * k; }),
         Unavailable{"cannot tell which btrfs file system it is on: Inappropriate ioctl for device"}, 0, 0},
        {"compressed part-way", BTRFS_SUPER_MAGIC, 0, compressedFromThird,
         Partial{"compressed file: its shared space is not known"}, 2, folded},
    };
    for (const Case& c : cases) {
        test::FakeSystemCalls calls;
        calls.fileSystemType = c.type;
        int asked = 0;
        calls.btrfsFilesystemIDAnswer = [&](int, std::array<std::uint8_t, 16>& out) {
            ++asked;
            // Filled in even where the answer is an error, so a probe that overlooked the return
            // value would end Complete and fail the row.
            out = uuid;
            return c.answer;
        };
        ExtentMeasurement m = PhysicalExtentProbe::measure(RawPath(file), roomy, nullptr, c.mapper, calls);
        EXPECT_EQ(m.state, c.state) << c.label;
        ASSERT_EQ(m.extents.size(), c.extents) << c.label;
        for (const PhysicalExtent& extent : m.extents)
            EXPECT_EQ(extent.addressSpace, c.space) << c.label;
        // One measurement asks once, not once per extent, and not at all off btrfs.
        EXPECT_EQ(asked, c.type == BTRFS_SUPER_MAGIC ? 1 : 0) << c.label;
    }
}

TEST(PhysicalExtentProbe, RealExtentsAgreeWithFilefrag) {
    test::TempTree tree;
    if (!isMappedHere(fileSystemOf(tree.root())))
        GTEST_SKIP() << "the temporary folder is not on ext4, XFS, btrfs or bcachefs";
    std::string path = tree.path("sparse");
    writeSparse(path);
    ExtentMeasurement m = expectSparseAsFilefragLists(path);

    // A reflinked copy shares every mapped byte, where the file system can make one.
    std::string copy = tree.path("copy");
    // With "always" cp fails instead of falling back to a plain copy. A failure here means the
    // file system cannot clone, and the test ends with the checks already made.
    auto cloned = ChildProcess::run("/bin/cp", {"--reflink=always", path, copy}, 10s, 4096);
    if (!cloned || cloned->status != 0)
        return;
    ExtentMeasurement other =
        PhysicalExtentProbe::measure(RawPath(copy), roomy, nullptr, PhysicalExtentProbe::fiemapMapper());
    std::vector<std::vector<PhysicalExtent>> both{m.extents, other.extents};
    // Both lists cover the same blocks: 393216 bytes counted, 196608 of them distinct, so 196608
    // are shared.
    EXPECT_EQ(PhysicalExtentUnion::sharedBytes(both, m.blockSize), m.mappedBytes());
}

TEST(PhysicalExtentProbe, TinyFilesOfAnExt4WithInlineDataShareNothing) {
    // The caller starts the child and returns. FAIL returns from the test as well, so a refused
    // process cannot run on into the mounting below.
    switch (test::namespaceRole(test::mountNamespace)) {
    case test::NamespaceRole::caller:
        test::runInOwnNamespaces(
            {{"-m", "--propagation", "private"}, {"-r", "-m", "--propagation", "private"}});
        return;
    case test::NamespaceRole::refused:
        FAIL() << "started to mount but shares the caller's mount namespace";
    case test::NamespaceRole::child:
        break;
    }
    if (::access("/usr/sbin/mkfs.ext4", X_OK) != 0 || ::access("/bin/mount", X_OK) != 0)
        GTEST_SKIP() << "mkfs.ext4 or mount is missing";
    test::TempTree tree;
    const std::string image = tree.writeFile("ext4.img");
    ASSERT_EQ(::truncate(image.c_str(), 32 << 20), 0);
    // -F lets mkfs work on a plain file without asking, -b sets the block size that sharedBytes is
    // given below, and inline_data allows tiny contents to live in the inode.
    std::optional<test::ProgramRun> made = test::runProgram(
        {"/usr/sbin/mkfs.ext4", "-q", "-F", "-b", "4096", "-O", "inline_data", image}, {}, true);
    ASSERT_TRUE(made && made->exitStatus == 0) << (made ? made->output : "mkfs.ext4 did not run");
    const std::string at = tree.makeDirectory("mounted");
    std::optional<test::ProgramRun> mounted =
        test::runProgram({"/bin/mount", "-o", "loop", image, at}, {}, true);
    // Unlike a failed mkfs this is no error: root in a user namespace is commonly not allowed to
    // mount a loop device.
    if (!mounted || mounted->exitStatus != 0)
        GTEST_SKIP() << "no loop device may be mounted here: " << (mounted ? mounted->output : "");
    // Taken down before the tree goes; the loop device detaches with it. Were the test to
    // end otherwise, the mount would go with this process's own mount namespace.
    struct Unmount {
        std::string at;
        // Locals are destroyed in reverse order, so this must be declared after the tree.
        // MNT_DETACH takes the mount off the path even while something still uses it.
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{at};

    // Two files small enough to live in their inodes, next to each other in one block of
    // the inode table.
    writeSmall(at + "/five", "hello");
    writeSmall(at + "/six", "world!");
    std::vector<std::vector<PhysicalExtent>> lists;
    for (const char* name : {"/five", "/six"}) {
        const std::string path = at + name;
        std::optional<FilefragListing> listed = filefrag(path);
        if (listed) {
            // Tells a file system that did not keep the data inline apart from a probe that went
            // wrong.
            EXPECT_TRUE(listed->inline_) << "not inline data after all:\n" << listed->output;
        }
        ExtentMeasurement m =
            PhysicalExtentProbe::measure(RawPath(path), roomy, nullptr, PhysicalExtentProbe::fiemapMapper());
        EXPECT_EQ(m.state, ExtentMeasurement::State(Complete{})) << name;
        EXPECT_EQ(m.extents, std::vector<PhysicalExtent>{}) << name;
        lists.push_back(m.extents);
    }
    // Had both been recorded at their inodes, rounding to blocks would have put them in the same
    // 4096 bytes and reported those as shared.
    EXPECT_EQ(PhysicalExtentUnion::sharedBytes(lists, 4096), 0);

    // Files too large for the inode are mapped as on any ext4.
    writeSparse(at + "/sparse");
    expectSparseAsFilefragLists(at + "/sparse");
}

// Files of random bytes, which no compression makes smaller.
void writeRandom(const std::string& path, std::size_t size, unsigned seed) {
    // A fixed seed gives the same bytes on each run. They must not compress, since the test
    // expects the mapped bytes to equal the file's size exactly.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    writeSmall(path, bytes);
}

// What filefrag flags "shared" of the file, in bytes.
std::int64_t filefragSharedBytes(const std::string& path) {
    auto listed = ChildProcess::run("/usr/sbin/filefrag", {"-v", "-b1", path}, 10s, 1 << 20);
    // Only the length and the flags are captured here, as groups 1 and 2.
    std::regex row(R"(^\s*\d+:\s+\d+\.\.\s*\d+:\s+\d+\.\.\s*\d+:\s+(\d+):(.*)$)");
    std::int64_t shared = 0;
    // If filefrag did not run, the sum is 0, which the comparison of the totals then catches.
    std::istringstream lines(listed ? listed->output : "");
    for (std::string line; std::getline(lines, line);)
        if (std::smatch match;
            std::regex_search(line, match, row) && match[2].str().find("shared") != std::string::npos)
            shared += std::stoll(match[1]);
    return shared;
}

TEST(PhysicalExtentProbe, ReflinksAndSnapshotsInOtherBtrfsSubvolumesShareTheirBlocks) {
    switch (test::namespaceRole(test::mountNamespace)) {
    case test::NamespaceRole::caller:
        test::runInOwnNamespaces(
            {{"-m", "--propagation", "private"}, {"-r", "-m", "--propagation", "private"}});
        return;
    case test::NamespaceRole::refused:
        FAIL() << "started to mount but shares the caller's mount namespace";
    case test::NamespaceRole::child:
        break;
    }
    const std::string btrfs = "/usr/bin/btrfs";
    // filefrag is required here, not optional as in the tests above, because its shared bytes are
    // compared with an exact number.
    if (::access("/usr/sbin/mkfs.btrfs", X_OK) != 0 || ::access(btrfs.c_str(), X_OK) != 0 ||
        ::access("/bin/mount", X_OK) != 0 || ::access("/usr/sbin/filefrag", X_OK) != 0)
        GTEST_SKIP() << "mkfs.btrfs, btrfs, filefrag or mount is missing";
    test::TempTree tree;
    const std::string image = tree.writeFile("btrfs.img");
    ASSERT_EQ(::truncate(image.c_str(), 256 << 20), 0);
    std::optional<test::ProgramRun> made =
        test::runProgram({"/usr/sbin/mkfs.btrfs", "-q", "-f", image}, {}, true);
    ASSERT_TRUE(made && made->exitStatus == 0) << (made ? made->output : "mkfs.btrfs did not run");
    const std::string at = tree.makeDirectory("mounted");
    std::optional<test::ProgramRun> mounted =
        test::runProgram({"/bin/mount", "-o", "loop", image, at}, {}, true);
    if (!mounted || mounted->exitStatus != 0)
        GTEST_SKIP() << "no loop device may be mounted here: " << (mounted ? mounted->output : "");
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{at};
    // Records a failure with the tool's output and goes on. The message reads arguments[1], so a
    // command needs at least one argument after the program.
    auto run = [](std::vector<std::string> arguments) {
        std::optional<test::ProgramRun> ran = test::runProgram(arguments, {}, true);
        EXPECT_TRUE(ran && ran->exitStatus == 0) << arguments[1] << ": " << (ran ? ran->output : "");
    };

    // A file, its reflink in a second subvolume, and a snapshot of the first subvolume.
    run({btrfs, "subvolume", "create", at + "/one"});
    run({btrfs, "subvolume", "create", at + "/two"});
    writeRandom(at + "/one/file", 3 << 20, 7);
    run({"/bin/cp", "--reflink=always", at + "/one/file", at + "/two/copy"});
    // Must come after the file is written: a snapshot holds what the subvolume held at that
    // moment.
    run({btrfs, "subvolume", "snapshot", at + "/one", at + "/snapshot"});
    const std::vector<std::string> paths{at + "/one/file", at + "/two/copy", at + "/snapshot/file"};

    std::vector<std::vector<PhysicalExtent>> lists;
    std::set<std::uint64_t> devices, spaces;
    std::int64_t filefragShared = 0;
    for (const std::string& path : paths) {
        ExtentMeasurement m =
            PhysicalExtentProbe::measure(RawPath(path), roomy, nullptr, PhysicalExtentProbe::fiemapMapper());
        EXPECT_EQ(m.state, ExtentMeasurement::State(Complete{})) << path;
        EXPECT_EQ(m.mappedBytes(), 3 << 20) << path;
        ASSERT_TRUE(m.identity) << path;
        // If extents were told apart by this number, the three copies would seem to lie on three
        // devices and share nothing.
        devices.insert(m.identity->device);
        for (const PhysicalExtent& extent : m.extents)
            spaces.insert(extent.addressSpace);
        std::optional<FilefragListing> listed = filefrag(path);
        ASSERT_TRUE(listed && !listed->physical.empty() && !m.extents.empty()) << path;
        EXPECT_EQ(m.extents.front().physicalOffset, listed->physical.front()) << listed->output;
        filefragShared += filefragSharedBytes(path);
        lists.push_back(m.extents);
    }
    EXPECT_EQ(devices.size(), 3u) << "each subvolume has a device number of its own";
    EXPECT_EQ(spaces.size(), 1u) << "their extents lie in one address space";
    // Every byte of the three lies in one place, which filefrag flags shared in each:
    // two of the three copies are counted twice.
    EXPECT_EQ(filefragShared, 3 * (3 << 20));
    // Each copy alone takes 3145728 bytes, 9437184 together. Less the 6291456 counted more than
    // once, that leaves what the disk really holds.
    EXPECT_EQ(
        PhysicalExtentUnion::uniqueBytes(lists[0], 4096) + PhysicalExtentUnion::uniqueBytes(lists[1], 4096) +
            PhysicalExtentUnion::uniqueBytes(lists[2], 4096) - PhysicalExtentUnion::sharedBytes(lists, 4096),
        3 << 20);
    EXPECT_EQ(PhysicalExtentUnion::sharedBytes(lists, 4096), 2 * (3 << 20));

    // Compressed by the mount, not by a flag of the file: its extents are encoded, and
    // what it shares is not known in bytes.
    run({"/bin/mount", "-o", "remount,compress-force=zstd", at});
    writeSmall(at + "/two/text", std::string(1 << 20, 'z'));
    std::optional<FilefragListing> listed = filefrag(at + "/two/text");
    ASSERT_TRUE(listed);
    // Makes sure the data really was stored compressed, without which the refusal expected below
    // would test nothing.
    EXPECT_NE(listed->output.find("encoded"), std::string::npos) << listed->output;
    ExtentMeasurement compressed = PhysicalExtentProbe::measure(RawPath(at + "/two/text"), roomy, nullptr,
                                                                PhysicalExtentProbe::fiemapMapper());
    EXPECT_EQ(compressed.state,
              ExtentMeasurement::State(Unavailable{"compressed file: its shared space is not known"}));
}

// Extents are widened to whole blocks, and a block is counted once per address space; sharedBytes
// is the sum over the lists less their union.
TEST(PhysicalExtentUnion, CountsEachBlockOnce) {
    auto extent = [](std::uint64_t device, std::int64_t physical, std::int64_t length) {
        return PhysicalExtent{device, 0, physical, length};
    };
    struct Case {
        const char* label;
        std::vector<PhysicalExtent> extents;
        std::int64_t blockSize;
        std::int64_t unique;
    };
    // In the first row bytes 0 to 9 touch block 0, and bytes 4000 to 4199 touch blocks 0 and 1, so
    // two blocks make 8192. Lengths of zero or less count nothing. With a block size below 2
    // nothing is rounded, so 7 bytes stay 7.
    const std::vector<Case> cases{
        {"overlapping block ranges", {extent(1, 0, 10), extent(1, 4000, 200)}, 4096, 8192},
        {"the same extent twice", {extent(1, 8192, 4096), extent(1, 8192, 4096)}, 4096, 4096},
        {"two devices", {extent(1, 0, 4096), extent(2, 0, 4096)}, 4096, 8192},
        {"touching ranges", {extent(1, 0, 4096), extent(1, 4096, 4096)}, 4096, 8192},
        {"empty extents", {extent(1, 0, 0), extent(1, 100, -5)}, 4096, 0},
        {"block size below 2", {extent(1, 3, 7)}, 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhysicalExtentUnion::uniqueBytes(c.extents, c.blockSize), c.unique) << c.label;

    std::vector<std::vector<PhysicalExtent>> disjoint{{extent(1, 0, 4096)}, {extent(1, 8192, 4096)}};
    EXPECT_EQ(PhysicalExtentUnion::sharedBytes(disjoint, 4096), 0);
    // 8192 bytes in each list and 8192 in their union: 16384 - 8192 are shared.
    std::vector<std::vector<PhysicalExtent>> clones{{extent(1, 0, 8192)}, {extent(1, 0, 8192)}};
    EXPECT_EQ(PhysicalExtentUnion::sharedBytes(clones, 4096), 8192);
}

TEST(PhysicalExtent, JsonHasExactlyItsFourNumbers) {
    PhysicalExtent extent{66306, 4096, 123456789, 8192};
    Json j = extent;
    // Whole objects are compared, so a missing, renamed or additional key fails as well as a wrong
    // number.
    EXPECT_EQ(j,
              Json::parse(
                  R"({"addressSpace":66306,"logicalOffset":4096,"physicalOffset":123456789,"length":8192})"));
    EXPECT_EQ(j.get<PhysicalExtent>(), extent);
}

} // namespace brevanto
