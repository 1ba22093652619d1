#include "ScannerTests/FakeVolumePlatform.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/SystemDataInspector.h"
#include "SystemDataInspector/SystemDataReportBuilder.h"
#include "SystemDataInspectorTests/FakeSystemDataPlatform.h"
#include "TestSupport/StallingMount.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace brevanto;
using namespace brevanto::test;
using SystemDataInspector::Inspector;
using SystemDataInspector::Options;
using SystemDataInspector::ScanBasis;

namespace {

MountEntry mount(const char* source, const char* path, const char* type) {
    return mountEntry({path, type, source});
}

VolumeUsageMeasurement reading(const char* path, const char* node, std::int64_t size, std::int64_t free) {
    VolumeUsageMeasurement m;
    m.mountPath = RawPath(path);
    m.deviceNode = node;
    m.sizeBytes = size;
    m.freeBytes = free;
    m.availableBytes = free;
    m.usedBytes = size - free;
    return m;
}

// A Linux-shaped machine: "/" on vda1 with its one-volume record, /boot beside it.
std::shared_ptr<FakeSystemDataPlatform> machine() {
    auto os = std::make_shared<FakeSystemDataPlatform>();
    os->mountList = {mount("/dev/vda1", "/", "ext4"), mount("/dev/vda15", "/boot/efi", "vfat")};
    APFSVolume volume;
    volume.deviceIdentifier = "vda1";
    volume.roles = {"Data"};
    volume.capacityInUse = 600;
    APFSContainer container;
    container.reference = "vda1";
    container.capacityCeiling = 1000;
    container.capacityFree = 400;
    container.volumes = {volume};
    os->passLayout.layout.containers = {container};
    os->passLayout.madeVolumes = {"vda1"};
    os->readings["/"] = reading("/", "/dev/vda1", 1000, 400);
    os->swapUsage = SwapUsage{};
    return os;
}

ScanBasis basis() {
    ScanBasis b;
    b.scanID = 9;
    b.measured.isComplete = true;
    return b;
}

SystemDataInspector::Measure nothingMeasured() {
    return [](const RawPath&) { return std::optional<LocationMeasurement>(); };
}

} // namespace

// The pass asks the platform in its fixed order: permission, mounts, layout, the root's
// snapshots, the volume's figures, protected volumes and their walk, ownership, gaps,
// open deleted files, lsof and the extents (advanced only), swap, then capacity.
TEST(SystemDataInspector, AFullAdvancedPassAsksThePlatformInItsOrder) {
    auto os = machine();
    TempTree home;
    Options options;
    options.advanced = true;
    options.extentCandidates = {RawPath("/x/a"), RawPath("/x/b")};
    Inspector{RawPath(home.root()), os}.inputs(basis(), options, nullptr, nothingMeasured());
    EXPECT_EQ(os->calls(),
              (std::vector<std::string>{"fullDiskAccess", "mounts", "layout", "rootSnapshots:vda1",
                                        "volumeUsage", "protectedVolumes", "protectedContents", "ownership",
                                        "coverageGaps:0", "openDeletedFiles", "lsof", "extents:/x/a",
                                        "extents:/x/b", "swap", "capacity:/"}));

    auto plain = machine();
    options.advanced = false;
    const SystemDataInputs in =
        Inspector{RawPath(home.root()), plain}.inputs(basis(), options, nullptr, nothingMeasured());
    EXPECT_FALSE(in.extentAnalysis);
    for (const std::string& call : plain->calls())
        EXPECT_FALSE(call == "lsof" || call.starts_with("extents:")) << call;
}

