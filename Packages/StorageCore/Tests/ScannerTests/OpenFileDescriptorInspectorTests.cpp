#include "Scanner/ChildProcess.h"
#include "Scanner/OpenFileDescriptorInspector.h"
#include "ScannerTests/DeletedFileHolder.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <map>
#include <sys/stat.h>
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
    };

    std::expected<std::vector<std::int32_t>, int> ids = std::vector<std::int32_t>{};
    std::map<std::int32_t, Process> processes;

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
        auto it = processes.find(pid);
        if (it == processes.end())
            return std::nullopt;
        auto file = it->second.files.find(fd);
        return file == it->second.files.end() ? std::nullopt : std::optional<DescriptorFile>(file->second);
    }

    void add(std::int32_t pid, std::uint32_t uid, std::string command,
             std::map<std::int32_t, DescriptorFile> files) {
        std::vector<std::int32_t> fds;
        for (const auto& [fd, file] : files)
            fds.push_back(fd);
        processes[pid] = Process{ProcessInfo{uid, std::move(command)}, fds, std::move(files)};
        ids->push_back(pid);
    }
};

DescriptorFile deleted(std::uint64_t inode, std::int64_t size, std::int64_t blocks, std::string link = "") {
    return DescriptorFile{1, inode, S_IFREG | 0644, 0, size, blocks, EXT4_SUPER_MAGIC, std::move(link)};
}

UnlinkedOpenFileReport inspect(std::shared_ptr<FakeProcessDescriptors> fake,
                               std::int64_t maxProcesses = 8192) {
    return OpenFileDescriptorInspector(me, maxProcesses, std::move(fake))
        .inspect(Date::fromSecondsSince1970(7));
}

} // namespace

TEST(OpenFileDescriptorInspector, MergesHoldersOfEachDeletedFileAndSortsByAllocation) {
    auto fake = std::make_shared<FakeProcessDescriptors>();
    DescriptorFile memfd = deleted(90, 100, 8, "/memfd:x (deleted)");
    memfd.fileSystemType = TMPFS_MAGIC;
    DescriptorFile linked = deleted(91, 100, 8);
    linked.linkCount = 1;
    DescriptorFile folder = deleted(92, 100, 8);
    folder.mode = S_IFDIR | 0755;
    DescriptorFile pipe = deleted(93, 0, 0);
    pipe.mode = S_IFIFO | 0600;
    fake->add(10, me, "holder",
              {{3, linked},
               {4, folder},
               {5, deleted(1, 8000, 16, "/tmp/a (deleted)")},
               {6, pipe},
               {7, memfd},
               {9, deleted(1, 8000, 16, "/tmp/a (deleted)")},
               {11, deleted(2, 4096, 8)}});
    fake->add(11, 0, "root", {{3, deleted(1, 8000, 16)}}); // another user's: not looked at
    fake->add(12, me, "second", {{3, deleted(1, 8000, 16)}, {4, deleted(3, 0, 0)}, {8, deleted(4, 10, -1)}});
    fake->add(13, me, "refuses", {});
    fake->processes[13].descriptors = std::unexpected(EACCES);
    fake->add(14, me, "ended", {});
    fake->processes[14].descriptors = std::unexpected(ENOENT);
    fake->ids->push_back(15); // gone before its status was read
    fake->ids->push_back(0);

    UnlinkedOpenFileReport report = inspect(fake);
    using Holder = UnlinkedOpenFile::Holder;
    const auto source = MeasurementSource::processDescriptors;
    EXPECT_EQ(
        report.files,
        (std::vector<UnlinkedOpenFile>{
            {1, 1, 8000, 8192, "/tmp/a", {Holder{10, "holder", {5, 9}}, Holder{12, "second", {3}}}, source},
            {1, 2, 4096, 4096, std::nullopt, {Holder{10, "holder", {11}}}, source},
            {1, 3, 0, 0, std::nullopt, {Holder{12, "second", {4}}}, source},
            {1, 4, 10, std::nullopt, std::nullopt, {Holder{12, "second", {8}}}, source},
        }));
    EXPECT_EQ(report.processesInspected, 4);
    EXPECT_EQ(report.processesRefused, 1);
    EXPECT_EQ(report.problem,
              "1 of your processes did not allow their open files to be listed; results may be incomplete.");
    EXPECT_EQ(report.observedAt, Date::fromSecondsSince1970(7));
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

    // Equal allocations go by the identifier text, descending: "1:9" before "1:10".
    EXPECT_EQ(inspect(many).files.front().id(), "1:9");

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
