// The index source and the discovery over real scans of temporary home folders, with
// the figures checked against du.

#include "CleanupEngineTests/ProcessHelpers.h"
#include "RealScan.h"
#include "ScannerTests/Unprivileged.h"
#include "StorageAccounting/SystemDataClassifier.h"
#include "SystemDataInspector/DynamicStorageDiscovery.h"
#include "SystemDataInspector/HomeTwin.h"
#include "SystemDataInspector/SystemDataIndexSource.h"
#include "TestSupport/EnvironmentScope.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <map>

using namespace brevanto;
using test::TempTree;

namespace {

// Paths outside the home folder, and the home folder itself, come back whole, so a candidate from
// elsewhere shows up in a failed comparison instead of being dropped. With home "/tmp/t/home",
// "/tmp/t/home/proj/huge" becomes "proj/huge".
std::vector<std::string> relative(const std::vector<DynamicStorageDiscovery::Candidate>& candidates,
                                  const std::string& home) {
    std::vector<std::string> out;
    for (const auto& c : candidates)
        out.push_back(c.path.bytes().starts_with(home + "/") ? c.path.bytes().substr(home.size() + 1)
                                                             : c.path.bytes());
    return out;
}

/// The Linux catalogue for a home folder, but for the rows that hold the temporary home
/// folder itself ("/tmp"), which hold no real home.
std::vector<RawPath> linuxCatalogueFor(const RawPath& home) {
    std::vector<RawPath> roots;
    // Each row is resolved against this home and put through homeForm before the prefix check, so
    // the check sees the same form that goes into the result. A root such as "/tmp" that contains
    // the home folder would cover every folder in it and leave nothing to report.
    for (const SystemDataLocation& row : SystemDataClassifier::linuxCatalog())
        if (RawPath root = DynamicStorageDiscovery::homeForm(row.resolved(home), home); !root.isPrefix(home))
            roots.push_back(root);
    return roots;
}

// Puts real files of known sizes on disk and scans them on request. The index file lies beside the
// home folder, not in it, so the scan never meets its own database.
class RealHome : public ::testing::Test {
protected:
    void SetUp() override {
        home = tree.makeDirectory("home");
        // The four files under the hidden folders differ in size (1 MiB, 300 KiB, 200 KiB and 100
        // KiB), so a list ordered by size has just one right order.
        tree.writeFile("home/.cache/big/a/b/data", std::string(1 << 20, 'd'));
        tree.writeFile("home/.cache/big/a/other", std::string(200 << 10, 'o'));
        tree.writeFile("home/.cargo/registry/crate", std::string(300 << 10, 'c'));
        tree.writeFile("home/.local/lib/lib.so", std::string(100 << 10, 'l'));
        // Larger than all the rest together, but in a plain folder: it would head any file list
        // that is not held to the discovery roots.
        tree.writeFile("home/proj/huge", std::string(50 << 20, 'h'));
    }

    /// Scans the home folder into a fresh index.
    void scan() {
        // The scan is written first and then read back as a session, so the tests work on what the
        // index stored, not on the scanner's own result.
        auto opened = StorageIndex::open(RawPath(tree.path("index.sqlite")));
        ASSERT_TRUE(opened.has_value());
        index = std::move(*opened);
        auto scanned = test::scanInto(*index, home);
        ASSERT_TRUE(scanned.has_value());
        session = index->scan(*scanned).value().value();
    }

