#include "Scanner/ChildProcess.h"
#include "Scanner/OpenFileDescriptorInspector.h"
#include "ScannerTests/DeletedFileHolder.h"
#include "ScannerTests/FakeSystemCalls.h"
#include "ScannerTests/StalledFiles.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace brevanto {

namespace {

constexpr std::uint32_t me = 501;

class FakeProcessDescriptors final : public ProcessDescriptors {
public:
    struct Process {
        std::optional<ProcessInfo> info;
        std::expected<std::vector<std::int32_t>, int> descriptors = std::vector<std::int32_t>{};
        std::map<std::int32_t, DescriptorFile> files{};
        std::optional<std::vector<MountEntry>> mounts{};
    };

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

    void add(std::int32_t pid, std::uint32_t uid, std::string command,
             std::map<std::int32_t, DescriptorFile> files) {
        std::vector<std::int32_t> fds;
        for (const auto& [fd, file] : files)
            fds.push_back(fd);
        processes[pid] =
            Process{ProcessInfo{uid, std::move(command)}, fds, std::move(files), standardMounts()};
        ids->push_back(pid);
    }

    static std::vector<MountEntry> standardMounts() {
        auto mount = [](const char* path, const char* type, std::uint64_t id) {
            MountEntry entry;
            entry.mountPath = RawPath(path);
            entry.filesystemType = type;
            entry.mountID = id;
            return entry;
        };
        return {mount("/", "ext4", 32), mount("/dev/shm", "tmpfs", 40)};
    }

private:
    std::optional<DescriptorFile> find(std::int32_t pid, std::int32_t fd) const {
        auto it = processes.find(pid);
        if (it == processes.end())
            return std::nullopt;
        auto file = it->second.files.find(fd);
        return file == it->second.files.end() ? std::nullopt : std::optional<DescriptorFile>(file->second);
    }
};

const std::uint64_t disk = makedev(254, 0);

/// A deleted file on the root file system (mount 32 of the standard mounts).
DescriptorFile deleted(std::uint64_t inode, std::int64_t size, std::int64_t blocks, std::string path = "") {
    if (path.empty())
        path = "/data/f" + std::to_string(inode);
    DescriptorFile file{disk, inode, S_IFREG | 0644, 0, size, blocks, 0, path + " (deleted)"};
    file.mountID = 32;
    return file;
}

std::string onDisk(std::uint64_t inode) {
    return std::to_string(disk) + ":" + std::to_string(inode);
}

UnlinkedOpenFileReport inspect(std::shared_ptr<FakeProcessDescriptors> fake,
                               std::int64_t maxProcesses = 8192) {
    return OpenFileDescriptorInspector(me, maxProcesses, std::move(fake))
        .inspect(Date::fromSecondsSince1970(7));
}

} // namespace

TEST(OpenFileDescriptorInspector, MergesHoldersOfEachDeletedFileAndSortsByAllocation) {
    auto fake = std::make_shared<FakeProcessDescriptors>();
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
    DescriptorFile shared = deleted(95, 100, 8, "/dev/shm/x");
    shared.device = makedev(0, 25);
    shared.mountID = 40;
    DescriptorFile named = deleted(96, 100, 8);
    named.linkCount = 1;
    named.linkTarget = "/data/open.txt";
    // Its mount was detached after it was opened; the disk still holds it.
    DescriptorFile detached = deleted(6, 1000, 2);
    detached.device = makedev(8, 1);
    detached.mountID = 99;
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
    fake->add(12, me, "second", {{3, deleted(1, 8000, 16)}, {4, deleted(3, 0, 0)}, {8, deleted(4, 10, -1)}});
    fake->add(13, me, "refuses", {});
    fake->processes[13].descriptors = std::unexpected(EACCES);
    fake->add(14, me, "ended", {});
    fake->processes[14].descriptors = std::unexpected(ENOENT);
    // Without a mount table the file-system type a reader gave decides.
    DescriptorFile typed = deleted(97, 100, 8);
    typed.fileSystemType = TMPFS_MAGIC;
    fake->add(16, me, "unmounted", {{3, typed}, {4, deleted(5, 4096, 8)}});
    fake->processes[16].mounts.reset();
    fake->ids->push_back(15); // gone before its status was read
    fake->ids->push_back(0);

    UnlinkedOpenFileReport report = inspect(fake);
    using Holder = UnlinkedOpenFile::Holder;
    const auto source = MeasurementSource::processDescriptors;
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
    EXPECT_EQ(report.processesInspected, 5);
    EXPECT_EQ(report.processesRefused, 1);
    EXPECT_EQ(report.problem,
              "1 of your processes did not allow their open files to be listed; results may be incomplete.");
    EXPECT_EQ(report.observedAt, Date::fromSecondsSince1970(7));
    // A descriptor whose file still has its name is never stat'ed.
    for (auto asked : {std::pair(10, 6), std::pair(10, 13)})
        EXPECT_EQ(std::ranges::count(fake->filesAsked, asked), 0) << asked.second;
}

