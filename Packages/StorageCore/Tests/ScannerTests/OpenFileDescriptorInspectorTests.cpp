#include "Scanner/ChildProcess.h"
#include "Scanner/OpenFileDescriptorInspector.h"
#include "ScannerTests/DeletedFileHolder.h"
#include "ScannerTests/FakeSystemCalls.h"
#include "ScannerTests/StalledFiles.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace brevanto {

namespace {

// The user the inspector is told to inspect for; a process added with another uid must stay out of
// the report.
constexpr std::uint32_t me = 501;

// Answers from its own maps instead of /proc. A pid that is in `ids` but not in `processes` looks
// like a process that ended after the list was read: it has no info, and its descriptors fail with
// ENOENT.
class FakeProcessDescriptors final : public ProcessDescriptors {
public:
    // What one process shows. An error in `descriptors` is the errno of listing them, and empty
    // `mounts` mean that its mount table could not be read, which is not the same as a table
    // without entries.
    struct Process {
        std::optional<ProcessInfo> info;
        std::expected<std::vector<std::int32_t>, int> descriptors = std::vector<std::int32_t>{};
        std::map<std::int32_t, DescriptorFile> files{};
        std::optional<std::vector<MountEntry>> mounts{};
        std::vector<MappedFile> mappings{};
        /// What a map_files link leads to, by range; a range without one may not be followed.
        std::map<std::string, DescriptorFile> mapped{};
        std::optional<DescriptorFile> program{};
    };

    // Kept apart from `processes` so that a test can make the list itself fail or name a process
    // that is gone.
    std::expected<std::vector<std::int32_t>, int> ids = std::vector<std::int32_t>{};
    std::map<std::int32_t, Process> processes;
    /// Every descriptor whose file was asked for, as pid and descriptor.
    mutable std::vector<std::pair<std::int32_t, std::int32_t>> filesAsked;

    std::expected<std::vector<std::int32_t>, int> processIDs() const override { return ids; }
    std::optional<ProcessInfo> process(std::int32_t pid) const override {
        auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.info;
    }
    std::expected<std::vector<std::int32_t>, int> descriptors(std::int32_t pid) const override {
        auto it = processes.find(pid);
        return it == processes.end() ? std::unexpected(ENOENT) : it->second.descriptors;
    }
    std::optional<DescriptorFile> descriptor(std::int32_t pid, std::int32_t fd) const override {
        // Noted before the lookup, so a request counts even when it finds nothing. linkTarget()
        // does not note anything, which lets a test prove that the link text alone settled a case.
        filesAsked.emplace_back(pid, fd);
        return find(pid, fd);
    }
    std::optional<std::string> linkTarget(std::int32_t pid, std::int32_t fd) const override {
        std::optional<DescriptorFile> file = find(pid, fd);
        return file ? std::optional<std::string>(file->linkTarget) : std::nullopt;
    }
    std::optional<std::vector<MountEntry>> mounts(std::int32_t pid) const override {
        auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.mounts;
    }
    std::vector<MappedFile> deletedMappings(std::int32_t pid) const override {
        auto it = processes.find(pid);
        return it == processes.end() ? std::vector<MappedFile>{} : it->second.mappings;
    }
    std::optional<DescriptorFile> mappedFile(std::int32_t pid, const MappedFile& mapping) const override {
        auto it = processes.find(pid);
        if (it == processes.end() || !it->second.mapped.contains(mapping.range))
            return std::nullopt;
        return it->second.mapped.at(mapping.range);
    }
    std::optional<std::string> programLink(std::int32_t pid) const override {
        auto it = processes.find(pid);
        if (it == processes.end() || !it->second.program)
            return std::nullopt;
        return it->second.program->linkTarget;
    }
    std::optional<DescriptorFile> program(std::int32_t pid) const override {
        auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.program;
    }
    // The memfd and System V entries in these tests carry this same device, 0:1, which marks them
    // as kernel memory rather than files on a disk.
    std::optional<std::uint64_t> kernelMemoryDevice() const override { return makedev(0, 1); }

    // Adds a process that can be read in full; tests then change its entry in `processes` to make
    // something fail. Processes are listed in the order they are added, not by pid. `ids` must
    // hold a list, not an error, when this is called.
    void add(std::int32_t pid, std::uint32_t uid, std::string command,
             std::map<std::int32_t, DescriptorFile> files) {
        // The numbers have to be collected before `files` is moved into the process below. They
        // come out ascending, as the map is ordered.
        std::vector<std::int32_t> fds;
        for (const auto& [fd, file] : files)
            fds.push_back(fd);
        processes[pid] =
            Process{ProcessInfo{uid, std::move(command)}, fds, std::move(files), standardMounts()};
        ids->push_back(pid);
    }

