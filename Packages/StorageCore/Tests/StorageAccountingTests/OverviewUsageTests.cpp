/*
 * Checks how scan results and volume figures become the segments, totals, ranges and texts of the
 * overview bar. Tests of the whole bar fill an Inputs record with a session, volumes, candidates
 * and perhaps a layout, call OverviewUsage::build and compare what it returns; others call the
 * static helpers directly. The sums follow one path: clone duplicates come off the measured size,
 * items that fit are drawn, and the rest is split into other scanned, not found, reserved and free
 * space. Expected texts are matched word for word, so rewording one in the code means changing it
 * here too.
 */
#include "StorageAccounting/OverviewUsage.h"
#include "StorageAccountingTests/IcuLocaleScope.h"
#include "StorageAccountingTests/OverviewFixtures.h"

#include <gtest/gtest.h>
#include <utility>

namespace brevanto {

namespace {

using namespace test;
using Case = OverviewUsage::Segment::Kind::Case;
using CauseKind = OverviewUsage::ResidualCause::Kind;
using Purpose = ScanRoot::Purpose;

// Reduces the bar to kind and bytes in drawing order, so one comparison covers the sizes, the
// order and the absence of extra segments.
std::vector<std::pair<Case, std::int64_t>> drawn(const OverviewUsage& bar) {
    std::vector<std::pair<Case, std::int64_t>> out;
    for (const auto& s : bar.segments)
        out.emplace_back(s.kind.value, s.bytes);
    return out;
}

// Keeps the order of the causes, which is part of what the tests expect.
std::vector<CauseKind> causeKinds(const OverviewUsage& bar) {
    std::vector<CauseKind> out;
    for (const auto& c : bar.causes)
        out.push_back(c.kind);
    return out;
}

// Gives the first segment of that kind, or null if the bar has none. The pointer leads into the
// bar, so the bar must outlive it. For scannedRoot, which can occur several times, index the
// segments instead.
const OverviewUsage::Segment* segment(const OverviewUsage& bar, Case kind) {
    for (const auto& s : bar.segments)
        if (s.kind.value == kind)
            return &s;
    return nullptr;
}

// The root of a Linux machine: 100 blocks, 30 free, 25 available to users.
Volume linuxRoot(VolumeCapacity capacity = {100, 25, std::nullopt, std::nullopt, 70}) {
    // The capacity starts with total and available and ends with the in-use figure. With 100, 25
    // and 70 the reserve is 100 - 70 - 25 = 5.
    return volume("/", "/", "/dev/sda2", "ext4", VolumeRole::startupData, capacity);
}

// The session total is left at 0 because the measured size in these examples comes from the
// per-volume usages. The root's purpose, startupVolumeRoot, marks the scan as one of the whole
// startup volume.
OverviewUsage::Inputs startupScanOf(const Volume& v, std::vector<VolumeUsage> usages,
                                    ScanState state = ScanState::completed, std::int64_t gapCount = 0) {
    OverviewUsage::Inputs in;
    in.session = session({root("/", Purpose::startupVolumeRoot)}, 0, std::move(usages), state, gapCount);
    in.volumes = {v};
    return in;
}

// Ids count up from 1 in list order, so a clone map entry {1, ...} refers to the first size given.
std::vector<FileNode> items(std::initializer_list<std::int64_t> sizes) {
    std::vector<FileNode> out;
    std::int64_t id = 1;
    for (std::int64_t size : sizes)
        out.push_back(item(id++, size));
    return out;
}

} // namespace

TEST(OverviewUsage, WorkedExamples) {
    // The eight items add up to 96 GB, and 4 GB of the total belong to no candidate. Seven items
    // are drawn, 95 GB together; the eighth, 1 GB, joins those 4 GB to make 5 GB of other scanned
    // data.
    OverviewUsage::Inputs folder100;
    folder100.session = session({root("/home/u/Work")}, 100 * GB, std::nullopt);
    folder100.candidates = items({40 * GB, 30 * GB, 10 * GB, 5 * GB, 5 * GB, 3 * GB, 2 * GB, 1 * GB});

    // Taking the 5 GB of duplicates off 55 GB leaves a budget of 50 GB. The first item shrinks
    // from 65 to 60 GB and still does not fit, so it is passed over. The 30 GB item fits, 25 GB no
    // longer does, and 20 GB remain as other scanned data.
    OverviewUsage::Inputs budget50;
    budget50.session = session({root("/home/u/Work")}, 55 * GB, std::nullopt);
    budget50.candidates = items({65 * GB, 30 * GB, 25 * GB});
    budget50.cloneDuplicates = OverviewUsage::CloneDuplicates{{1, 5 * GB}};

    // No in-use figure is given, so it is worked out as 64 - 24 = 40 GB. The scan measured 38 GB
    // of that, which leaves 2 GB not found.
    Volume stick = volume("STICK", "/media/u/STICK", "/dev/sdb1", "exfat", VolumeRole::userVolume,
                          {64 * GB, 24 * GB, std::nullopt, std::nullopt});
    OverviewUsage::Inputs exfat;
    exfat.volume = stick;
    exfat.volumes = {stick};
    exfat.session = session({root("/media/u/STICK")}, 38 * GB, {{usage("/dev/sdb1", 38 * GB)}});
    exfat.candidates = items({30 * GB});

    // More was measured (120 GB) than the volume reports in use (100 GB). The excess of 20 GB
    // becomes the overcount, no not-found segment is drawn, and the total grows to 120 + 100 = 220
    // GB.
    Volume roomy = linuxRoot({200 * GB, 100 * GB, std::nullopt, std::nullopt, 100 * GB});
    OverviewUsage::Inputs over = startupScanOf(roomy, {usage("/dev/sda2", 120 * GB)});

    // The volume lies on disk3 while the layout knows just disk5, so its own in-use figure cannot
    // be found. The bar shows 50 GB measured and 200 GB free; the other 250 GB of the 500 GB total
    // are not drawn.
    Volume sealed = volume("Macintosh HD", "/", "/dev/disk3s1s1", "apfs", VolumeRole::systemSealed,
                           {500 * GB, 200 * GB, std::nullopt, std::nullopt});
    OverviewUsage::Inputs noContainer = startupScanOf(sealed, {usage("/dev/disk3s1s1", 50 * GB)});
    noContainer.volume = sealed;
    noContainer.layout = StorageLayout{};
    noContainer.layout->containers = {
        apfsContainer("disk5", 10 * GB, 5 * GB, {apfsVolume("disk5s1", "Other", {"Data"}, 5 * GB)})};
    noContainer.candidates = items({20 * GB});

    // Of 70 in use 60 were measured, so 10 are not found; with 5 reserved and 25 free the bar
    // reaches 100.
    OverviewUsage::Inputs reserve = startupScanOf(linuxRoot(), {usage("/dev/sda2", 60)});
    // Free space of -5 is drawn as 0, and the reserve takes up the difference: 100 - 70 - 0 = 30.
    // Without that lower limit the segments could not add up to the size with non-negative widths.
    OverviewUsage::Inputs negativeFree =
        startupScanOf(linuxRoot({100, -5, std::nullopt, std::nullopt, 70}), {usage("/dev/sda2", 60)});

    struct Example {
        const char* label;
        OverviewUsage::Inputs inputs;
        OverviewUsage::Scope scope;
        std::vector<std::pair<Case, std::int64_t>> segments;
        std::int64_t totalBytes;
        std::int64_t overcount;
        std::vector<CauseKind> causes; // empty: not checked beyond the first
    } examples[] = {
        {"nothing at all", {}, OverviewUsage::Scope::folder, {}, 0, 0, {}},
        {"100 GB folder",
         folder100,
         OverviewUsage::Scope::folder,
         {{Case::scannedRoot, 40 * GB},
          {Case::scannedRoot, 30 * GB},
          {Case::scannedRoot, 10 * GB},
          {Case::scannedRoot, 5 * GB},
          {Case::scannedRoot, 5 * GB},
          {Case::scannedRoot, 3 * GB},
          {Case::scannedRoot, 2 * GB},
          {Case::otherScanned, 5 * GB}},
         100 * GB,
         0,
         {}},
        {"50 GB budget",
         budget50,
         OverviewUsage::Scope::folder,
         {{Case::scannedRoot, 30 * GB}, {Case::otherScanned, 20 * GB}},
         50 * GB,
         0,
         {}},
        {"64 GB exFAT with 24 GB free",
         exfat,
         OverviewUsage::Scope::volumes,
         {{Case::scannedRoot, 30 * GB},
          {Case::otherScanned, 8 * GB},
          {Case::notFound, 2 * GB},
          {Case::free, 24 * GB}},
         64 * GB,
         0,
         {CauseKind::metadata, CauseKind::changesSinceScan}},
        {"in use 100, measured 120",
         over,
         OverviewUsage::Scope::volumes,
         {{Case::otherScanned, 120 * GB}, {Case::free, 100 * GB}},
         220 * GB,
         20 * GB,
         {CauseKind::discrepancy, CauseKind::metadata, CauseKind::changesSinceScan}},
        {"APFS volume whose container is missing",
         noContainer,
         OverviewUsage::Scope::volumes,
         {{Case::scannedRoot, 20 * GB}, {Case::otherScanned, 30 * GB}, {Case::free, 200 * GB}},
         500 * GB,
         0,
         {CauseKind::layoutUnavailable}},
        // The ext4 reserve (free blocks beyond those available) is neither used nor free:
        // it stands on its own, and the bar adds up to the file system's size.
        {"Linux root with a reserve",
         reserve,
         OverviewUsage::Scope::volumes,
         {{Case::otherScanned, 60}, {Case::notFound, 10}, {Case::reserved, 5}, {Case::free, 25}},
         100,
         0,
         {CauseKind::metadata, CauseKind::changesSinceScan}},
        {"free reported as negative",
         negativeFree,
         OverviewUsage::Scope::volumes,
         {{Case::otherScanned, 60}, {Case::notFound, 10}, {Case::reserved, 30}, {Case::free, 0}},
         100,
         0,
         {CauseKind::metadata, CauseKind::changesSinceScan}},
    };
    for (const Example& e : examples) {
        // Names the example in any failure below, since all of them share the same assertions.
        SCOPED_TRACE(e.label);
        OverviewUsage bar = OverviewUsage::build(e.inputs);
        EXPECT_EQ(bar.scope, e.scope);
        EXPECT_EQ(drawn(bar), e.segments);
        EXPECT_EQ(bar.totalBytes, e.totalBytes);
        EXPECT_EQ(bar.overcountBytes, e.overcount);
        // The whole list is compared for each example, so an empty one means that the bar gives no
        // causes, as for the folder scans here.
        EXPECT_EQ(causeKinds(bar), e.causes);
        // A drawn item takes its colour from its place in the bar, not from its place among the
        // candidates. In the 50 GB budget example the second candidate is drawn first and so gets
        // colour 0.
        for (std::size_t i = 0; i < bar.segments.size(); ++i) {
            if (bar.segments[i].kind.value == Case::scannedRoot) {
                EXPECT_EQ(bar.segments[i].colorIndex, static_cast<int>(i));
            }
        }
    }
}

TEST(OverviewUsage, VolumeFiguresAndTexts) {
    // The volume reports 70 in use and the scan measured 60, so both the other scanned and the
    // not-found segment exist and have texts to check.
    OverviewUsage bar = OverviewUsage::build(startupScanOf(linuxRoot(), {usage("/dev/sda2", 60)}));
    EXPECT_EQ(bar.volumeInUseBytes, 70);
    EXPECT_EQ(bar.scannedVolumeTitles, std::vector<std::string>{"/"});
    EXPECT_TRUE(bar.hasVolumeMeasurement);
    EXPECT_TRUE(bar.hasNotFound());
    EXPECT_EQ(
        segment(bar, Case::otherScanned)->detail,
        "The rest of what this scan measured on /. Full clones are counted once; partially shared blocks "
        "give the range.");
    EXPECT_EQ(segment(bar, Case::notFound)->title, "Used, not found by this scan");
    EXPECT_EQ(
        segment(bar, Case::notFound)->detail,
        "In use on / but not in any file the scan measured. Folders it could not read, file-system metadata "
        "and changes since the scan are the main reasons; see below.");
    EXPECT_EQ(segment(bar, Case::free)->detail,
              "Blocks you can still write, as the file system reports them (statvfs): what df calls Avail.");
    // Nothing was overcounted and nothing else is known here, so the metadata cause heads the
    // list.
    EXPECT_EQ(bar.causes[0].title, "File-system metadata");

    // A volume stored before its in-use figure was read falls back to total minus free.
    OverviewUsage older = OverviewUsage::build(
        startupScanOf(linuxRoot({100, 25, std::nullopt, std::nullopt}), {usage("/dev/sda2", 60)}));
    // 100 - 25 = 75, so 75 - 60 = 15 are not found instead of 10. The fallback counts the reserve
    // as used, because without an in-use figure it cannot be told apart.
    EXPECT_EQ(older.volumeInUseBytes, 75);
    EXPECT_EQ(segment(older, Case::notFound)->bytes, 15);
}

TEST(OverviewUsage, PartialClonesGiveRangesOfTheSameWidth) {
    // Full duplicates come off first: 60 - 5 = 55 is the upper bound. Of the partially cloned
    // files 10 - 4 = 6 may be shared blocks counted more than once, so the lower bound is 55 - 6 =
    // 49.
    VolumeUsage shared = usage("/dev/sda2", 60);
    shared.fullCloneDuplicateBytes = 5;
    shared.partialCloneAllocatedBytes = 10;
    shared.partialClonePrivateBytes = 4;
    shared.partialCloneFiles = 3;
    OverviewUsage bar = OverviewUsage::build(startupScanOf(linuxRoot(), {shared}));
    // upper 55, lower 49
    EXPECT_EQ(segment(bar, Case::otherScanned)->range, (Int64Range{49, 55}));
    // The not-found range mirrors the measured one against 70 in use: 70 - 55 = 15 and 70 - 49 =
    // 21. Its low end goes with the measured high end, and both ranges are 6 wide.
    EXPECT_EQ(segment(bar, Case::notFound)->range, (Int64Range{15, 21}));
    EXPECT_EQ(bar.notFoundRange, (Int64Range{15, 21}));
    EXPECT_EQ(bar.partialCloneRangeBytes, 6);
    EXPECT_EQ(bar.fullCloneDuplicateBytes, 5);
    EXPECT_EQ(bar.partialCloneFiles, 3);

    // With no partial clones the range is absent altogether, not a range whose two ends are equal.
    OverviewUsage plain = OverviewUsage::build(startupScanOf(linuxRoot(), {usage("/dev/sda2", 60)}));
    EXPECT_FALSE(segment(plain, Case::otherScanned)->range);
    EXPECT_FALSE(segment(plain, Case::notFound)->range);
}

TEST(OverviewUsage, LowerBoundsFollowTheSessionState) {
    // The three flags cover an item without problems, an item marked incomplete, and the
    // remainder. An incomplete item is a lower bound in any state. Gaps in a completed scan affect
    // just the remainder, as no single item can be blamed, while a cancelled scan makes all of
    // them lower bounds.
    struct Example {
        const char* label;
        ScanState state;
        std::int64_t gapCount;
        bool plainItem, incompleteItem, rest;
    } examples[] = {
        {"completed", ScanState::completed, 0, false, true, false},
        {"completed with gaps", ScanState::completed, 2, false, true, true},
        {"cancelled", ScanState::cancelled, 0, true, true, true},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.label);
        // Each state is tried in both scopes, since the flags must not depend on which way the bar
        // was built.
        for (bool volumes : {false, true}) {
            OverviewUsage::Inputs in = startupScanOf(linuxRoot({1000, 100, std::nullopt, std::nullopt, 900}),
                                                     {usage("/dev/sda2", 600)}, e.state, e.gapCount);
            // An ordinary folder as the root switches the bar to folder scope, even though the
            // session still carries volume usage.
            if (!volumes)
                in.session->roots = {root("/srv/data")};
            // Folder scope measures by the session total, so it is set to the same 600 that the
            // usage reports. In both scopes 300 and 200 are drawn as items and 100 remain.
            in.session->totals.allocatedBytes = 600;
            in.candidates = {item(1, 300), item(2, 200, NodeFlags::incomplete)};
            OverviewUsage bar = OverviewUsage::build(in);
            ASSERT_EQ(bar.scope, volumes ? OverviewUsage::Scope::volumes : OverviewUsage::Scope::folder);
            EXPECT_EQ(bar.segments[0].isLowerBound, e.plainItem);
            EXPECT_EQ(bar.segments[1].isLowerBound, e.incompleteItem);
            EXPECT_EQ(segment(bar, Case::otherScanned)->isLowerBound, e.rest);
            // A folder is not compared with its volume's in-use figure, so it has no not-found
            // segment to look at.
            if (volumes) {
                EXPECT_EQ(segment(bar, Case::notFound)->isLowerBound, e.rest);
            }
        }
    }
}