TEST(OpenFileDescriptorInspector, CapsTheWalkAndSaysWhenTheListIsUnreadable) {
    auto many = std::make_shared<FakeProcessDescriptors>();
    for (std::int32_t pid = 1; pid <= 10; ++pid)
        many->add(pid, me, "p", {{3, deleted(static_cast<std::uint64_t>(pid), 1, 8)}});
    many->processes[1].descriptors = std::unexpected(EACCES);
    UnlinkedOpenFileReport report = inspect(many, 2);
    EXPECT_EQ(report.problem, "Only the first 2 processes were inspected.");
    EXPECT_EQ(report.processesInspected, 2);
    EXPECT_EQ(report.processesRefused, 1);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files[0].inode, 2u);

    // Equal allocations go by the identifier text, descending: ":9" before ":10".
    EXPECT_EQ(inspect(many).files.front().id(), onDisk(9));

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
    UnlinkedOpenFileReport report = OpenFileDescriptorInspector().inspect(Date::now());

    std::vector<UnlinkedOpenFile> held;
    for (const UnlinkedOpenFile& file : report.files)
        for (const UnlinkedOpenFile::Holder& h : file.holders)
            if (h.pid == holder.pid())
                held.push_back(file);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(std::pair(held[0].device, held[0].inode), holder.identity());
    EXPECT_EQ(held[0].logicalBytes, 5000);
    EXPECT_EQ(held[0].displayPath, holder.path());
    EXPECT_EQ(held[0].holders, (std::vector<UnlinkedOpenFile::Holder>{
                                   {holder.pid(), test::DeletedFileHolder::command, {5, 9}}}));

    // lsof sees the same descriptors, and the memfd on 7 as well.
    if (::access("/usr/bin/lsof", X_OK) != 0)
        return;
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
    std::string list;
    for (pid_t pid : pids)
        list += (list.empty() ? "" : ",") + std::to_string(pid);
    auto listed = ChildProcess::run("/usr/bin/lsof", {"-nP", "-a", "-p", list, "+L1", "-Fpfn"},
                                    std::chrono::seconds(30), 1 << 20);
    std::map<std::int32_t, std::set<std::int32_t>> held;
    if (!listed)
        return held;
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
    UniqueFd named(::open(namedPath.c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd gone(::open(gonePath.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(named && gone);
    struct stat goneStatus {
    }, namedStatus{};
    ASSERT_EQ(::fstat(gone.get(), &goneStatus), 0);
    ASSERT_EQ(::fstat(named.get(), &namedStatus), 0);
    ASSERT_EQ(::unlink(gonePath.c_str()), 0);
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    test::FakeSystemCalls calls;
    test::StalledFiles stalled(calls, {own + std::to_string(named.get()), own + std::to_string(gone.get())});

    auto processes = std::make_shared<LinuxProcessDescriptors>(RawPath("/proc"), calls);
    std::optional<UnlinkedOpenFileReport> report = stalled.answer(
        [&] { return OpenFileDescriptorInspector(::geteuid(), 8192, processes).inspect(Date::now()); });
    ASSERT_TRUE(report) << "the inspection waited on the stalled file system";
    EXPECT_EQ(stalled.waits(), 0);

    std::map<std::int32_t, std::set<std::int32_t>> held;
    for (const UnlinkedOpenFile& file : report->files)
        for (const UnlinkedOpenFile::Holder& h : file.holders)
            if (h.pid == holder.pid() || h.pid == ::getpid()) {
                held[h.pid].insert(h.descriptors.begin(), h.descriptors.end());
                EXPECT_NE(std::pair(file.device, file.inode),
                          std::pair(static_cast<std::uint64_t>(namedStatus.st_dev),
                                    static_cast<std::uint64_t>(namedStatus.st_ino)));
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