// Problems: the volume failures first, then lsof's texts, then swap; the layout's own
// problems lead the report's list. lsof's files add nothing to any figure.
TEST(SystemDataInspector, ProblemsComeInTheOrderVolumeLsofSwap) {
    auto os = machine();
    os->readings.clear();
    os->swapUsage.reset();
    os->passLayout.layout.problems = {"sysfs: unreadable"};
    os->lsofReport.problem = "lsof exited with status 1";
    os->lsofReport.files = {UnlinkedFile{10, "a", "4", 100, "x"}, UnlinkedFile{11, "b", "5", 200, "y"},
                            UnlinkedFile{12, "c", "txt", 300, "z"}};
    TempTree home;
    Options options;
    options.advanced = true;
    const Inspector inspector{RawPath(home.root()), os};
    const SystemDataInputs in = inspector.inputs(std::nullopt, options, nullptr, nothingMeasured());
    const std::vector<std::string> expected{
        Sentence::value("/") + ": implausible volume figures: none set",
        "lsof: lsof exited with status 1",
        "lsof lists 3 deleted-file references, including memory-mapped files that hold no descriptor and "
        "repeats "
        "of the files above; none is added to any total.",
        "Swap usage could not be read.",
    };
    EXPECT_EQ(in.problems, expected);
    EXPECT_FALSE(in.unlinked->files.size());

    const SystemDataReport report = inspector.collect(std::nullopt, options, nullptr, nothingMeasured());
    ASSERT_EQ(report.problems.size(), 5u);
    EXPECT_EQ(report.problems[0], "sysfs: unreadable");
    EXPECT_EQ(std::vector<std::string>(report.problems.begin() + 1, report.problems.end()), expected);
}

// A quick pass neither walks protected volumes nor reads ownership, whatever the two
// switches say; a full pass does what they say.
TEST(SystemDataInspector, QuickPassReadsNoOwnershipAndWalksNothing) {
    struct Case {
        bool quick, inventory, contents;
        bool ownershipRead, walked;
    };
    const Case cases[] = {
        {true, true, true, false, false},  {true, false, false, false, false},
        {false, true, true, true, true},   {false, false, true, false, true},
        {false, true, false, true, false},
    };
    TempTree home;
    for (const Case& c : cases) {
        auto os = machine();
        os->owned.runningBundleIdentifiers = {"firefox"};
        Options options;
        options.quick = c.quick;
        options.includeApplicationInventory = c.inventory;
        options.includeProtectedVolumeContents = c.contents;
        const SystemDataInputs in =
            Inspector{RawPath(home.root()), os}.inputs(basis(), options, nullptr, nothingMeasured());
        const std::vector<std::string> calls = os->calls();
        const auto made = [&](const char* name) { return std::ranges::find(calls, name) != calls.end(); };
        SCOPED_TRACE(testing::Message() << c.quick << c.inventory << c.contents);
        EXPECT_EQ(made("ownership"), c.ownershipRead);
        EXPECT_EQ(made("protectedContents"), c.walked);
        EXPECT_EQ(in.appOwnership.has_value(), c.ownershipRead);
        // Without ownership and without a caller's list, nothing counts as running.
        EXPECT_EQ(in.activeBundleIdentifiers.size(), c.ownershipRead ? 1u : 0u);
    }
}

// Of 600 leftovers only the first 500 are visited; one the basis measured already is not
// asked again, and absent or unreadable answers store nothing.
TEST(SystemDataInspector, SixHundredLeftoversGiveFiveHundredMeasureCalls) {
    auto os = machine();
    for (int i = 0; i < 600; ++i) {
        OrphanCandidate leftover;
        leftover.path = RawPath("/leftover/" + std::to_string(i));
        os->owned.leftovers.push_back(leftover);
    }
    ScanBasis b = basis();
    int calls = 0;
    std::set<int> asked;
    const SystemDataInspector::Measure measure =
        [&](const RawPath& path) -> std::optional<LocationMeasurement> {
        if (!path.bytes().starts_with("/leftover/"))
            return std::nullopt;
        ++calls;
        const int i = std::stoi(path.bytes().substr(10));
        asked.insert(i);
        if (i % 3 == 0)
            return LocationMeasurement{.allocatedBytes = 5, .isUnreadable = true};
        if (i % 3 == 1)
            return LocationMeasurement{.allocatedBytes = 7};
        return std::nullopt;
    };
    TempTree home;
    Inspector{RawPath(home.root()), os}.inputs(b, Options{}, nullptr, measure);
    EXPECT_EQ(calls, 500);
    EXPECT_EQ(*asked.rbegin(), 499);

    calls = 0;
    asked.clear();
    b.leftoverMeasurements[RawPath("/leftover/0")] = LocationMeasurement{.allocatedBytes = 1};
    const SystemDataInputs in = Inspector{RawPath(home.root()), os}.inputs(b, Options{}, nullptr, measure);
    EXPECT_EQ(calls, 499);
    EXPECT_EQ(*asked.begin(), 1);
    EXPECT_EQ(*asked.rbegin(), 499);
    std::size_t expected = 1; // the basis's own
    for (int i = 1; i < 500; ++i)
        expected += i % 3 == 1;
    EXPECT_EQ(in.leftoverMeasurements.size(), expected);
    EXPECT_EQ(in.leftoverMeasurements.at(RawPath("/leftover/0")).allocatedBytes, 1);
    EXPECT_FALSE(in.leftoverMeasurements.contains(RawPath("/leftover/3")));

    // Without a basis nothing is measured at all.
    calls = 0;
    Inspector{RawPath(home.root()), machine()}.inputs(std::nullopt, Options{}, nullptr, measure);
    EXPECT_EQ(calls, 0);
}