    // The IDs 32, 40 and 41 are what tests put into a file's mountID to place it on the disk, on
    // the tmpfs or on btrfs. An ID that is missing here, such as 99, makes a file whose mount has
    // left the table.
    static std::vector<MountEntry> standardMounts() {
        auto mount = [](const char* path, const char* type, std::uint64_t id, std::uint64_t device) {
            MountEntry entry;
            entry.mountPath = RawPath(path);
            entry.filesystemType = type;
            entry.mountID = id;
            entry.deviceID = device;
            return entry;
        };
        // The btrfs mount's device is the file system's; each of its subvolumes has its own.
        return {mount("/", "ext4", 32, makedev(254, 0)), mount("/dev/shm", "tmpfs", 40, makedev(0, 25)),
                mount("/srv", "btrfs", 41, makedev(0, 44))};
    }

private:
    // Serves both descriptor() and linkTarget(), so the two cannot disagree about a file. The
    // result is a copy, and an unknown pid or descriptor gives nothing.
    std::optional<DescriptorFile> find(std::int32_t pid, std::int32_t fd) const {
        auto it = processes.find(pid);
        if (it == processes.end())
            return std::nullopt;
        auto file = it->second.files.find(fd);
        return file == it->second.files.end() ? std::nullopt : std::optional<DescriptorFile>(file->second);
    }
};

// Has to equal the device of "/" in standardMounts(), since deleted() puts its files on that
// mount.
const std::uint64_t disk = makedev(254, 0);

/// A deleted file on the root file system (mount 32 of the standard mounts).
DescriptorFile deleted(std::uint64_t inode, std::int64_t size, std::int64_t blocks, std::string path = "") {
    // Without a path the name follows from the inode: deleted(5, 4096, 8) is shown as "/data/f5
    // (deleted)".
    if (path.empty())
        path = "/data/f" + std::to_string(inode);
    // A deleted file has both marks, a link count of 0 and the suffix on its link; tests undo one
    // or both to make a file that must not be reported. Blocks are units of 512 bytes, so 16 of
    // them are 8192 bytes allocated.
    DescriptorFile file{disk, inode, S_IFREG | 0644, 0, size, blocks, 0, path + " (deleted)"};
    file.mountID = 32;
    return file;
}

// Builds the text that id() of a reported file gives, device and inode joined by a colon. As text,
// inode 9 sorts above inode 10.
std::string onDisk(std::uint64_t inode) {
    return std::to_string(disk) + ":" + std::to_string(inode);
}

// The fixed time lets a test check that observedAt is the time handed in and not the clock's. The
// default limit is far above the number of processes a test adds.
UnlinkedOpenFileReport inspect(std::shared_ptr<FakeProcessDescriptors> fake,
                               std::int64_t maxProcesses = 8192) {
    return OpenFileDescriptorInspector(me, maxProcesses, std::move(fake))
        .inspect(Date::fromSecondsSince1970(7));
}

} // namespace