TEST(OverviewUsage, DeduplicationAndFitting) {
    // Input order, ids and sizes all disagree on purpose: each helper below gives a different
    // order or selection depending on whether it sorts, subtracts or keeps the list as it is.
    std::vector<FileNode> nodes{item(7, 50), item(3, 50), item(5, 80), item(9, 10)};
    auto ids = [](const std::vector<OverviewUsage::Row>& rows) {
        std::vector<std::int64_t> out;
        for (const auto& r : rows)
            out.push_back(r.node.id);
        return out;
    };
    // A node sharing more than it holds drops out; equal bytes go by node id.
    auto rows = OverviewUsage::deduplicated(nodes, OverviewUsage::CloneDuplicates{{5, 30}, {9, 11}});
    // Node 5 drops from 80 to 50 and so ties with 3 and 7; the ids then decide the order. Node 9
    // would hold 10 - 11 = -1 and is left out.
    EXPECT_EQ(ids(rows), (std::vector<std::int64_t>{3, 5, 7}));
    EXPECT_EQ(rows[1].bytes, 50);

    // Without a byte budget just the count limits the result, here to two rows.
    EXPECT_EQ(ids(OverviewUsage::fitCandidates(rows, std::nullopt, 2)), (std::vector<std::int64_t>{3, 5}));
    // The first row takes 50 of the 60 bytes, and neither of the other two fits into the 10 that
    // are left.
    EXPECT_EQ(ids(OverviewUsage::fitCandidates(rows, 60, 7)), (std::vector<std::int64_t>{3}));
    // A budget of 0 is a real limit that admits none of these rows, unlike nullopt, which means no
    // limit.
    EXPECT_EQ(ids(OverviewUsage::fitCandidates(rows, 0, 7)), (std::vector<std::int64_t>{}));
    // Raw candidates are taken in the order given, with no sorting and no clones subtracted. Node
    // 5 is the largest with 80 bytes but stands third, so it is cut off.
    EXPECT_EQ(ids(OverviewUsage::fitRawCandidates(nodes, 2)), (std::vector<std::int64_t>{7, 3}));

    // With a clone map the item details say which blocks were left out.
    OverviewUsage::Inputs in = startupScanOf(
        linuxRoot({GB, GB / 10, std::nullopt, std::nullopt, GB * 9 / 10}), {usage("/dev/sda2", GB * 6 / 10)});
    in.candidates = {item(1, GB * 3 / 10), item(2, GB * 2 / 10)};
    // The map names item 1 alone. This gives three texts to tell apart: an entry for the item, a
    // map without an entry for it, and no map at all. Its size of 2,500,000 bytes reads as 2.50 MB
    // because the units are decimal.
    in.cloneDuplicates = OverviewUsage::CloneDuplicates{{1, 2'500'000}};
    OverviewUsage bar = OverviewUsage::build(in);
    EXPECT_EQ(bar.segments[0].detail,
              "A top-level item in this scan. Its allocated size includes 2.50 MB of "
              "blocks shared by clones; those blocks are counted once and excluded here.");
    EXPECT_EQ(bar.segments[1].detail,
              "A top-level item in this scan, excluding blocks it shares with other files as clones.");
    // A missing map means that clones were not looked up, so the text has to admit that shared
    // blocks may be included.
    in.cloneDuplicates.reset();
    EXPECT_EQ(
        OverviewUsage::build(in).segments[0].detail,
        "A top-level item in this scan. Its allocated size includes clones it shares with other files.");
}

