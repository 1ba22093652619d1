// One pass over this machine through the Linux profile, beside the peer tools: df for
// "/", swapon for swap, lsof for deleted files still open.

#include "SystemDataInspector/SystemDataExport.h"
#include "SystemDataInspector/SystemDataInspector.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;
using namespace brevanto::test;

namespace {

const SystemDataItem* findItem(const std::vector<SystemDataItem>& items, std::string_view id) {
    for (const SystemDataItem& item : items) {
        if (item.id == id)
            return &item;
        if (const SystemDataItem* found = findItem(item.children, id))
            return found;
    }
    return nullptr;
}

} // namespace

TEST(SystemDataInspector, ARealPassAgreesWithDfSwaponAndLsof) {
    TempTree tree;
    const std::string file = tree.writeFile("held.bin", std::string(2'000'000, 'x'));
    RunningProgram sleeper({"/bin/sleep", "300"}, {}, false, {{3, file}});
    ASSERT_TRUE(sleeper.started());
    ASSERT_EQ(::unlink(file.c_str()), 0);
    // A memory file holds no disk space: it is never among the deleted files.
    const int memory = ::memfd_create("sd-memory-probe", 0);
    ASSERT_GE(memory, 0);
    ASSERT_EQ(::ftruncate(memory, 1 << 20), 0);

    SystemDataInspector::Options options;
    options.advanced = true;
    options.quick = true;
    const SystemDataInspector::Inspector inspector{RawPath(tree.path("home")), SystemDataPlatform::current()};
    const SystemDataReport report = inspector.collect(std::nullopt, options, nullptr, {});

    // "/": its ledger's size is df's exactly; in use is df's Used, within what other
    // builds on this machine write meanwhile.
    const std::optional<ProgramRun> df = runProgram({"/usr/bin/df", "-B1", "--output=used,size", "/"});
    ASSERT_TRUE(df && df->exitStatus == 0);
    std::istringstream lines(df->output);
    std::string header;
    std::int64_t used = 0, size = 0;
    std::getline(lines, header);
    lines >> used >> size;
    ASSERT_FALSE(report.ledgers.empty());
    const PhysicalLedger& root = report.ledgers[0];
    EXPECT_TRUE(root.isStartupData);
    EXPECT_EQ(root.volumeSizeBytes, size);
    EXPECT_NEAR(static_cast<double>(root.reportedBytes), static_cast<double>(used), 512.0 * 1024 * 1024);
    EXPECT_FALSE(report.containerOverheadBytes);
    EXPECT_EQ(report.fullDiskAccess, "unknown");

    // Swap: the sums of swapon's areas on disk (zram pages stay in memory).
    ASSERT_TRUE(report.swap);
    std::int64_t swapSize = 0, swapUsed = 0;
    if (const std::optional<ProgramRun> swapon =
            runProgram({"/usr/sbin/swapon", "--show=NAME,SIZE,USED", "--bytes", "--noheadings", "--raw"});
        swapon && swapon->exitStatus == 0) {
        std::istringstream areas(swapon->output);
        std::string name;
        std::int64_t areaSize = 0, areaUsed = 0;
        while (areas >> name >> areaSize >> areaUsed)
            if (!name.starts_with("/dev/zram")) {
                swapSize += areaSize;
                swapUsed += areaUsed;
            }
    }
    EXPECT_EQ(report.swap->totalBytes, swapSize);
    EXPECT_NEAR(static_cast<double>(report.swap->usedBytes), static_cast<double>(swapUsed),
                64.0 * 1024 * 1024);

    // The removed file the sleep holds is under its process; lsof's count is only a note.
    const SystemDataItem* process =
        findItem(report.groups, "unlinked-process:" + std::to_string(sleeper.pid()));
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(process->children.size(), 1u);
    EXPECT_EQ(process->children[0].title, "held.bin");
    if (::access("/usr/bin/lsof", X_OK) == 0) {
        EXPECT_TRUE(std::ranges::any_of(report.problems, [](const std::string& p) {
            return p.starts_with("lsof lists ") && p.ends_with("none is added to any total.");
        }));
    }
    const SystemDataItem* deletedFiles = findItem(report.groups, "group:unlinked");
    ASSERT_NE(deletedFiles, nullptr);
    const auto namesMemory = [](auto& self, const SystemDataItem& item) -> bool {
        return item.title.find("sd-memory-probe") != std::string::npos ||
               std::ranges::any_of(item.children,
                                   [&](const SystemDataItem& child) { return self(self, child); });
    };
    EXPECT_FALSE(namesMemory(namesMemory, *deletedFiles));
    ::close(memory);
    ASSERT_TRUE(report.extentAnalysis);
    EXPECT_TRUE(report.extentAnalysis->files.empty());

    // Its export gives the free space of "/" as df's Avail, in every member that says
    // free, and the administrator's reserve as df leaves it out of Used and Avail.
    const std::optional<ProgramRun> avail =
        runProgram({"/usr/bin/df", "-B1", "--output=used,avail,size", "/"});
    ASSERT_TRUE(avail && avail->exitStatus == 0);
    std::istringstream figures(avail->output);
    std::int64_t dfUsed = 0, dfAvail = 0, dfSize = 0;
    std::getline(figures, header);
    figures >> dfUsed >> dfAvail >> dfSize;
    const auto document = SystemDataExport::json(report, SystemDataExport::Redactor("", false));
    ASSERT_TRUE(document.has_value());
    const Json exported = Json::parse(*document);
    const Json& ledger = exported["ledgers"][0];
    const Json& volume = exported["volumes"][0];
    ASSERT_EQ(volume["mountPath"], "/");
    // Other builds on this machine write meanwhile.
    constexpr double drift = 512.0 * 1024 * 1024;
    for (const Json* free :
         {&ledger["independentFreeBytes"], &volume["freeBytes"], &exported["capacity"]["freeBytes"]})
        EXPECT_NEAR(free->get<double>(), static_cast<double>(dfAvail), drift);
    EXPECT_EQ(ledger["independentFreeBytes"], ledger["independentAvailableBytes"]);
    EXPECT_NEAR(volume["reservedBytes"].get<double>(), static_cast<double>(dfSize - dfUsed - dfAvail), drift);
    EXPECT_EQ(volume["reservedBytes"], ledger["independentReservedBytes"]);
}