// The catalogue: a location that is a folder is listed, one that is missing, a link or a
// special file is not; with a basis its value is the scan's answer; a token cancelled
// before the pass leaves the map empty.
TEST(SystemDataInspector, CatalogueLocationsAndCancellation) {
    TempTree home;
    home.makeDirectory(".cache");
    home.makeSymlink(".config", ".cache");
    ASSERT_EQ(::mkfifo(home.path("Downloads").c_str(), 0600), 0);
    const RawPath cache(home.path(".cache"));
    const Inspector inspector{RawPath(home.root()), machine()};

    int asked = 0;
    const SystemDataInspector::Measure measure =
        [&](const RawPath& path) -> std::optional<LocationMeasurement> {
        ++asked;
        if (path == cache)
            return LocationMeasurement{.allocatedBytes = 42};
        return std::nullopt;
    };
    const SystemDataInputs in = inspector.inputs(basis(), Options{}, nullptr, measure);
    ASSERT_TRUE(in.locations.contains(cache));
    EXPECT_EQ(in.locations.at(cache)->allocatedBytes, 42);
    EXPECT_FALSE(in.locations.contains(RawPath(home.path(".config"))));
    EXPECT_FALSE(in.locations.contains(RawPath(home.path("Downloads"))));
    EXPECT_FALSE(in.locations.contains(RawPath(home.path(".local/share"))));
    EXPECT_EQ(asked, static_cast<int>(in.locations.size()));

    const SystemDataInputs unscanned = inspector.inputs(std::nullopt, Options{}, nullptr, measure);
    ASSERT_TRUE(unscanned.locations.contains(cache));
    EXPECT_FALSE(unscanned.locations.at(cache));
    EXPECT_EQ(asked, static_cast<int>(in.locations.size()));
    EXPECT_FALSE(unscanned.scan);
    EXPECT_FALSE(unscanned.scanID);
    EXPECT_EQ(unscanned.droppedCoverageGaps, 0);
    EXPECT_FALSE(unscanned.coverageComparison);
    EXPECT_FALSE(unscanned.scannedPurgeableBytes);

    ScanCancellation cancelled;
    cancelled.cancel();
    const SystemDataReport report = inspector.collect(basis(), Options{}, &cancelled, measure);
    EXPECT_TRUE(inspector.inputs(basis(), Options{}, &cancelled, measure).locations.empty());
    EXPECT_FALSE(report.groups.empty()); // still a whole report: at least the remainder
}