TEST(OverviewUsage, APFSContainerVolumes) {
    StorageLayout layout;
    // The volumes use 10 + 300 + 5 + 0 = 315 GB. With 600 GB free, 1000 - 600 - 315 = 85 GB belong
    // to no volume and count as container metadata.
    layout.containers = {apfsContainer("disk3", 1000 * GB, 600 * GB,
                                       {apfsVolume("disk3s1", "Macintosh HD", {"System"}, 10 * GB),
                                        apfsVolume("disk3s5", "Macintosh HD - Data", {"Data"}, 300 * GB),
                                        apfsVolume("disk3s2", "Preboot", {"Preboot"}, 5 * GB),
                                        apfsVolume("disk3s6", "VM", {"VM"}, 0)})};
    layout.snapshots["disk3s1"] =
        SnapshotListing::listed({APFSSnapshot("s1", std::nullopt, std::nullopt, true)});
    // An unavailable listing adds nothing to the snapshot count, so the one snapshot on disk3s1
    // gives the expected 1.
    layout.snapshots["disk3s5"] = SnapshotListing::unavailable("no");
    // The root is mounted from disk3s1s1, which has to be matched to the container's volume
    // disk3s1. Its capacity describes the whole container, so total minus free, 400 GB, would
    // overstate what the scanned volumes use.
    Volume sealed = volume("Macintosh HD", "/", "/dev/disk3s1s1", "apfs", VolumeRole::systemSealed,
                           {1000 * GB, 600 * GB, std::nullopt, std::nullopt});
    // The Data volume comes first here, and the titles below follow this order, not the order in
    // the container.
    OverviewUsage::Inputs in =
        startupScanOf(sealed, {usage("/dev/disk3s5", 250 * GB, 2), usage("/dev/disk3s1s1", 10 * GB, 1)});
    in.layout = layout;

    OverviewUsage bar = OverviewUsage::build(in);
    ASSERT_EQ(bar.scope, OverviewUsage::Scope::volumes);
    EXPECT_EQ(bar.scannedVolumeTitles,
              (std::vector<std::string>{"Macintosh HD - Data · Data", "Macintosh HD · System"}));
    EXPECT_EQ(bar.scannedVolumeTitle(), "Macintosh HD - Data · Data and Macintosh HD · System");
    // The two scanned volumes hold 10 + 300 GB. The scan measured 250 + 10 = 260 GB of that, which
    // leaves 50 GB not found.
    EXPECT_EQ(bar.volumeInUseBytes, 310 * GB);
    // VM uses 0 bytes and is not named, so the list holds Preboot alone.
    EXPECT_EQ(bar.otherVolumeNames, std::vector<std::string>{"Preboot"});
    EXPECT_EQ(bar.metadataBytes, 85 * GB);
    EXPECT_EQ(bar.snapshotsOnScannedVolumes, 1);
    // No candidates were given, so all 260 GB fall under other scanned. The five segments add up
    // to the container's 1000 GB.
    EXPECT_EQ(drawn(bar), (std::vector<std::pair<Case, std::int64_t>>{{Case::otherScanned, 260 * GB},
                                                                      {Case::notFound, 50 * GB},
                                                                      {Case::otherVolumes, 5 * GB},
                                                                      {Case::containerMetadata, 85 * GB},
                                                                      {Case::free, 600 * GB}}));
    EXPECT_EQ(
        segment(bar, Case::otherVolumes)->detail,
        "Volumes sharing this APFS container with Macintosh HD - Data · Data and Macintosh HD · System: "
        "Preboot. They are managed by macOS and cannot be cleaned here.");
    EXPECT_EQ(bar.totalBytes, 1000 * GB);

    // Stored without per-volume usage: only what was measured, titled by the volumes it covers.
    in.session->volumeUsage.reset();
    // With the usage gone, this total is the measured size the bar can still show.
    in.session->totals.allocatedBytes = 40;
    OverviewUsage legacy = OverviewUsage::build(in);
    EXPECT_EQ(legacy.scope, OverviewUsage::Scope::legacyScan);
    // There are no usages to set the order now, and the titles come in the order of the
    // container's volumes.
    EXPECT_EQ(legacy.scannedVolumeTitles,
              (std::vector<std::string>{"Macintosh HD · System", "Macintosh HD - Data · Data"}));
    EXPECT_EQ(
        segment(legacy, Case::otherScanned)->detail,
        "The rest of what this scan measured. It was saved without per-volume usage, so it is not compared "
        "with the volume's reported in-use figure.");
    EXPECT_FALSE(legacy.hasNotFound());
    // Without a layout there is nothing to name the covered volumes by either, and the bar falls
    // back to folder scope.
    in.layout.reset();
    EXPECT_EQ(OverviewUsage::build(in).scope, OverviewUsage::Scope::folder);
}