    TempTree tree;
    std::string home;
    // Declared after the tree, so it is destroyed before the tree that holds its database file.
    std::unique_ptr<StorageIndex> index;
    ScanSession session;
};

TEST_F(RealHome, TheLargeFoldersOfTheHomeFolderAsDuMeasuresThem) {
    scan();
    const SystemDataIndexSource source(*index, session);
    auto basis = source.basis({}, RawPath(home)).value().value();
    // The roots .cache, .cargo and .local are not candidates themselves; the folders below them
    // are, at every depth. A nested folder is listed beside its parent, so .cache/big/a/b counts
    // in three entries.
    EXPECT_EQ(relative(basis.discoveredDirectories, home),
              (std::vector<std::string>{".cache/big", ".cache/big/a", ".cache/big/a/b", ".cargo/registry",
                                        ".local/lib"}));
    // Allocated bytes depend on the file system's block size and on what the folders themselves
    // take, so du gives the expected figure instead of a constant.
    for (const auto& folder : basis.discoveredDirectories)
        EXPECT_EQ(folder.node.measurement.allocatedBytes, test::duBytes(folder.path.bytes()))
            << folder.path.bytes();
    // Largest first, not by path: crate with 300 KiB comes before other with 200 KiB, although
    // .cache sorts before .cargo.
    EXPECT_EQ(relative(basis.discoveredFiles, home),
              (std::vector<std::string>{".cache/big/a/b/data", ".cargo/registry/crate", ".cache/big/a/other",
                                        ".local/lib/lib.so"}))
        << "proj and its file lie outside every discovery root";
    // A folder that is no candidate can still be measured by its path.
    EXPECT_EQ(source.measure(RawPath(home + "/.cache")).value().allocatedBytes,
              test::duBytes(home + "/.cache"));

    // With no home folder given, the files are not held to the discovery roots, so the 50 MiB file
    // comes first.
    auto whole = source.basis({}, std::nullopt).value().value();
    ASSERT_FALSE(whole.discoveredFiles.empty());
    EXPECT_EQ(relative({whole.discoveredFiles[0]}, home), (std::vector<std::string>{"proj/huge"}));
    EXPECT_EQ(whole.discoveredFiles[0].node.measurement.allocatedBytes, test::duBytes(home + "/proj/huge"));

    // Named through a link, the same folders are found where the scan recorded them.
    const std::string link = tree.makeSymlink("link", home);
    // The comparison below needs the link to be recognised as a second name of the home folder.
    ASSERT_TRUE(resolvedHomeTwin(RawPath(link)).has_value());
    auto linked = source.basis({}, RawPath(link)).value().value();
    EXPECT_EQ(linked.discoveredDirectories, basis.discoveredDirectories);
    EXPECT_EQ(linked.discoveredFiles, basis.discoveredFiles);

    // What the Linux catalogue names goes; the rest is reported under the home folder
    // as the user named it.
    for (const std::string& named : {home, link}) {
        const RawPath namedHome(named);
        // Both rounds pass candidates with the paths the scan recorded, while the catalogue and
        // the home folder use the name given. For the link, the twin is what ties the two
        // together; without it the recorded paths would not lie under the named home.
        const auto report = DynamicStorageDiscovery::build(
            linked.discoveredDirectories, linked.discoveredFiles, linuxCatalogueFor(namedHome), namedHome, {},
            {}, 60, resolvedHomeTwin(namedHome));
        // Of the five candidate folders the catalogue covers four, which leaves .local/lib.
        ASSERT_EQ(report.directories.size(), 1u) << named;
        EXPECT_EQ(report.directories[0].path, RawPath(named + "/.local/lib"));
        EXPECT_EQ(report.catalogCoveredCount, 4) << ".cache/big, its two folders and .cargo/registry";
        // Covered files stay in the list and are only flagged, unlike covered folders. The first
        // is the 1 MiB file in .cache, the last the 100 KiB lib.so.
        ASSERT_EQ(report.largestFiles.size(), 4u);
        EXPECT_TRUE(report.largestFiles[0].isInCatalog);
        EXPECT_FALSE(report.largestFiles[3].isInCatalog) << report.largestFiles[3].path.bytes();
    }
}

TEST_F(RealHome, AFolderTheScanCouldNotReadIsNoLeftover) {
    // The file has to be written before the folder is made to refuse access.
    tree.writeFile("home/.local/locked/secret", std::string(64 << 10, 's'));
    test::makeRefusingFolder(tree, "home/.local/locked");
    const std::string indexPath = tree.path("index.sqlite");
    const std::string scanned =
        test::runUnprivileged([&] {
            auto opened = StorageIndex::open(RawPath(indexPath));
            if (!opened)
                return std::string("no index");
            return test::scanInto(**opened, home) ? std::string("scanned") : std::string("not scanned");
        }).value_or("skipped");
    if (scanned == "skipped")
        GTEST_SKIP() << "the permission overrides cannot be given up here";
    ASSERT_EQ(scanned, "scanned");
    auto opened = StorageIndex::open(RawPath(indexPath));
    ASSERT_TRUE(opened.has_value());
    index = std::move(*opened);
    // The scan's identifier did not come back from the callback, but this index holds a single
    // scan, so the first one listed is it.
    session = index->scans(1).value().at(0);
    const SystemDataIndexSource source(*index, session);

    const RawPath locked(home + "/.local/locked");
    const RawPath lib(home + "/.local/lib");
    const auto measured = source.measure(locked);
    ASSERT_TRUE(measured.has_value());
    // An unreadable folder still has a measurement; the flags tell that its figure is not the
    // whole.
    EXPECT_TRUE(measured->isUnreadable);
    EXPECT_TRUE(measured->isIncomplete);
    const std::vector<RawPath> paths{locked, lib, RawPath(home + "/gone")};
    // Three paths are asked for and one is answered: locked was not fully measured, and gone was
    // never in the scan. Offering locked as a leftover would rest on a size nobody knows.
    const auto leftovers = source.leftoverMeasurements(paths);
    EXPECT_EQ(leftovers.size(), 1u);
    EXPECT_TRUE(leftovers.contains(lib));
    EXPECT_EQ(leftovers.at(lib).allocatedBytes, test::duBytes(lib.bytes()));
    EXPECT_FALSE(leftovers.at(lib).isIncomplete);
    // The general lookup keeps the incomplete folder and leaves out just the path the scan does
    // not hold.
    const auto all = source.measurements(paths);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_TRUE(all.contains(locked));
}

} // namespace

