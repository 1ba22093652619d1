// The report's assembly (the scan's usage per volume, the ledgers, the group order), the
// extent analysis, and the Linux profile over fixture mount tables and sysfs.

#include "ScannerTests/FakeVolumePlatform.h"
#include "SystemDataInspector/SystemDataInspector.h"
#include "SystemDataInspector/SystemDataReportBuilder.h"
#include "SystemDataInspectorTests/ReportInputs.h"
#include "TestSupport/TempTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace brevanto;
using namespace brevanto::test;
namespace Builder = brevanto::SystemDataReportBuilder;

namespace {

// Shares its name with the maker in ReportInputs.h, which takes maps of categories; the arguments
// decide which one is called. Each usage counts one file, so a merged usage shows how many volumes
// went into it.
VolumeUsage usage(const char* node, std::int64_t bytes, std::uint64_t device = 1) {
    VolumeUsage u(device);
    u.deviceNode = node;
    u.mountPath = RawPath("/");
    u.allocatedBytes = bytes;
    u.files = 1;
    return u;
}

// The UUID and the name are derived from the identifier, so volumes with different identifiers
// differ in all three.
APFSVolume volume(const char* id, std::vector<std::string> roles, std::int64_t inUse = 100) {
    APFSVolume v;
    v.deviceIdentifier = id;
    v.uuid = std::string(id) + "-uuid";
    v.name = id;
    v.roles = std::move(roles);
    v.capacityInUse = inUse;
    return v;
}

// The fixed capacities leave 6,000 bytes in use, whatever the volumes say. The overhead test
// relies on that difference.
APFSContainer container(const char* reference, std::vector<APFSVolume> volumes) {
    APFSContainer c;
    c.reference = reference;
    c.capacityCeiling = 10'000;
    c.capacityFree = 4'000;
    c.volumes = std::move(volumes);
    return c;
}

// Keeps the order of the ledgers, because the tests compare order as well as content.
std::vector<std::string> ledgerIDs(const std::vector<PhysicalLedger>& ledgers) {
    std::vector<std::string> ids;
    for (const PhysicalLedger& ledger : ledgers)
        ids.push_back(ledger.deviceIdentifier);
    return ids;
}

std::vector<std::string> groupIDs(const SystemDataReport& report) {
    std::vector<std::string> ids;
    for (const SystemDataItem& group : report.groups)
        ids.push_back(group.id);
    return ids;
}

bool hasGroup(const SystemDataReport& report, std::string_view id) {
    return std::ranges::any_of(report.groups, [&](const SystemDataItem& g) { return g.id == id; });
}

} // namespace

// A snapshot mount counts with its live volume; the last usage seen names the entry;
// usages without a device node are left out; no scan gives nothing.
TEST(SystemDataAssembly, MeasuredUsageMergesASnapshotMountIntoItsVolume) {
    EXPECT_TRUE(Builder::measuredUsage(std::nullopt).empty());
    MeasuredScan scan;
    // The key is the device node without /dev/ and, for the first entry, without the snapshot's
    // own suffix. disk3s1s1 and disk3s1 so share the key disk3s1, and 10 and 20 bytes add up to
    // 30.
    scan.volumes = {usage("/dev/disk3s1s1", 10, 5), usage("/dev/disk3s1", 20, 6),
                    usage("/dev/disk3s5", 7, 7)};
    // Without a device node there is no key to file it under, so its 99 bytes must not turn up in
    // either entry.
    VolumeUsage unnamed(9);
    unnamed.allocatedBytes = 99;
    scan.volumes.push_back(unnamed);
    const auto byVolume = Builder::measuredUsage(scan);
    ASSERT_EQ(byVolume.size(), 2u);
    EXPECT_EQ(byVolume.at("disk3s1").allocatedBytes, 30);
    EXPECT_EQ(byVolume.at("disk3s1").deviceNode, "/dev/disk3s1");
    // The node was replaced by that of the second usage, but the device number remains that of the
    // first, 5 and not 6.
    EXPECT_EQ(byVolume.at("disk3s1").device, 5u);
    EXPECT_EQ(byVolume.at("disk3s5").allocatedBytes, 7);
}