TEST(OverviewUsage, VolumeIdentifierWithinAContainer) {
    // Each example below leaves one route open, so a hit shows that this route works by itself.
    // The fixture derives the UUIDs from the identifiers, hence "uuid-disk3s5".
    APFSContainer container = apfsContainer(
        "disk3", 0, 0,
        {apfsVolume("disk3s1", "Macintosh HD", {"System"}, 0), apfsVolume("disk3s5", "Data", {"Data"}, 0)});
    struct Example {
        const char* id;
        const char* deviceNode;
        VolumeRole role;
        const char* expected;
    } examples[] = {
        {"mount:/", "/dev/disk3s1s1", VolumeRole::userVolume, "disk3s1"},         // from the device node
        {"uuid:uuid-disk3s5", "/dev/disk9s9", VolumeRole::userVolume, "disk3s5"}, // by UUID
        {"uuid:none", "/dev/disk9s9", VolumeRole::systemSealed, "disk3s1"},       // by role
        {"mount:/x", "/dev/disk9s9", VolumeRole::startupData, "disk3s5"},
        {"mount:/x", "/dev/disk9s9", VolumeRole::userVolume, "disk9s9"}, // none matches
    };
    for (const Example& e : examples) {
        Volume v = volume("v", "/x", e.deviceNode, "apfs", e.role, {});
        // Replaces the id that the fixture built from the mount path; the UUID route reads the
        // UUID from here.
        v.id = e.id;
        // When no route leads into the container, the volume's own device name is returned without
        // "/dev/", so callers get disk9s9 and not an empty string.
        EXPECT_EQ(VolumeIdentifiers::volumeIdentifier(v, container), e.expected)
            << e.id << " " << e.deviceNode;
    }
}