// A home under /tmp: the temporary-files location holds it, but never counts its files,
// which stay the user's; a location beside it keeps its own figure.
TEST(SystemDataInspector, ALocationThatHoldsTheHomeLeavesTheHomesFilesOut) {
    TempTree tree;
    const std::string home = tree.makeDirectory("home");
    ASSERT_TRUE(home.starts_with("/tmp/")) << "the test's home lies below /tmp";
    const RawPath tmp("/tmp");
    const SystemDataInspector::Measure measure =
        [&](const RawPath& path) -> std::optional<LocationMeasurement> {
        if (path == tmp)
            return LocationMeasurement{.allocatedBytes = 160'000, .logicalBytes = 150'000, .fileCount = 12};
        if (path == RawPath(home))
            return LocationMeasurement{.allocatedBytes = 150'000, .logicalBytes = 149'000, .fileCount = 10};
        if (path == RawPath("/var/tmp"))
            return LocationMeasurement{.allocatedBytes = 7'000, .fileCount = 1};
        return std::nullopt;
    };
    const SystemDataInputs in =
        Inspector{RawPath(home), machine()}.inputs(basis(), Options{}, nullptr, measure);
    ASSERT_TRUE(in.locations.contains(tmp));
    ASSERT_TRUE(in.locations.at(tmp).has_value());
    EXPECT_EQ(in.locations.at(tmp)->allocatedBytes, 10'000);
    EXPECT_EQ(in.locations.at(tmp)->logicalBytes, 1'000);
    EXPECT_EQ(in.locations.at(tmp)->fileCount, 2);
    if (in.locations.contains(RawPath("/var/tmp"))) {
        EXPECT_EQ(in.locations.at(RawPath("/var/tmp"))->allocatedBytes, 7'000);
    }

    // A home the scan did not reach takes nothing out.
    const SystemDataInputs unreached =
        Inspector{RawPath(tree.path("elsewhere")), machine()}.inputs(basis(), Options{}, nullptr, measure);
    EXPECT_EQ(unreached.locations.at(tmp)->allocatedBytes, 160'000);
}

// A home that is a link (/home -> /var/home on image-based systems): the scan recorded
// the folders where the link leads, the pass names them through the home as given.
TEST(SystemDataInspector, ALinkedHomeIsMeasuredAndDiscoveredWhereTheScanSawIt) {
    TempTree tree;
    const std::string real = tree.makeDirectory("var/home/u");
    tree.makeDirectory("var/home/u/.cache");
    tree.makeDirectory("var/home/u/.mozilla");
    const std::string link = tree.makeSymlink("home-u", real);
    auto os = machine();
    OrphanCandidate leftover;
    leftover.path = RawPath(link + "/.config/gone-app");
    os->owned.leftovers = {leftover};

    ScanBasis b = basis();
    b.homeTwin = RawPath(real);
    DynamicStorageDiscovery::Candidate profile;
    profile.node.id = 5;
    profile.node.parentID = 4;
    profile.node.kind = NodeKind::directory;
    profile.node.measurement = StorageMeasurement{900, 800, 3, 2};
    profile.path = RawPath(real + "/.mozilla/firefox");
    b.discoveredDirectories = {profile};

    std::vector<std::string> asked;
    const SystemDataInspector::Measure measure =
        [&](const RawPath& path) -> std::optional<LocationMeasurement> {
        asked.push_back(path.bytes());
        if (path == RawPath(real + "/.cache"))
            return LocationMeasurement{.allocatedBytes = 42, .fileCount = 3};
        if (path == RawPath(real + "/.config/gone-app"))
            return LocationMeasurement{.allocatedBytes = 7};
        return std::nullopt;
    };
    const SystemDataInputs in = Inspector{RawPath(link), os}.inputs(b, Options{}, nullptr, measure);
    const RawPath cache(link + "/.cache");
    ASSERT_TRUE(in.locations.contains(cache)) << "kept under the home as given";
    ASSERT_TRUE(in.locations.at(cache).has_value());
    EXPECT_EQ(in.locations.at(cache)->allocatedBytes, 42);
    EXPECT_NE(std::ranges::find(asked, link + "/.cache"), asked.end()) << "the home as given first";
    ASSERT_EQ(in.leftoverMeasurements.size(), 1u);
    EXPECT_EQ(in.leftoverMeasurements.begin()->first, leftover.path);
    EXPECT_EQ(in.leftoverMeasurements.begin()->second.allocatedBytes, 7);
    ASSERT_EQ(in.discovery.directories.size(), 1u);
    EXPECT_EQ(in.discovery.directories[0].path, RawPath(link + "/.mozilla/firefox"));
    EXPECT_EQ(in.discovery.directories[0].allocatedBytes, 800);

    // Without the twin the scan's folders lie outside the home's roots, as before.
    b.homeTwin.reset();
    const SystemDataInputs without = Inspector{RawPath(link), os}.inputs(b, Options{}, nullptr, measure);
    EXPECT_FALSE(without.locations.at(cache).has_value());
    EXPECT_TRUE(without.discovery.directories.empty());
}

// The root's snapshot listing: asked with the device name less "/dev/" (a name without
// it unchanged) and stored under its key, unless the layout holds one for it already.
TEST(SystemDataInspector, RootSnapshotListingIsAskedOnlyWhenTheLayoutLacksIt) {
    TempTree home;
    const RawPath root(home.root());
    auto os = machine();
    os->rootListing = SnapshotListing::unavailable("not listed");
    SystemDataInputs in = Inspector{root, os}.inputs(std::nullopt, Options{}, nullptr, nothingMeasured());
    EXPECT_EQ(in.layout.snapshots.at("vda1"), SnapshotListing::unavailable("not listed"));

    auto held = machine();
    held->passLayout.layout.snapshots["vda1"] = SnapshotListing::listed({});
    held->rootListing = SnapshotListing::unavailable("not listed");
    in = Inspector{root, held}.inputs(std::nullopt, Options{}, nullptr, nothingMeasured());
    EXPECT_EQ(in.layout.snapshots.at("vda1"), SnapshotListing::listed({}));
    for (const std::string& call : held->calls())
        EXPECT_FALSE(call.starts_with("rootSnapshots")) << call;

    auto bare = machine();
    bare->mountList = {mount("rootfs", "/", "ext4")};
    in = Inspector{root, bare}.inputs(std::nullopt, Options{}, nullptr, nothingMeasured());
    const std::vector<std::string> calls = bare->calls();
    EXPECT_NE(std::ranges::find(calls, "rootSnapshots:rootfs"), calls.end());
    EXPECT_TRUE(in.layout.snapshots.empty()); // no answer stores nothing
}

// A volume mounted twice is read once, at its first mount; a mount outside the startup
// data volume's container is not read; without a data mount nothing is and capacity is
// read at "/".
TEST(SystemDataInspector, VolumeFiguresAreReadOnceAtTheFirstMount) {
    TempTree home;
    const RawPath root(home.root());
    auto os = machine();
    os->mountList.push_back(mount("/dev/vda1", "/srv/again", "ext4"));
    os->mountList.push_back(mount("/dev/vdb1", "/home", "ext4"));
    SystemDataInputs in = Inspector{root, os}.inputs(std::nullopt, Options{}, nullptr, nothingMeasured());
    EXPECT_EQ(os->readPaths(), std::vector<std::string>{"/"});
    ASSERT_EQ(in.volumeUsage.size(), 1u);
    EXPECT_EQ(in.startupDataVolume, "vda1");
    EXPECT_EQ(in.startupGroup, std::vector<std::string>{"vda1"});

    auto elsewhere = machine();
    elsewhere->dataMount = RawPath("/System/Volumes/Data");
    in = Inspector{root, elsewhere}.inputs(std::nullopt, Options{}, nullptr, nothingMeasured());
    EXPECT_FALSE(in.startupDataVolume);
    EXPECT_TRUE(elsewhere->readPaths().empty());
    EXPECT_TRUE(in.snapshots.empty());
    EXPECT_EQ(elsewhere->calls().back(), "capacity:/");
}

// The coverage comparison needs a previous scan; the newer gap count is the dropped
// issues plus the gap paths, and skipped places are no gaps.
TEST(SystemDataInspector, CoverageComparisonOnlyWithAPreviousScan) {
    TempTree home;
    ScanBasis b = basis();
    b.issues = {CoverageIssue{CoverageIssueKind::permissionDenied, RawPath("/a")},
                CoverageIssue{CoverageIssueKind::mountPointSkipped, RawPath("/b")},
                CoverageIssue{CoverageIssueKind::timedOut, RawPath("/c")}};
    b.droppedIssues = 4;
    const Inspector inspector{RawPath(home.root()), machine()};
    EXPECT_FALSE(inspector.inputs(b, Options{}, nullptr, nothingMeasured()).coverageComparison);

    b.previousScanID = 8;
    b.previousGapCount = 1;
    b.previousIssues = {CoverageIssue{CoverageIssueKind::permissionDenied, RawPath("/a")}};
    const SystemDataInputs in = inspector.inputs(b, Options{}, nullptr, nothingMeasured());
    ASSERT_TRUE(in.coverageComparison);
    EXPECT_EQ(in.coverageComparison->olderScanID, 8);
    EXPECT_EQ(in.coverageComparison->newerScanID, 9);
    EXPECT_EQ(in.coverageComparison->newerGapCount, 6);
    EXPECT_EQ(SystemDataInspector::gapPaths(b.issues), (std::vector<RawPath>{RawPath("/a"), RawPath("/c")}));
    EXPECT_EQ(in.droppedCoverageGaps, 4);
}

namespace {

constexpr const char* unansweredEvidence =
    "Its file system did not answer in time (a network or FUSE mount whose server is not responding), so it "
    "could not be read; its size is unknown.";

/// Measures every path as 7 bytes, noting it in `asked`.
SystemDataInspector::Measure measuredAt7(std::vector<RawPath>& asked) {
    return [&asked](const RawPath& path) -> std::optional<LocationMeasurement> {
        asked.push_back(path);
        return LocationMeasurement{.allocatedBytes = 7};
    };
}

/// The summaries of the evidence of the report's item for a location.
std::vector<std::string> evidenceOf(const SystemDataReport& report, const RawPath& path) {
    std::vector<std::string> summaries;
    if (std::optional<SystemDataItem> item = report.item("loc:" + path.displayString()))
        for (const StorageEvidence& evidence : item->evidence)
            summaries.push_back(evidence.summary);
    return summaries;
}

} // namespace

// A catalogue location at the mount point of a file system that does not answer, or
// below it, is reported unreadable, with why, and is never asked of the scan nor looked
// at. Locations elsewhere are listed as ever.
TEST(SystemDataInspector, ALocationOnAMountThatDoesNotAnswerIsUnreadable) {
    TempTree home;
    home.makeDirectory(".cache");
    home.makeDirectory(".ollama/models");
    const RawPath ollama(home.path(".ollama"));
    auto os = machine();
    os->mountList.push_back(mount("user@host:", home.path(".ollama").c_str(), "fuse.sshfs"));
    os->silent = {ollama};
    std::vector<RawPath> asked;
    const SystemDataInspector::Measure measure = measuredAt7(asked);
    const Inspector inspector{RawPath(home.root()), os};
    const SystemDataInputs in = inspector.inputs(basis(), Options{}, nullptr, measure);
    ASSERT_TRUE(in.locations.contains(ollama));
    ASSERT_TRUE(in.locations.at(ollama));
    EXPECT_TRUE(in.locations.at(ollama)->isUnreadable);
    const RawPath models(home.path(".ollama/models"));
    EXPECT_EQ(in.unansweredLocations, (std::set<RawPath>{ollama, models}));
    ASSERT_TRUE(in.locations.contains(models));
    ASSERT_TRUE(in.locations.at(models));
    EXPECT_TRUE(in.locations.at(models)->isUnreadable);
    EXPECT_TRUE(in.locations.contains(RawPath(home.path(".cache"))));
    for (const RawPath& path : asked)
        EXPECT_FALSE(ollama.isPrefix(path)) << path.bytes() << " was asked of the scan";

    for (const RawPath& location : {ollama, models}) {
        const std::vector<std::string> evidence = evidenceOf(SystemDataReportBuilder::build(in), location);
        EXPECT_NE(std::find(evidence.begin(), evidence.end(), unansweredEvidence), evidence.end())
            << location.bytes();
        // Nothing was seen there, either way: no "saw no files" beside it.
        for (const std::string& summary : evidence)
            EXPECT_EQ(summary.find("saw no files"), std::string::npos) << summary;
    }
    EXPECT_TRUE(evidenceOf(SystemDataReportBuilder::build(in), RawPath(home.path(".cache"))).size() > 0);
}

// On a mount that may hang but answered, a location is judged by what the mount told of
// it (no thread of the pass looks there itself): a folder it has is measured, one it has
// not is left out, whatever the folder beneath the mount point holds.
TEST(SystemDataInspector, ALocationOnAMountThatAnsweredIsJudgedByItsAnswer) {
    TempTree home;
    home.makeDirectory(".ollama");
    const RawPath ollama(home.path(".ollama"));
    const RawPath models(home.path(".ollama/models"));
    auto os = machine();
    os->mountList.push_back(mount("user@host:", home.path(".ollama").c_str(), "fuse.sshfs"));
    os->lookedStatuses = {{ollama, PathStatus{9, S_IFDIR | 0755}}, {models, PathStatus{9, S_IFDIR | 0755}}};
    std::vector<RawPath> asked;
    const SystemDataInspector::Measure measure = measuredAt7(asked);
    const Inspector inspector{RawPath(home.root()), os};
    SystemDataInputs in = inspector.inputs(basis(), Options{}, nullptr, measure);
    EXPECT_TRUE(in.unansweredLocations.empty());
    ASSERT_TRUE(in.locations.contains(models)) << "there on the mount, though not in the folder beneath it";
    EXPECT_EQ(in.locations.at(models)->allocatedBytes, 7);
    EXPECT_NE(std::find(asked.begin(), asked.end(), models), asked.end());

    os->lookedStatuses = {{ollama, PathStatus{9, S_IFDIR | 0755}}, {models, std::unexpected(ENOENT)}};
    in = inspector.inputs(basis(), Options{}, nullptr, measure);
    EXPECT_TRUE(in.locations.contains(ollama));
    EXPECT_FALSE(in.locations.contains(models));
}

// The same on this machine's kernel, with a FUSE file system of the tests' own that
// stopped answering, mounted in a home of a temporary tree, once silent altogether and
// once still answering for its figures (statfs) while every lookup and attribute read
// waits; the scan's gap below the mount is reported without its metadata being read.
class SystemDataInspectorOnAStalledMount : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Stalls, SystemDataInspectorOnAStalledMount, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AnsweringItsFigures" : "Silent";
                         });

TEST_P(SystemDataInspectorOnAStalledMount, ThePassEndsWithTheLocationUnreadable) {
    if (!test::inOwnMountNamespace())
        return;
    TempTree tree;
    tree.makeDirectory("home/.cache");
    const std::string ollama = tree.makeDirectory("home/.ollama");
    test::StallingMount mount(BREVANTO_STALLING_FUSE, ollama, "fuse.sshfs", true, GetParam());
    if (!mount.mounted())
        GTEST_SKIP() << "no FUSE file system may be mounted here: " << mount.failure();

    ScanBasis stored = basis();
    stored.issues = {
        CoverageIssue{CoverageIssueKind::timedOut, RawPath(ollama + "/models/blobs"), ETIMEDOUT, 3},
        CoverageIssue{CoverageIssueKind::timedOut, RawPath(ollama), ETIMEDOUT, 2}};
    Options quick;
    quick.quick = true;
    const Inspector inspector{RawPath(tree.path("home")), std::make_shared<LinuxSystemDataPlatform>()};
    const SystemDataInputs in = inspector.inputs(stored, quick, nullptr, nothingMeasured());
    ASSERT_TRUE(in.locations.contains(RawPath(ollama)));
    ASSERT_TRUE(in.locations.at(RawPath(ollama)));
    EXPECT_TRUE(in.locations.at(RawPath(ollama))->isUnreadable);
    EXPECT_EQ(in.unansweredLocations, (std::set<RawPath>{RawPath(ollama), RawPath(ollama + "/models")}));
    EXPECT_TRUE(in.locations.contains(RawPath(tree.path("home/.cache"))));
    EXPECT_EQ(in.coverageGaps.size(), 2u);
    EXPECT_EQ(test::threadsWaitingOnFuse(), 0);
    const std::vector<std::string> evidence = evidenceOf(SystemDataReportBuilder::build(in), RawPath(ollama));
    EXPECT_NE(std::find(evidence.begin(), evidence.end(), unansweredEvidence), evidence.end());
}