TEST(OpenFileDescriptorInspector, MergesHoldersOfEachDeletedFileAndSortsByAllocation) {
    auto fake = std::make_shared<FakeProcessDescriptors>();
    // The suffix alone would make this look deleted; the link count of 1 is what keeps it out of
    // the report.
    DescriptorFile linked = deleted(91, 100, 8, "/data/named"); // a name that ends in " (deleted)"
    linked.linkCount = 1;
    DescriptorFile folder = deleted(92, 100, 8);
    folder.mode = S_IFDIR | 0755;
    DescriptorFile pipe = deleted(93, 0, 0);
    pipe.mode = S_IFIFO | 0600;
    pipe.linkTarget = "pipe:[4711]";
    // memfd's mount is the kernel's own, in no table, with an anonymous device.
    DescriptorFile memfd = deleted(94, 100, 8, "/memfd:x");
    memfd.device = makedev(0, 1);
    memfd.mountID = 0;
    // Deleted, but on the tmpfs of mount 40, so it occupies memory and not disk and is left out.
    DescriptorFile shared = deleted(95, 100, 8, "/dev/shm/x");
    shared.device = makedev(0, 25);
    shared.mountID = 40;
    DescriptorFile named = deleted(96, 100, 8);
    named.linkCount = 1;
    named.linkTarget = "/data/open.txt";
    // Its mount was detached after it was opened; the disk still holds it.
    DescriptorFile detached = deleted(6, 1000, 2);
    // Mount 99 is in no table, as with the memfd above, but 8:1 is a disk's device and not the
    // kernel's memory, so this one is reported.
    detached.device = makedev(8, 1);
    detached.mountID = 99;
    // Descriptors 5 and 9 are the same file and have to end up in one holder as {5, 9}. Of the
    // ten, only inodes 1, 2 and 6 belong in the report.
    fake->add(10, me, "holder",
              {{3, linked},
               {4, folder},
               {5, deleted(1, 8000, 16, "/tmp/a")},
               {6, pipe},
               {7, memfd},
               {9, deleted(1, 8000, 16, "/tmp/a")},
               {11, deleted(2, 4096, 8)},
               {12, shared},
               {13, named},
               {14, detached}});
    fake->add(11, 0, "root", {{3, deleted(1, 8000, 16)}}); // another user's: not looked at
    // Shares inode 1 with process 10 under another path. The block count of -1 stands for an
    // unknown allocation and must come out as no value, not as a negative size.
    fake->add(12, me, "second", {{3, deleted(1, 8000, 16)}, {4, deleted(3, 0, 0)}, {8, deleted(4, 10, -1)}});
    fake->add(13, me, "refuses", {});
    // EACCES counts as a refusal and is told to the user, while ENOENT below means the process
    // ended and is no problem.
    fake->processes[13].descriptors = std::unexpected(EACCES);
    fake->add(14, me, "ended", {});
    fake->processes[14].descriptors = std::unexpected(ENOENT);
    // Without a mount table the file-system type a reader gave decides.
    DescriptorFile typed = deleted(97, 100, 8);
    typed.fileSystemType = TMPFS_MAGIC;
    fake->add(16, me, "unmounted", {{3, typed}, {4, deleted(5, 4096, 8)}});
    // Descriptor 3 is now recognised as memory by its file-system type alone, and descriptor 4,
    // which has no such type, is still reported.
    fake->processes[16].mounts.reset();
    fake->ids->push_back(15); // gone before its status was read
    // Has no entry either, so like 15 it is not counted as inspected.
    fake->ids->push_back(0);

    UnlinkedOpenFileReport report = inspect(fake);
    using Holder = UnlinkedOpenFile::Holder;
    const auto source = MeasurementSource::processDescriptors;
    // Largest allocation first, unknown last: 8192, 4096 twice, 1024, 0, none. The two of 4096 go
    // by identifier text, descending, so inode 5 precedes 2. Inode 1 keeps the path that process
    // 10 gave, not the /data/f1 of process 12.
    EXPECT_EQ(report.files,
              (std::vector<UnlinkedOpenFile>{
                  {disk,
                   1,
                   8000,
                   8192,
                   "/tmp/a",
                   {Holder{10, "holder", {5, 9}}, Holder{12, "second", {3}}},
                   source},
                  {disk, 5, 4096, 4096, "/data/f5", {Holder{16, "unmounted", {4}}}, source},
                  {disk, 2, 4096, 4096, "/data/f2", {Holder{10, "holder", {11}}}, source},
                  {makedev(8, 1), 6, 1000, 1024, "/data/f6", {Holder{10, "holder", {14}}}, source},
                  {disk, 3, 0, 0, "/data/f3", {Holder{12, "second", {4}}}, source},
                  {disk, 4, 10, std::nullopt, "/data/f4", {Holder{12, "second", {8}}}, source},
              }));
    // These are 10, 12, 13, 14 and 16: a process that refuses or ends while being read still
    // counts, but another user's (11) and those without a status (15 and 0) do not.
    EXPECT_EQ(report.processesInspected, 5);
    EXPECT_EQ(report.processesRefused, 1);
    EXPECT_EQ(report.problem,
              "1 of your processes did not allow their open files to be listed; results may be incomplete.");
    EXPECT_EQ(report.observedAt, Date::fromSecondsSince1970(7));
    // A descriptor whose file still has its name is never stat'ed.
    for (auto asked : {std::pair(10, 6), std::pair(10, 13)})
        EXPECT_EQ(std::ranges::count(fake->filesAsked, asked), 0) << asked.second;
}