TEST(OverviewUsage, NaturalList) {
    // An empty list gives an empty text, and there is no comma before "and".
    const std::pair<std::vector<std::string>, const char*> examples[] = {
        {{}, ""}, {{"A"}, "A"}, {{"A", "B"}, "A and B"}, {{"A", "B", "C"}, "A, B and C"}};
    for (const auto& [texts, expected] : examples)
        EXPECT_EQ(OverviewUsage::naturalList(texts), expected);
}

TEST(OverviewUsage, ResidualCauseTexts) {
    // The texts contain grouped counts such as 1,234, which follow ICU's default locale, so it is
    // fixed for the whole test.
    test::IcuLocaleScope locale("en_US");
    Volume v = linuxRoot();
    VolumeUsage unreadable = usage("/dev/sda2", 10);
    // The two categories add up to the 1,234 locations in the text. The count comes from here and
    // not from the gaps, which supply the locations by group.
    unreadable.unreadableItems = {{SpaceCategory::homeOther, 1200}, {SpaceCategory::logs, 34}};
    unreadable.purgeableFiles = 2500;
    unreadable.purgeableAllocatedBytes = 77;
    std::vector<CoverageIssue> gaps;
    auto gap = [&](const char* path, int times,
                   CoverageIssueKind kind = CoverageIssueKind::permissionDenied) {
        for (int i = 0; i < times; ++i)
            gaps.push_back(CoverageIssue{kind, RawPath(path), EACCES, std::nullopt});
    };
    // Paths are cut to three components and counted, and the five largest groups are named; equal
    // counts go by path, so .config comes before /var/lib/docker. I/O errors and timeouts count as
    // well as refusals. The group with one gap in /opt is too small to appear.
    gap("/home/anna/.cache/x/y", 4);
    gap("/home/anna/.config/a", 3);
    gap("/var/lib/docker/z", 3, CoverageIssueKind::ioError);
    gap("/root/a/b", 2);
    gap("/srv/a/b/c", 2, CoverageIssueKind::timedOut);
    gap("/opt/x/y", 1);
    gap("/etc/ssl/private", 1, CoverageIssueKind::vanished);
    // Nine excluded gaps would lead the list if they counted, so their absence shows that this
    // kind is skipped. The five on "/" are left out too, as it has no component to group by.
    gap("/media/u/skipped", 9, CoverageIssueKind::excluded);
    gap("/", 5);

    // The cause reports 4096, the fourth value, and not the 100 before it.
    UnlinkedOpenFileReport one;
    one.files = {UnlinkedOpenFile{1, 2, 100, 4096, std::nullopt, {}, MeasurementSource::processDescriptors}};
    // The second file adds to the count but not to the bytes. The sum stays at 4096 as a minimum,
    // which lowers the confidence from measured to bounded and adds the note in brackets.
    UnlinkedOpenFileReport unknownSize = one;
    unknownSize.files.push_back(UnlinkedOpenFile{
        1, 3, std::nullopt, std::nullopt, std::nullopt, {}, MeasurementSource::processDescriptors});

    using Cause = OverviewUsage::ResidualCause;
    struct Example {
        const char* label;
        std::vector<VolumeUsage> usages;
        std::optional<std::int64_t> snapshots;
        std::optional<UnlinkedOpenFileReport> unlinked;
        std::optional<bool> access;
        Cause expected;
    } examples[] = {
        {"unreadable on one volume",
         {unreadable},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {CauseKind::unreadableFolders, "Folders the scan could not read",
          "1,234 locations on the scanned volume refused access, so their contents are unknown and inside "
          "the "
          "residual. Locations by group: /home/anna/.cache (4), /home/anna/.config (3), /var/lib/docker (3), "
          "/root/a/b (2), /srv/a/b (2).",
          std::nullopt, EvidenceConfidence::unknown}},
        {"one snapshot",
         {},
         1,
         std::nullopt,
         std::nullopt,
         {CauseKind::snapshots, "1 APFS snapshot",
          "Blocks of deleted or changed files kept by snapshots count as in use on the volume. macOS does "
          "not "
          "report how much each snapshot keeps.",
          std::nullopt, EvidenceConfidence::unknown}},
        {"101 snapshots",
         {},
         101,
         std::nullopt,
         std::nullopt,
         {CauseKind::snapshots, "101 APFS snapshots",
          "Blocks of deleted or changed files kept by snapshots count as in use on the volume. macOS does "
          "not "
          "report how much each snapshot keeps.",
          std::nullopt, EvidenceConfidence::unknown}},
        {"deleted files of known size",
         {},
         std::nullopt,
         one,
         std::nullopt,
         {CauseKind::deletedOpenFiles, "Deleted files still held open",
          "Your processes hold 1 deleted file open; any that lived on this volume are inside the residual. "
          "Quitting the owning app releases them; snapshots may keep the same blocks. Scan-wide figure, "
          "shown by "
          "System Data.",
          4096, EvidenceConfidence::measured}},
        {"deleted files of unknown size",
         {},
         std::nullopt,
         unknownSize,
         std::nullopt,
         {CauseKind::deletedOpenFiles, "Deleted files still held open",
          "Your processes hold 2 deleted files open (some sizes unknown; at least this much); any that lived "
          "on "
          "this volume are inside the residual. Quitting the owning app releases them; snapshots may keep "
          "the "
          "same blocks. Scan-wide figure, shown by System Data.",
          4096, EvidenceConfidence::bounded}},
        {"purgeable files",
         {unreadable, usage("/dev/sda3", 1)},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {CauseKind::purgeable, "Files marked purgeable",
          "2,500 scanned files are marked purgeable; macOS may remove them when space is needed. They are "
          "already "
          "inside the measured files above, not inside the residual; this is why Available for important use "
          "can "
          "exceed Free.",
          77, EvidenceConfidence::measured}},
        {"no Full Disk Access",
         {},
         std::nullopt,
         std::nullopt,
         false,
         {CauseKind::permissionHint, "Full Disk Access is not granted",
          "Grant it to Brevanto in System Settings → Privacy & Security, then scan again: privacy-protected "
          "folders (Mail, Messages, other apps’ data) become measurable and the residual shrinks.",
          std::nullopt, EvidenceConfidence::inferred}},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.label);
        // The last two arguments are the overcount, 0 here, and whether the volume's own in-use
        // figure is known.
        auto causes = OverviewUsage::residualCauses(v, e.usages, std::nullopt, gaps, e.snapshots, e.unlinked,
                                                    e.access, 0, true);
        const Cause* found = nullptr;
        // Other causes may stand in the list beside the expected one; the example looks at its own
        // kind and compares it in full: title, text, bytes and confidence.
        for (const Cause& c : causes)
            if (c.kind == e.expected.kind)
                found = &c;
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, e.expected);
    }

    // The fixed causes close the list; the hint comes last, and only when access is known to be missing.
    auto plain = OverviewUsage::residualCauses(v, {}, std::nullopt, {}, std::nullopt, std::nullopt,
                                               std::nullopt, 0, true);
    // Stops the test on a wrong length, because the next checks index the list directly.
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0], (Cause{CauseKind::metadata, "File-system metadata",
                               "File-system trees and extended attributes that no file lists.", std::nullopt,
                               EvidenceConfidence::unknown}));
    EXPECT_EQ(plain[1].detail,
              "Files written or removed after the scan move the residual in either direction.");
    // Supplies a reason for nearly every kind at once to fix their order: 5 bytes overcounted, a
    // cancelled session, two snapshots, one deleted file and access known to be denied.
    auto denied = OverviewUsage::residualCauses(
        v, {unreadable}, session({}, 0, std::nullopt, ScanState::cancelled), {}, 2, one, false, 5, true);
    EXPECT_EQ(
        [&] {
            std::vector<CauseKind> kinds;
            for (const Cause& c : denied)
                kinds.push_back(c.kind);
            return kinds;
        }(),
        (std::vector<CauseKind>{CauseKind::discrepancy, CauseKind::unreadableFolders, CauseKind::partialScan,
                                CauseKind::snapshots, CauseKind::deletedOpenFiles, CauseKind::purgeable,
                                CauseKind::metadata, CauseKind::changesSinceScan,
                                CauseKind::permissionHint}));
    EXPECT_EQ(denied[0].detail,
              "The scan measured more than / reports in use. Files changed after the scan, or "
              "blocks shared between files were counted for each of them.");
    // The gap list is empty this time, so the sentence on locations is dropped, while the count
    // from the usage stays.
    EXPECT_EQ(denied[1].detail, "1,234 locations on the scanned volume refused access, so their contents are "
                                "unknown and inside the residual.");

    Volume apfs = volume("Macintosh HD", "/", "/dev/disk3s1", "apfs", VolumeRole::systemSealed, {});
    // When the in-use figure is unknown there is no residual to explain. The one cause left says
    // so, and even the hint about denied access is not added.
    EXPECT_EQ(
        OverviewUsage::residualCauses(apfs, {}, std::nullopt, {}, std::nullopt, std::nullopt, false, 0,
                                      false),
        (std::vector<Cause>{{CauseKind::layoutUnavailable, "The disk layout could not be read",
                             "Without it, this APFS volume's own in-use figure is unknown: Macintosh HD only "
                             "reports the whole container. The bar shows what the scan measured and the "
                             "container's free space; the remainder is not shown.",
                             std::nullopt, EvidenceConfidence::bounded}}));
}