// The ledgers: the scan's whole volumes and the startup data volume, the sealed system
// volume never, startup data first and then by identifier; no scan, the startup data
// volume only; without its container, none and no remainder group.
TEST(SystemDataAssembly, LedgersAndTheirOrder) {
    struct Case {
        const char* name;
        bool withScan;
        std::set<std::string> whole;
        std::optional<std::string> startup;
        std::vector<std::string> ledgers;
        bool unidentified;
    };
    const Case cases[] = {
        {"no scan", false, {}, "disk3s5", {"disk3s5"}, true},
        {"whole volumes after the startup one",
         true,
         {"disk3s7", "disk3s6", "disk3s5"},
         "disk3s5",
         {"disk3s5", "disk3s6", "disk3s7"},
         true},
        {"sealed volume left out", true, {"disk3s1", "disk3s5"}, "disk3s5", {"disk3s5"}, true},
        {"startup container missing", true, {"disk3s6"}, "disk9s1", {"disk3s6"}, false},
        {"no startup volume", true, {}, std::nullopt, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemDataInputs in = inputs();
        // Without a scan there is no set of whole volumes either, so the startup volume is the
        // only one left to give a ledger.
        if (!c.withScan)
            in.scan.reset();
        else
            in.scan->wholeVolumes = c.whole;
        in.startupDataVolume = c.startup;
        // The volumes are listed out of order on purpose, so a result that merely follows the
        // layout fails. disk3s1 has the System role and gets no ledger even when the scan covered
        // it whole.
        in.layout.containers = {container("disk3", {volume("disk3s1", {"System"}), volume("disk3s7", {}),
                                                    volume("disk3s5", {"Data"}), volume("disk3s6", {"VM"})})};
        // The scan holds no volume usages here, so a ledger must come about without any measured
        // bytes for its volume.
        const auto ledgers = Builder::makeLedgers(in, Builder::measuredUsage(in.scan));
        EXPECT_EQ(ledgerIDs(ledgers), c.ledgers);
        const SystemDataReport report = Builder::build(in);
        // The remainder group hangs on the startup volume's ledger. With disk9s1, which no
        // container lists, disk3s6 still gets a ledger but the group is absent.
        EXPECT_EQ(hasGroup(report, "group:unidentified"), c.unidentified);
        EXPECT_EQ(report.isScanComplete, c.withScan);
        // back() needs a group to be there, so it is asked only when the remainder group is
        // expected.
        if (c.unidentified) {
            EXPECT_EQ(report.groups.back().id, "group:unidentified");
        }
    }
}

// Container overhead is told for a container the layout listed, never for the one-volume
// records the pass made; the problems are the layout's, then the pass's.
TEST(SystemDataAssembly, ContainerOverheadOnlyForListedContainers) {
    SystemDataInputs in = inputs();
    in.startupDataVolume = "disk3s5";
    in.layout.containers = {
        container("disk3", {volume("disk3s5", {"Data"}, 5'000), volume("disk3s6", {}, 500)})};
    in.layout.problems = {"layout problem"};
    in.problems = {"pass problem"};
    in.fullDiskAccess = FullDiskAccessStatus::denied;
    SystemDataReport report = Builder::build(in);
    // Of the 10,000 bytes 4,000 are free and the volumes account for 5,000 and 500, which leaves
    // 500 for the container itself.
    EXPECT_EQ(report.containerOverheadBytes, 10'000 - 4'000 - 5'500);
    EXPECT_EQ(report.problems, (std::vector<std::string>{"layout problem", "pass problem"}));
    EXPECT_EQ(report.fullDiskAccess, "denied");
    EXPECT_EQ(report.scanFinishedAt, at(1000));

    // A startup group marks the containers as one-volume records. Nothing else has changed, so the
    // missing overhead is due to this line alone.
    in.startupGroup = {"disk3s5"};
    report = Builder::build(in);
    EXPECT_FALSE(report.containerOverheadBytes);
    in.startupDataVolume.reset();
    EXPECT_FALSE(Builder::build(in).containerOverheadBytes);
}

// The file groups explain the startup group's usage: "/" and a separate /home together.
TEST(SystemDataAssembly, DataUsageAddsTheStartupGroup) {
    SystemDataInputs in = inputs();
    in.scan->volumes = {usage("/dev/sda1", 100, 1), usage("/dev/dm-1", 50, 2), usage("/dev/sdb1", 7, 3)};
    const auto byVolume = Builder::measuredUsage(in.scan);
    // Without a startup volume nothing says which usage the file groups should explain, so there
    // is none.
    EXPECT_FALSE(Builder::dataUsage(in, byVolume));
    in.startupDataVolume = "sda1";
    // An empty group means the startup volume alone, 100 bytes.
    EXPECT_EQ(Builder::dataUsage(in, byVolume)->allocatedBytes, 100);
    in.startupGroup = {"sda1", "dm-1"};
    // 100 and 50 make 150, with one file from each volume. The 7 bytes of sdb1 stay out, as it is
    // not in the group.
    EXPECT_EQ(Builder::dataUsage(in, byVolume)->allocatedBytes, 150);
    EXPECT_EQ(Builder::dataUsage(in, byVolume)->files, 2);
}

// The groups: file groups first, then snapshots, virtual memory and open deleted files in
// their fixed order, the remainder last.
TEST(SystemDataAssembly, GroupsComeInTheirFixedOrder) {
    SystemDataInputs in = inputs();
    in.startupDataVolume = "disk3s5";
    in.layout.containers = {container("disk3", {volume("disk3s5", {"Data"})})};
    // A listing that failed still gives a snapshot group, so the report can show the reason.
    in.layout.snapshots["disk3s5"] = SnapshotListing::unavailable("not listed");
    in.swap = SwapUsage{4096, 4096, 0, false, at(10)};
    UnlinkedOpenFileReport unlinked;
    unlinked.files = {deleted(5, {UnlinkedOpenFile::Holder{}})};
    in.unlinked = unlinked;
    const std::vector<std::string> ids = groupIDs(Builder::build(in));
    // A group that is missing gets the position ids.size(), one past the last.
    const auto position = [&](std::string_view id) { return std::ranges::find(ids, id) - ids.begin(); };
    // Asserts that the last of the three groups is present. With the two comparisons below, each
    // position is smaller than the next, so the other two must be present as well.
    ASSERT_LT(position("group:unlinked"), static_cast<long>(ids.size()));
    EXPECT_LT(position("group:snapshots"), position("group:virtualMemory"));
    EXPECT_LT(position("group:virtualMemory"), position("group:unlinked"));
    EXPECT_EQ(ids.back(), "group:unidentified");
}

// The extent analysis over an injected mapping: nothing, clones, a cancelled token and
// files the probe could not map completely.
TEST(SystemDataAssembly, ExtentAnalysisCountsSharedBlocksOnce) {
    // One extent per file, varying in its physical place and length. Files whose extents lie at
    // the same place share their blocks.
    const auto extentsOf = [](std::int64_t physical, std::int64_t length) {
        return std::vector<PhysicalExtent>{{1, 0, physical, length}};
    };
    std::map<std::string, ExtentMeasurement> files;
    // Every file claims 8192 allocated bytes, even /cut with 4096 mapped and /gone with none, so
    // the totals below show whether mapped or claimed bytes are summed.
    const auto add = [&](const char* path, std::vector<PhysicalExtent> extents,
                         ExtentMeasurement::State state) {
        ExtentMeasurement m;
        m.path = RawPath(path);
        m.allocatedBytes = 8192;
        m.blockSize = 4096;
        m.extents = std::move(extents);
        m.state = std::move(state);
        files[path] = m;
    };
    add("/a", extentsOf(0, 8192), ExtentMeasurement::Complete{});
    add("/a-clone", extentsOf(0, 8192), ExtentMeasurement::Complete{});
    add("/b", extentsOf(65536, 8192), ExtentMeasurement::Complete{});
    add("/cut", extentsOf(131072, 4096), ExtentMeasurement::Partial{"the extent limit was reached"});
    add("/gone", {}, ExtentMeasurement::Unavailable{"No such file or directory"});
    // Ignores the limits and the token, so a cancellation has to be noticed by the analysis
    // itself. A path that was not added makes at() throw.
    const SystemDataInspector::ExtentMeasurer measurer =
        [&](const RawPath& path, const PhysicalExtentProbe::Limits&, const ScanCancellation*) {
            return files.at(path.bytes());
        };
    const PhysicalExtentProbe::Limits limits{100, std::chrono::seconds(1)};
    const auto paths = [](std::initializer_list<const char*> names) {
        std::vector<RawPath> list;
        for (const char* name : names)
            list.emplace_back(name);
        return list;
    };

    struct Case {
        const char* name;
        std::vector<RawPath> candidates;
        bool cancelled;
        std::size_t files;
        std::int64_t separate, combined, incomplete;
    };
    // Separate adds up each file's mapped bytes and combined counts a shared block once: the two
    // clones give 16384 and 8192. In the incomplete case 8192 from /a and 4096 from /cut make
    // 12288, /gone adds nothing, and both of the latter are still listed and counted as
    // incomplete.
    const Case cases[] = {
        {"empty", {}, false, 0, 0, 0, 0},
        {"clones", paths({"/a", "/a-clone"}), false, 2, 16384, 8192, 0},
        {"separate", paths({"/a", "/b"}), false, 2, 16384, 16384, 0},
        {"cancelled", paths({"/a", "/b"}), true, 0, 0, 0, 0},
        {"incomplete", paths({"/a", "/cut", "/gone"}), false, 3, 12288, 12288, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanCancellation token;
        // Cancelled before the analysis begins, so not even the first file is measured.
        if (c.cancelled)
            token.cancel();
        const ExtentAnalysisSummary summary =
            SystemDataInspector::extentAnalysis(c.candidates, limits, &token, measurer);
        EXPECT_EQ(summary.files.size(), c.files);
        EXPECT_EQ(summary.separateBytes, c.separate);
        EXPECT_EQ(summary.combinedBytes, c.combined);
        EXPECT_EQ(summary.incompleteFiles, c.incomplete);
    }
    // The token may be null. The state of a file is the kind of failure, a colon and the reason
    // from the probe.
    const ExtentAnalysisSummary cut =
        SystemDataInspector::extentAnalysis(paths({"/cut", "/gone"}), limits, nullptr, measurer);
    EXPECT_EQ(cut.files[0].state, "partial: the extent limit was reached");
    // The extents that were mapped decide, not the 8192 bytes the file claims.
    EXPECT_EQ(cut.files[0].uniquePhysicalBytes, 4096);
    EXPECT_EQ(cut.files[1].state, "unavailable: No such file or directory");
}

// Real FIEMAP of files written here: each is mapped completely and, sharing nothing, the
// two totals agree with the blocks the files hold.
TEST(SystemDataAssembly, RealExtentsOfTemporaryFilesAreComplete) {
    TempTree tree;
    std::vector<RawPath> candidates;
    std::int64_t allocated = 0;
    for (int i = 0; i < 3; ++i) {
        // Files of 100,000, 200,000 and 300,000 bytes, each filled with its own letter so that no
        // two have equal contents.
        const std::string path =
            tree.writeFile("f" + std::to_string(i), std::string(100'000 * (i + 1), 'a' + i));
        // A file system may put off placing blocks until the data is written out. Syncing first
        // makes the block count and the extents describe the final state.
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::fsync(fd);
        ::close(fd);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // On Linux st_blocks counts units of 512 bytes, whatever the block size of the file
        // system.
        allocated += st.st_blocks * 512;
        candidates.emplace_back(path);
    }
    // No measurer is passed, so the real probe does the mapping.
    const ExtentAnalysisSummary summary =
        SystemDataInspector::extentAnalysis(candidates, {10'000, std::chrono::seconds(30)}, nullptr);
    ASSERT_EQ(summary.files.size(), 3u);
    // Some file systems can't report extents. The files lie in one folder, so the first one
    // answers for them all.
    if (summary.files[0].state.starts_with("unavailable: "))
        GTEST_SKIP() << "this file system is not mapped: " << summary.files[0].state;
    for (const auto& file : summary.files)
        EXPECT_EQ(file.state, "complete") << file.path.bytes();
    EXPECT_EQ(summary.incompleteFiles, 0);
    EXPECT_EQ(summary.separateBytes, summary.combinedBytes);
    EXPECT_EQ(summary.separateBytes, allocated);
}

namespace {

// A Linux machine of fixture mounts over the fixture sysfs and /dev, with statvfs figures
// for "/" and "/home".
struct LinuxMachine {
    TempTree tree;
    std::shared_ptr<FakeVolumePlatform> volumes;

    LinuxMachine() {
        makeDeviceTree(tree);
        volumes = std::make_shared<FakeVolumePlatform>(RawPath(tree.path("sys")), RawPath(tree.path("dev")));
        // 1000 blocks of 4096 bytes, of which 400 are free. The used space expected further down
        // is based on the 400 and not on the 350.
        volumes->figures["/"] = figures(4096, 1000, 400, 350);
        volumes->figures["/home"] = figures(4096, 500, 100, 90);
    }
    // The platform shares volumes with the machine and reads folders inside tree, so the machine
    // has to outlive it.
    std::shared_ptr<LinuxSystemDataPlatform> platform() const {
        return std::make_shared<LinuxSystemDataPlatform>(
            volumes, RawPath(tree.path("sys")), RawPath(tree.path("dev")), RawPath(tree.path("udev")));
    }
};

} // namespace

// The root's snapshots on Linux: a btrfs root or one on LVM says they are not listed,
// and the report shows that under its snapshot group; a plain partition has no group.
TEST(SystemDataAssembly, LinuxRootSnapshotsByFileSystemAndMapping) {
    struct Case {
        const char* name;
        MountSpec root;
        std::optional<std::string_view> reason;
    };
    // The last two roots are both ext4 and differ in their device, so the mapping alone tells LVM
    // from a plain partition. The btrfs root is on a plain partition, so there the file system
    // type decides.
    const Case cases[] = {
        {"btrfs",
         {"/", "btrfs", "/dev/sda1", makedev(0, 40)},
         LinuxSystemDataPlatform::btrfsSnapshotsUnlisted},
        {"lvm",
         {"/", "ext4", "/dev/mapper/vg-home", makedev(254, 1)},
         LinuxSystemDataPlatform::lvmSnapshotsUnlisted},
        {"partition", {"/", "ext4", "/dev/sda1", makedev(8, 1)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinuxMachine machine;
        machine.volumes->entries = {mountEntry(c.root)};
        TempTree home;
        const SystemDataInspector::Inspector inspector{RawPath(home.root()), machine.platform()};
        // No scan basis is given, so what the layout says about snapshots can come only from the
        // mounts.
        const SystemDataInputs in = inspector.inputs(std::nullopt, {}, nullptr, {});
        // Derives the key the same way as the platform does: /dev/sda1 becomes sda1 and
        // /dev/mapper/vg-home becomes mapper/vg-home.
        const std::string key = APFSVolume::volumeIdentifier(c.root.node);
        const SystemDataReport report = SystemDataReportBuilder::build(in);
        if (c.reason) {
            // Must hold before the next check, which looks the key up and dereferences its reason.
            ASSERT_TRUE(in.layout.snapshots.contains(key));
            EXPECT_EQ(*in.layout.snapshots.at(key).unavailableReason(), *c.reason);
            EXPECT_TRUE(hasGroup(report, "group:snapshots"));
        } else {
            EXPECT_TRUE(in.layout.snapshots.empty());
            EXPECT_FALSE(hasGroup(report, "group:snapshots"));
        }
    }
}

// "/" and a separate /home: a one-volume record each from statvfs (in use = size − free
// blocks, as df's Used), "/" the startup data volume with its ledger first, its figures
// read; /home's scanned usage in the file groups; no container overhead; /boot not.
TEST(SystemDataAssembly, LinuxSeparateHomeGivesTwoLedgersRootFirst) {
    LinuxMachine machine;
    // Of the four mounts only the root and /home may give a record; /boot and the tmpfs, which has
    // no disk behind it, are there to be left out.
    machine.volumes->entries = {mountEntry({"/", "ext4", "/dev/sda1", makedev(8, 1)}),
                                mountEntry({"/home", "ext4", "/dev/mapper/vg-home", makedev(254, 1)}),
                                mountEntry({"/boot", "ext4", "/dev/sdb1", makedev(8, 17)}),
                                mountEntry({"/run/user/0", "tmpfs", "tmpfs", makedev(0, 50)})};
    TempTree home;
    home.makeDirectory(".cache");
    const RawPath cache(home.path(".cache"));
    SystemDataInspector::ScanBasis basis;
    basis.scanID = 3;
    basis.measured.isComplete = true;
    // The names must be in the short form used as keys, without /dev/, or neither volume would
    // count as scanned whole.
    basis.measured.wholeVolumes = {"sda1", "mapper/vg-home"};
    basis.measured.volumes = {usage("/dev/sda1", 3'000'000, makedev(8, 1)),
                              usage("/dev/mapper/vg-home", 1'000'000, makedev(254, 1))};
    const SystemDataInspector::Measure measure =
        [&](const RawPath& path) -> std::optional<LocationMeasurement> {
        // Answers for the one cache folder and gives nullopt for any other path, so this is the
        // only location with a size.
        if (path == cache)
            return LocationMeasurement{.allocatedBytes = 800'000, .logicalBytes = 790'000, .fileCount = 9};
        return std::nullopt;
    };
    const SystemDataInspector::Inspector inspector{RawPath(home.root()), machine.platform()};
    const SystemDataInputs in = inspector.inputs(basis, {}, nullptr, measure);

    EXPECT_EQ(in.startupDataVolume, "sda1");
    EXPECT_EQ(in.startupGroup, (std::vector<std::string>{"sda1", "mapper/vg-home"}));
    ASSERT_EQ(in.layout.containers.size(), 2u);
    const APFSVolume& root = in.layout.containers[0].volumes.at(0);
    EXPECT_EQ(root.uuid, "1111-aaaa");
    EXPECT_EQ(root.roles, std::vector<std::string>{"Data"});
    // 600 used blocks of 4096 bytes make 2,457,600. With the 1,638,400 free bytes below, that adds
    // up to the ceiling of 4,096,000.
    EXPECT_EQ(root.capacityInUse, (1000 - 400) * 4096);
    EXPECT_EQ(in.layout.containers[0].capacityCeiling, 1000 * 4096);
    EXPECT_EQ(in.layout.containers[0].capacityFree, 400 * 4096);
    EXPECT_EQ(in.layout.containers[1].volumes.at(0).uuid, "2222-bbbb");
    EXPECT_EQ(in.layout.containers[1].volumes.at(0).capacityInUse, (500 - 100) * 4096);
    ASSERT_EQ(in.volumeUsage.size(), 1u);
    EXPECT_EQ(in.volumeUsage[0].mountPath, RawPath("/"));
    EXPECT_EQ(in.fullDiskAccess, FullDiskAccessStatus::unknown);
    EXPECT_TRUE(in.protectedVolumes.empty());

    const SystemDataReport report = SystemDataReportBuilder::build(in);
    EXPECT_EQ(ledgerIDs(report.ledgers), (std::vector<std::string>{"sda1", "mapper/vg-home"}));
    EXPECT_TRUE(report.ledgers[0].isStartupData);
    // The reported size is the 2,457,600 from statvfs and not the 3,000,000 bytes the scan counted
    // for this volume.
    EXPECT_EQ(report.ledgers[0].reportedBytes, (1000 - 400) * 4096);
    EXPECT_FALSE(report.containerOverheadBytes);
    EXPECT_EQ(report.fullDiskAccess, "unknown");
    const std::string cacheID = "loc:" + cache.bytes();
    // Below whatever catalogue folder holds the temporary home (/tmp itself is one).
    const auto holds = [&](auto& self, const SystemDataItem& item) -> bool {
        // A lambda can't refer to itself by name, so it is handed in as self and passed on to each
        // child. The search ends at the first item with the wanted identifier, at whatever depth.
        return item.id == cacheID || std::ranges::any_of(item.children, [&](const SystemDataItem& child) {
                   return self(self, child);
               });
    };
    EXPECT_TRUE(
        std::ranges::any_of(report.groups, [&](const SystemDataItem& group) { return holds(holds, group); }));
}