TEST(OpenFileDescriptorInspector, FindsDeletedFilesHeldByAMappingOrAsTheRunningProgram) {
    auto fake = std::make_shared<FakeProcessDescriptors>();
    auto mapping = [](std::uint64_t device, std::uint64_t inode, std::string path, std::string range) {
        return MappedFile{device, inode, std::move(path), std::move(range)};
    };
    // A process that mapped a file and closed it; its map_files link may be followed.
    fake->add(20, me, "mapper", {});
    // Inodes 51 to 53 live in memory and must be dropped by device, 0:1 for the kernel's own and
    // 0:25 for the tmpfs.
    fake->processes[20].mappings = {mapping(disk, 50, "/data/big", "1000-2000"),
                                    // memfd, System V segments: the kernel's own memory
                                    mapping(makedev(0, 1), 51, "/memfd:x", "3000-4000"),
                                    mapping(makedev(0, 1), 52, "/SYSV00000000", "5000-6000"),
                                    // on the tmpfs of /dev/shm
                                    mapping(makedev(0, 25), 53, "/dev/shm/y", "7000-8000"),
                                    // a file whose name ends in " (deleted)"
                                    mapping(disk, 54, "/data/named", "9000-a000")};
    // Following the link is what supplies sizes: 102400 blocks of 512 bytes are the 52428800
    // expected below. For inode 54 it shows a link count of 1, so a file that maps alone would
    // call deleted is dropped.
    fake->processes[20].mapped = {{"1000-2000", deleted(50, 52428800, 102400, "/data/big")},
                                  {"9000-a000", deleted(54, 10, 8, "/data/named")}};
    fake->processes[20].mapped["9000-a000"].linkCount = 1;
    // A process running a program deleted since it started, which its maps show too, and
    // one running a program from a memfd.
    fake->add(21, me, "gone", {});
    // The program and its mapping are one file and give one holder, marked as the running program
    // and not as a mapping too.
    fake->processes[21].program = deleted(60, 43888, 88, "/data/gone");
    fake->processes[21].mappings = {mapping(disk, 60, "/data/gone", "400000-401000")};
    fake->add(22, me, "fromMemory", {});
    DescriptorFile memoryProgram = deleted(61, 1000, 8, "/memfd:runc");
    memoryProgram.device = makedev(0, 1);
    fake->processes[22].program = memoryProgram;
    DescriptorFile running = deleted(62, 100, 8, "/usr/bin/still-there");
    // This program still has its name, so nothing may be reported for process 23.
    running.linkCount = 1;
    running.linkTarget = "/usr/bin/still-there";
    fake->add(23, me, "named", {});
    fake->processes[23].program = running;
    // On btrfs: one process has the file open, whose descriptor shows its subvolume's
    // device; another maps it without being allowed to follow its link, and maps gives
    // the file system's device. One file, not two. A second file of another subvolume
    // with the same inode number is another file.
    fake->add(25, me, "btrfsMapper", {});
    // No links are given for these ranges, so neither mapping has figures of its own. Device and
    // inode are equal in both, which leaves the path to tell them apart. This process is added
    // before the one with the open descriptor, so the match has to work although the mapping is
    // met first.
    fake->processes[25].mappings = {mapping(makedev(0, 44), 257, "/srv/a/cache", "1000-2000"),
                                    mapping(makedev(0, 44), 257, "/srv/b/other", "3000-4000")};
    DescriptorFile onSubvolume = deleted(257, 8192, 16, "/srv/a/cache");
    // Device 0:46 differs from the 0:44 that maps shows; mount 41, whose table entry has 0:44, is
    // what connects the two.
    onSubvolume.device = makedev(0, 46);
    onSubvolume.mountID = 41;
    fake->add(24, me, "opener", {{3, onSubvolume}});
    // Open and mapped in one process: one holder.
    fake->add(26, me, "both", {{4, deleted(70, 4096, 8, "/data/both")}});
    fake->processes[26].mappings = {mapping(disk, 70, "/data/both", "1000-2000")};

    using Holder = UnlinkedOpenFile::Holder;
    const auto source = MeasurementSource::processDescriptors;
    // The merged btrfs file takes the subvolume's device and its sizes from the descriptor, and
    // its holders stay in listing order, 25 before 24. /srv/b/other was seen through maps alone,
    // so it keeps 0:44, has no sizes and sorts last.
    EXPECT_EQ(inspect(fake).files,
              (std::vector<UnlinkedOpenFile>{
                  {disk, 50, 52428800, 52428800, "/data/big", {Holder{20, "mapper", {}, true}}, source},
                  {disk, 60, 43888, 45056, "/data/gone", {Holder{21, "gone", {}, false, true}}, source},
                  {makedev(0, 46),
                   257,
                   8192,
                   8192,
                   "/srv/a/cache",
                   {Holder{25, "btrfsMapper", {}, true}, Holder{24, "opener", {3}}},
                   source},
                  {disk, 70, 4096, 4096, "/data/both", {Holder{26, "both", {4}, true}}, source},
                  {makedev(0, 44),
                   257,
                   std::nullopt,
                   std::nullopt,
                   "/srv/b/other",
                   {Holder{25, "btrfsMapper", {}, true}},
                   source},
              }));
}

TEST(OpenFileDescriptorInspector, CapsTheWalkAndSaysWhenTheListIsUnreadable) {
    auto many = std::make_shared<FakeProcessDescriptors>();
    // Ten files of equal allocation, each with its process's pid as inode, so that the inode in a
    // report tells which process was reached.
    for (std::int32_t pid = 1; pid <= 10; ++pid)
        many->add(pid, me, "p", {{3, deleted(static_cast<std::uint64_t>(pid), 1, 8)}});
    many->processes[1].descriptors = std::unexpected(EACCES);
    // Processes 1 and 2 use up the limit of 2, since a refusal counts towards it; 1 refuses, which
    // leaves inode 2 as the one file found.
    UnlinkedOpenFileReport report = inspect(many, 2);
    // The limit is told rather than the refusal, though both occurred.
    EXPECT_EQ(report.problem, "Only the first 2 processes were inspected.");
    EXPECT_EQ(report.processesInspected, 2);
    EXPECT_EQ(report.processesRefused, 1);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files[0].inode, 2u);

    // Equal allocations go by the identifier text, descending: ":9" before ":10".
    EXPECT_EQ(inspect(many).files.front().id(), onDisk(9));

    // A failed list and an empty one are treated alike: the inspecting process would itself be in
    // a list that was read properly.
    for (auto ids : {std::expected<std::vector<std::int32_t>, int>(std::unexpected(EACCES)),
                     std::expected<std::vector<std::int32_t>, int>(std::vector<std::int32_t>{})}) {
        auto none = std::make_shared<FakeProcessDescriptors>();
        none->ids = ids;
        UnlinkedOpenFileReport empty = inspect(none);
        EXPECT_EQ(empty.problem, "The process list could not be read.");
        EXPECT_TRUE(empty.files.empty());
        EXPECT_EQ(empty.processesInspected, 0);
        EXPECT_EQ(empty.processesRefused, 0);
    }
}