TEST(OverviewUsage, TopLevelLocations) {
    // Covers a shared parent, an invalid byte in a name, kinds that do not count, and the bare
    // root.
    std::vector<CoverageIssue> issues{
        {CoverageIssueKind::permissionDenied, RawPath("/Users/anna/Library/Mail/V10"), EACCES, std::nullopt},
        {CoverageIssueKind::permissionDenied, RawPath("/Users/anna/Library/Safari"), EACCES, std::nullopt},
        {CoverageIssueKind::ioError, RawPath("/b"), EIO, std::nullopt},
        {CoverageIssueKind::changedDuringScan, RawPath("/a/\xff"), std::nullopt, std::nullopt},
        {CoverageIssueKind::mountPointSkipped, RawPath("/Volumes/X"), std::nullopt, std::nullopt},
        {CoverageIssueKind::alreadyVisited, RawPath("/b"), std::nullopt, std::nullopt},
        {CoverageIssueKind::permissionDenied, RawPath("/"), EACCES, std::nullopt},
    };
    // Depth 3 joins both Library paths into one group of 2. "/b" counts once, as alreadyVisited is
    // no gap; the skipped mount point is missing for the same reason, and "/" has no component to
    // show. The byte 0xFF is not valid UTF-8 and becomes U+FFFD. Equal counts go by path.
    EXPECT_EQ(OverviewUsage::topLevelLocations(issues, 3, 8),
              (std::vector<std::pair<std::string, std::int64_t>>{
                  {"/Users/anna/Library", 2}, {"/a/\xEF\xBF\xBD", 1}, {"/b", 1}}));
    // At depth 1 three groups remain, and the limit of 2 cuts off "/b", which ties with "/a" but
    // sorts after it.
    EXPECT_EQ(OverviewUsage::topLevelLocations(issues, 1, 2),
              (std::vector<std::pair<std::string, std::int64_t>>{{"/Users", 2}, {"/a", 1}}));
}