// A home under /tmp, as a guest session has it: what is added to its Documents and Videos
// grows those categories of the scan, and never the temporary files around it.
TEST(RealScanOfAHomeUnderTmp, FilesAddedToDocumentsAndVideosStayTheUsers) {
    TempTree tree;
    const std::string home = tree.makeDirectory("session/home");
    // The whole case depends on the temporary tree lying under /tmp, so this is checked before
    // anything is measured.
    ASSERT_TRUE(home.starts_with("/tmp/"));
    const test::EnvironmentScope scope("HOME", home);
    tree.writeFile("session/leftover/scratch", std::string(100 << 10, 's'));
    // Both folders exist before the first scan, so the later difference comes from the added
    // files.
    tree.makeDirectory("session/home/Documents");
    tree.makeDirectory("session/home/Videos");
    // The index lies outside the scanned session folder, so its growth between the two scans
    // cannot change the figures.
    auto opened = StorageIndex::open(RawPath(tree.path("index.sqlite")));
    ASSERT_TRUE(opened.has_value());
    const std::unique_ptr<StorageIndex> index = std::move(*opened);
    // Scans afresh on each call and adds up each category over all volumes. A failed scan is
    // recorded and gives an empty map; EXPECT is used because ASSERT cannot return from a lambda
    // that returns a value.
    const auto categories = [&] {
        std::map<SpaceCategory, std::int64_t> bytes;
        const std::optional<std::int64_t> scanned = test::scanInto(*index, tree.path("session"));
        EXPECT_TRUE(scanned.has_value());
        if (!scanned)
            return bytes;
        const ScanSession session = index->scan(*scanned).value().value();
        EXPECT_TRUE(session.volumeUsage.has_value());
        for (const VolumeUsage& usage : session.volumeUsage.value_or(std::vector<VolumeUsage>{}))
            for (const auto& [category, count] : usage.categoryBytes)
                bytes[category] += count;
        return bytes;
    };
    // Not const, because operator[] adds a zero for a category the scan did not report.
    std::map<SpaceCategory, std::int64_t> before = categories();
    EXPECT_GE(before[SpaceCategory::temporary], 100 << 10) << "what lies around the home is temporary";

    // The sizes differ so that swapped categories would fail: media would then grow by 6 MiB,
    // short of the 9 MiB expected.
    constexpr std::int64_t documents = 6 << 20, videos = 9 << 20;
    tree.writeFile("session/home/Documents/report.bin", std::string(documents, 'd'));
    tree.writeFile("session/home/Videos/film.bin", std::string(videos, 'v'));
    std::map<SpaceCategory, std::int64_t> after = categories();
    EXPECT_GE(after[SpaceCategory::documents] - before[SpaceCategory::documents], documents);
    EXPECT_GE(after[SpaceCategory::media] - before[SpaceCategory::media], videos);
    // An exact match, since nothing outside the home changed. If the home counted as temporary,
    // this would grow by at least 15 MiB.
    EXPECT_EQ(after[SpaceCategory::temporary], before[SpaceCategory::temporary]);
}