TEST(OpenFileDescriptorInspector, FindsAChildsDeletedFileButNotItsMemfd) {
    test::TempTree tree;
    test::DeletedFileHolder holder(tree, std::string(5000, 'x'));
    // A default inspector looks at the real processes of this system, so the report may hold files
    // of unrelated ones. The loop below keeps what the child holds.
    UnlinkedOpenFileReport report = OpenFileDescriptorInspector().inspect(Date::now());

    std::vector<UnlinkedOpenFile> held;
    for (const UnlinkedOpenFile& file : report.files)
        for (const UnlinkedOpenFile::Holder& h : file.holders)
            if (h.pid == holder.pid())
                held.push_back(file);
    // One file although the child has it open twice and holds a memfd besides: the descriptors are
    // merged and the memfd is left out.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(std::pair(held[0].device, held[0].inode), holder.identity());
    EXPECT_EQ(held[0].logicalBytes, 5000);
    EXPECT_EQ(held[0].displayPath, holder.path());
    EXPECT_EQ(held[0].holders, (std::vector<UnlinkedOpenFile::Holder>{
                                   {holder.pid(), test::DeletedFileHolder::command, {5, 9}}}));

    // lsof sees the same descriptors, and the memfd on 7 as well.
    if (::access("/usr/bin/lsof", X_OK) != 0)
        return;
    // +L1 selects files with fewer than one link, -a makes this a condition on top of the pid, and
    // -Ffn prints the descriptor and the name on lines of their own. That is why the texts looked
    // for below span two lines.
    auto listed =
        ChildProcess::run("/usr/bin/lsof", {"-nP", "-a", "-p", std::to_string(holder.pid()), "+L1", "-Ffn"},
                          std::chrono::seconds(12), 1 << 20);
    ASSERT_TRUE(listed);
    for (const char* line : {"\nf5\nn", "\nf9\nn", "\nf7\nn/memfd:brvmem"})
        EXPECT_NE(listed->output.find(line), std::string::npos) << line;
}

} // namespace brevanto

namespace brevanto {

namespace {

/// Which descriptors of these processes lsof lists with no link left, memory-only files
/// (memfd, /dev/shm) left out.
std::map<std::int32_t, std::set<std::int32_t>> lsofDeleted(const std::vector<pid_t>& pids) {
    // lsof takes several processes as one list joined by commas, such as "12,34".
    std::string list;
    for (pid_t pid : pids)
        list += (list.empty() ? "" : ",") + std::to_string(pid);
    auto listed = ChildProcess::run("/usr/bin/lsof", {"-nP", "-a", "-p", list, "+L1", "-Fpfn"},
                                    std::chrono::seconds(30), 1 << 20);
    std::map<std::int32_t, std::set<std::int32_t>> held;
    // An lsof that could not be run gives an empty map, which fails the caller's comparison
    // instead of passing unnoticed.
    if (!listed)
        return held;
    // lsof prints a process line, then for each file a descriptor line and a name line, so these
    // carry over from line to line until the name completes a row. Entries without a number, such
    // as "cwd" or "txt", set fd to -1 and are passed over.
    std::int32_t pid = 0, fd = -1;
    std::istringstream lines(listed->output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('p'))
            pid = std::stoi(line.substr(1));
        else if (line.starts_with('f'))
            fd = line.size() > 1 && std::isdigit(static_cast<unsigned char>(line[1]))
                     ? std::stoi(line.substr(1))
                     : -1;
        else if (line.starts_with('n') && fd >= 0 && !line.starts_with("n/memfd:") &&
                 !line.starts_with("n/dev/shm/"))
            held[pid].insert(fd);
    }
    return held;
}

} // namespace