TEST(OverviewUsage, SnapshotCount) {
    StorageLayout layout;
    layout.snapshots["disk3s1"] =
        SnapshotListing::listed({APFSSnapshot("a", std::nullopt, std::nullopt, std::nullopt),
                                 APFSSnapshot("b", std::nullopt, std::nullopt, std::nullopt)});
    // A listing that succeeded and is empty is a known zero, unlike the unavailable one below.
    layout.snapshots["disk3s5"] = SnapshotListing::listed({});
    layout.snapshots["disk3s6"] = SnapshotListing::unavailable("refused");
    // Adds 2 and 0 and passes over the refused listing, so one volume that cannot be read does not
    // hide the others.
    EXPECT_EQ(OverviewUsage::snapshotCount(layout, {"disk3s1", "disk3s5", "disk3s6"}), 2);
    EXPECT_EQ(OverviewUsage::snapshotCount(layout, {"disk3s5"}), 0);
    // Nullopt means that no listing could be read, whether it was refused or the volume is not in
    // the layout. It must stay apart from 0, which says that there are no snapshots.
    EXPECT_EQ(OverviewUsage::snapshotCount(layout, {"disk3s6", "disk9"}), std::nullopt);
    EXPECT_EQ(OverviewUsage::snapshotCount(layout, {}), std::nullopt);
    EXPECT_EQ(OverviewUsage::snapshotCount(std::nullopt, {"disk3s1"}), std::nullopt);
}

} // namespace brevanto