TEST(OpenFileDescriptorInspector, NeverWaitsOnAFileSystemThatStoppedAnswering) {
    test::TempTree tree;
    // Another process holds a deleted file (and a memfd) on the disk.
    test::DeletedFileHolder holder(tree, std::string(5000, 'x'));
    // This process holds two files of the stalled file system: one that still has its
    // name, and one deleted.
    const std::string namedPath = tree.writeFile("stalled/named", "still here");
    const std::string gonePath = tree.writeFile("stalled/gone", std::string(3000, 'g'));
    // Opened while the names still exist; the descriptor keeps the second file alive after its
    // unlink below.
    UniqueFd named(::open(namedPath.c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd gone(::open(gonePath.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(named && gone);
    struct stat goneStatus {
    }, namedStatus{};
    // Read directly, not through the fake calls, and before the files are stalled, so the test
    // itself cannot be held up.
    ASSERT_EQ(::fstat(gone.get(), &goneStatus), 0);
    ASSERT_EQ(::fstat(named.get(), &namedStatus), 0);
    ASSERT_EQ(::unlink(gonePath.c_str()), 0);
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    test::FakeSystemCalls calls;
    // The stalled files are given by their links under /proc, the paths by which an inspector
    // would reach them.
    test::StalledFiles stalled(calls, {own + std::to_string(named.get()), own + std::to_string(gone.get())});

    // Handing over `calls` is what puts the stall between the reader and the system; with a
    // default reader, the test would prove nothing.
    auto processes = std::make_shared<LinuxProcessDescriptors>(RawPath("/proc"), calls);
    std::optional<UnlinkedOpenFileReport> report = stalled.answer(
        [&] { return OpenFileDescriptorInspector(::geteuid(), 8192, processes).inspect(Date::now()); });
    ASSERT_TRUE(report) << "the inspection waited on the stalled file system";
    // Stricter than getting an answer: an inspection that waited for a while and then gave up
    // would fail here.
    EXPECT_EQ(stalled.waits(), 0);

    std::map<std::int32_t, std::set<std::int32_t>> held;
    for (const UnlinkedOpenFile& file : report->files)
        for (const UnlinkedOpenFile::Holder& h : file.holders)
            if (h.pid == holder.pid() || h.pid == ::getpid()) {
                // Collects descriptors per process whatever file they belong to, so an extra one,
                // such as the child's memfd, would break the comparison below.
                held[h.pid].insert(h.descriptors.begin(), h.descriptors.end());
                EXPECT_NE(std::pair(file.device, file.inode),
                          std::pair(static_cast<std::uint64_t>(namedStatus.st_dev),
                                    static_cast<std::uint64_t>(namedStatus.st_ino)));
                // In this process only the deleted file may turn up, and its size has to be known
                // even though the file system does not answer.
                if (h.pid == ::getpid()) {
                    EXPECT_EQ(file.inode, goneStatus.st_ino);
                    EXPECT_EQ(file.logicalBytes, 3000);
                }
            }
    const std::map<std::int32_t, std::set<std::int32_t>> expected{
        {holder.pid(), {test::DeletedFileHolder::firstDescriptor, test::DeletedFileHolder::secondDescriptor}},
        {::getpid(), {gone.get()}}};
    EXPECT_EQ(held, expected);
    if (::access("/usr/bin/lsof", X_OK) == 0) {
        EXPECT_EQ(lsofDeleted({holder.pid(), ::getpid()}), expected);
    }
}

} // namespace brevanto

namespace brevanto {

namespace {

/// A child that maps a file into memory, closes its descriptor and goes on holding the
/// mapping until the test ends; the test deletes the file.
class MappingHolder {
public:
    // Also the process name the child sets for itself, which the kernel cuts to 15 bytes; a longer
    // one would no longer match the reported command.
    static constexpr const char* command = "brvmapper";

    // Returns once the file is mapped, so the caller may unlink it right away. Two pipes connect
    // parent and child: `ready` carries one byte saying whether the mapping worked, and release_
    // keeps the child waiting. Throws if a step fails, as with an empty file, since a mapping of
    // length 0 is refused.
    explicit MappingHolder(const std::string& path) {
        int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        int ready[2];
        if (file < 0 || ::fstat(file, &st) != 0 || ::pipe(ready) != 0 || ::pipe(release_) != 0)
            throw std::runtime_error("cannot set up the mapping holder");
        pid_ = ::fork();
        // The child has to close its own copy of release_[1]. As long as a write end is open its
        // last read cannot end, and the destructor would wait for it forever.
        if (pid_ == 0) {
            // Only system calls from here: the child of a threaded test process.
            ::prctl(PR_SET_NAME, command);
            // The mapping alone keeps the file's contents in existence once the descriptor is
            // closed and the name removed, which is the state the test is about.
            void* mapped = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, file, 0);
            ::close(file);
            ::close(release_[1]);
            char byte = mapped == MAP_FAILED ? 0 : 1;
            (void)::write(ready[1], &byte, 1);
            (void)::read(release_[0], &byte, 1); // until the test lets go
            ::_exit(0);
        }
        ::close(file);
        ::close(ready[1]);
        ::close(release_[0]);
        char byte = 0;
        // If the child dies without writing, read returns 0 here instead of blocking, because the
        // parent has closed its own copy of the write end.
        bool mapped = pid_ > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 1;
        ::close(ready[0]);
        if (!mapped)
            throw std::runtime_error("the mapping holder did not map its file");
    }
    // Closing the last write end ends the child's read, and it exits. This has to come before
    // waitpid, which would otherwise wait for a child that is still waiting itself.
    ~MappingHolder() {
        ::close(release_[1]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // A copy would close the same pipe end and wait for the same child a second time.
    MappingHolder(const MappingHolder&) = delete;
    MappingHolder& operator=(const MappingHolder&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    // After the constructor the parent keeps just the write end, [1], open.
    int release_[2] = {-1, -1};
};

/// What lsof lists of these processes as "DEL" (a deleted file mapped into memory) or
/// "txt" (the program text): process, that word and inode.
std::set<std::tuple<std::int32_t, std::string, std::uint64_t>>
lsofMappedAndPrograms(const std::vector<pid_t>& pids, bool deletedOnly) {
    std::string list;
    for (pid_t pid : pids)
        list += (list.empty() ? "" : ",") + std::to_string(pid);
    // The fields asked for are process, descriptor, inode and name; the parser below depends on
    // the name coming last for a file.
    std::vector<std::string> arguments{"-nP", "-w", "-a", "-p", list, "-Fpfin"};
    if (deletedOnly)
        arguments.insert(arguments.begin() + 2, "+L1");
    auto listed = ChildProcess::run("/usr/bin/lsof", arguments, std::chrono::seconds(30), 1 << 20);
    // A set, because a file mapped in several pieces may be listed more than once and should count
    // as one row.
    std::set<std::tuple<std::int32_t, std::string, std::uint64_t>> held;
    if (!listed)
        return held;
    std::int32_t pid = 0;
    std::string fd;
    std::uint64_t inode = 0;
    std::istringstream lines(listed->output);
    // Rows are added on the name line, from the process, descriptor and inode lines read before
    // it. Other kinds of entry, such as ordinary descriptors, are ignored there.
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('p'))
            pid = std::stoi(line.substr(1));
        else if (line.starts_with('f'))
            fd = line.substr(1);
        else if (line.starts_with('i'))
            inode = std::stoull(line.substr(1));
        else if (line.starts_with('n') && (fd == "DEL" || fd == "txt"))
            held.insert({pid, fd, inode});
    }
    return held;
}

} // namespace

TEST(OpenFileDescriptorInspector, FindsAMappedDeletedFileAndADeletedRunningProgramAsLsofDoes) {
    test::TempTree tree;
    // 50 MiB mapped by a child that closed its descriptor.
    const std::string mappedPath = tree.writeFile("mapped", std::string(50 << 20, 'm'));
    // Inode and block count have to be taken while the path still leads to the file; they identify
    // it in the report afterwards.
    struct stat mappedStatus {};
    ASSERT_EQ(::stat(mappedPath.c_str(), &mappedStatus), 0);
    MappingHolder mapper(mappedPath);
    ASSERT_EQ(::unlink(mappedPath.c_str()), 0);
    // A program whose file was deleted while it runs.
    const std::string programPath = tree.path("brvsleep");
    {
        // A copy is run so that the system's own program is not the one deleted. The streams have
        // to be closed by the end of this block, since Linux refuses to execute a file that is
        // open for writing.
        std::ifstream in("/bin/sleep", std::ios::binary);
        std::ofstream out(programPath, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(::chmod(programPath.c_str(), 0755), 0);
    struct stat programStatus {};
    ASSERT_EQ(::stat(programPath.c_str(), &programStatus), 0);
    test::RunningProgram sleeper({programPath, "300"});
    ASSERT_TRUE(sleeper.started());
    const std::string exe = "/proc/" + std::to_string(sleeper.pid()) + "/exe";
    // Until the child has executed the program, its exe link leads to another file, and an unlink
    // before that would make the start fail. Waits up to 1000 times 10 ms, about 10 seconds, for
    // the inode to match.
    for (int i = 0; i < 1000; ++i) {
        struct stat running {};
        if (::stat(exe.c_str(), &running) == 0 && running.st_ino == programStatus.st_ino)
            break;
        ::usleep(10'000);
    }
    ASSERT_EQ(::unlink(programPath.c_str()), 0);

    UnlinkedOpenFileReport report =
        OpenFileDescriptorInspector(::geteuid(), 8192, std::make_shared<LinuxProcessDescriptors>())
            .inspect(Date::now());
    // Uses lsof's words for the two ways of holding, so one expected set serves for both the
    // report and lsof.
    std::set<std::tuple<std::int32_t, std::string, std::uint64_t>> found;
    for (const UnlinkedOpenFile& file : report.files)
        for (const UnlinkedOpenFile::Holder& h : file.holders) {
            if (h.pid != mapper.pid() && h.pid != sleeper.pid())
                continue;
            // Neither child has its file open, so a descriptor listed here would mean the holding
            // was put down to the wrong cause.
            EXPECT_TRUE(h.descriptors.empty()) << h.command;
            if (h.memoryMapped)
                found.insert({h.pid, "DEL", file.inode});
            if (h.runningProgram)
                found.insert({h.pid, "txt", file.inode});
            if (file.inode == mappedStatus.st_ino) {
                EXPECT_EQ(h.command, MappingHolder::command);
                // Its figures are known where this process may follow map_files links.
                std::string link;
                std::ifstream maps("/proc/" + std::to_string(mapper.pid()) + "/maps");
                // The address range in front of the first space is also the name of the mapping's
                // entry in map_files.
                for (std::string line; std::getline(maps, line);)
                    if (line.find(" (deleted)") != std::string::npos &&
                        line.find(mappedPath) != std::string::npos)
                        link = line.substr(0, line.find(' '));
                struct stat through {};
                std::string mapFile = "/proc/" + std::to_string(mapper.pid()) + "/map_files/" + link;
                // Following such a link needs privileges the test may lack, so it tries for itself
                // which result to expect: the full 50 MiB, or a file reported without a size.
                if (::stat(mapFile.c_str(), &through) == 0) {
                    EXPECT_EQ(file.logicalBytes, 50 << 20);
                    EXPECT_EQ(file.allocatedBytes, mappedStatus.st_blocks * 512);
                } else {
                    EXPECT_EQ(file.logicalBytes, std::nullopt);
                }
                EXPECT_EQ(file.displayPath, mappedPath);
            } else if (file.inode == programStatus.st_ino) {
                // The kernel names a process after the file it executes, hence the name of the
                // copy and not "sleep".
                EXPECT_EQ(h.command, "brvsleep");
                EXPECT_EQ(file.logicalBytes, programStatus.st_size);
                EXPECT_EQ(file.allocatedBytes, programStatus.st_blocks * 512);
                EXPECT_EQ(file.displayPath, programPath);
            }
        }
    const std::set<std::tuple<std::int32_t, std::string, std::uint64_t>> expected{
        {mapper.pid(), "DEL", static_cast<std::uint64_t>(mappedStatus.st_ino)},
        {sleeper.pid(), "txt", static_cast<std::uint64_t>(programStatus.st_ino)}};
    EXPECT_EQ(found, expected);

    if (::access("/usr/bin/lsof", X_OK) != 0)
        return;
    // lsof lists the mapping as DEL and the program as txt; +L1 (no link left) keeps the
    // program, and the mapping too where lsof knows its link count.
    std::set<std::tuple<std::int32_t, std::string, std::uint64_t>> listed =
        lsofMappedAndPrograms({mapper.pid(), sleeper.pid()}, false);
    // lsof also lists program text that was not deleted, such as the mapper's own. Those rows are
    // dropped, so the comparison fails only if an expected row is missing.
    std::erase_if(listed, [&](const auto& row) { return !expected.contains(row); });
    EXPECT_EQ(listed, expected);
    // Asks about the program alone, because whether +L1 keeps the mapping depends on what lsof
    // knows of its link count.
    EXPECT_TRUE(lsofMappedAndPrograms({sleeper.pid()}, true)
                    .contains({sleeper.pid(), "txt", static_cast<std::uint64_t>(programStatus.st_ino)}));
}

} // namespace brevanto

namespace brevanto {

TEST(LinuxProcessDescriptors, TheMapsOfAProcessGiveEachDeletedFileItMapsOnce) {
    test::TempTree tree;
    // The temporary folder takes the place of /proc, with 42 as the pid. Four lines must yield
    // nothing: [heap], the name with text after the suffix, the one with inode 0 and the one whose
    // device is not hexadecimal. The last line has no line break and must still be read.
    tree.writeFile("42/maps",
                   "00400000-00452000 r-xp 00000000 08:01 123                        /usr/bin/x (deleted)\n"
                   "00452000-00460000 rw-p 00052000 08:01 123                        /usr/bin/x (deleted)\n"
                   "7f00-7f10 rw-s 00000000 00:01 77                                 /memfd:x (deleted)\n"
                   "7f20-7f30 r--p 00000000 fe:00 99                                 /data/a b (deleted)\n"
                   "7f40-7f50 rw-p 00000000 00:00 0                                  [heap]\n"
                   "7f60-7f70 r--p 00000000 fe:00 98                    /data/kept (deleted) copy\n"
                   "7f80-7f90 r--p 00000000 fe:00 0                                  /zero (deleted)\n"
                   "7fa0-7fb0 r--p 00000000 zz:00 97                                 /odd (deleted)\n"
                   "00000000-00001000 r--p 00000000 fe:00 96                         /last (deleted)");
    LinuxProcessDescriptors processes{RawPath(tree.root())};
    // The two pieces of /usr/bin/x become one entry with the first range. Ranges lose their
    // leading zeros, 00400000 becoming 400000 and 00000000 becoming 0, as the kernel writes names
    // in map_files. The device is read as hexadecimal, fe being 254, and a space in a path is
    // kept.
    EXPECT_EQ(processes.deletedMappings(42),
              (std::vector<MappedFile>{{makedev(8, 1), 123, "/usr/bin/x", "400000-452000"},
                                       {makedev(0, 1), 77, "/memfd:x", "7f00-7f10"},
                                       {makedev(0xfe, 0), 99, "/data/a b", "7f20-7f30"},
                                       {makedev(0xfe, 0), 96, "/last", "0-1000"}}));
    EXPECT_TRUE(processes.deletedMappings(43).empty()) << "a process gone maps nothing";
    // A mapping's figures come through its map_files link.
    const std::string target = tree.writeFile("held", std::string(5000, 'h'));
    // The link's name is the range exactly as deletedMappings() gave it, which is how mappedFile()
    // finds it.
    tree.makeSymlink("42/map_files/7f20-7f30", target);
    std::optional<DescriptorFile> file =
        processes.mappedFile(42, {makedev(0xfe, 0), 99, "/data/a b", "7f20-7f30"});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sizeBytes, 5000);
    // No link exists for this range, so there are no figures, as when the kernel does not let the
    // link be followed.
    EXPECT_FALSE(processes.mappedFile(42, {makedev(8, 1), 123, "/usr/bin/x", "400000-452000"}));
}

} // namespace brevanto
