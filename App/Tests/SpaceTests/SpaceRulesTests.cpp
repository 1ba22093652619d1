// The rules of the Space page's rows and header that need no display: size texts with
// bounds and ranges, what the guidance filter lists, what assistive technologies read,
// which lines start open, the totals by guidance, and the detail pane's width.

#include "Space/SpaceBreakdownModel.h"
#include "Space/SpaceGuidanceBar.h"
#include "Space/SpaceLineRow.h"
#include "Space/SpaceLines.h"
#include "Space/SpacePageRules.h"
#include "SpaceFixture.h"
#include "StorageAccounting/SpaceReconciliation.h"

namespace brevanto {
namespace {

using Kind = SpaceLine::Kind;

// Builds a line with the scan as its source and the id as its title, so a test sets only what it
// is about. Bytes are taken as given and not summed from the children.
SpaceLine line(std::string id, Kind kind, std::int64_t bytes, std::vector<SpaceLine> children = {},
               std::optional<SpaceCategory> category = std::nullopt) {
    SpaceLine l;
    l.id = std::move(id);
    l.kind = kind;
    // Copied from the line, because the parameter was moved from two lines earlier.
    l.title = l.id;
    l.bytes = bytes;
    l.source = SpaceLine::Source::scan;
    l.category = category;
    l.children = std::move(children);
    return l;
}

TEST(SpaceLines, SizeTexts) {
    struct Case {
        std::int64_t bytes;
        std::optional<Int64Range> range;
        bool lowerBound;
        const char* text;
    };
    // A lower bound with a range shows the low end, so 10.0 GB and not the 11 GB in bytes. A lower
    // bound without a range shows its bytes. A range whose ends read the same, 1,000,000 and
    // 1,004,000 both being "1.00 MB", becomes a single text; ends that differ are joined by a
    // dash. A negative size keeps its sign.
    const Case cases[] = {
        {11'000'000'000, Int64Range{10'000'000'000, 12'000'000'000}, true, "\u2265 10.0 GB"},
        {3'000'000, std::nullopt, true, "\u2265 3.00 MB"},
        {1'002'000, Int64Range{1'000'000, 1'004'000}, false, "1.00 MB"},
        {1'500'000, Int64Range{1'000'000, 2'000'000}, false, "1.00 MB\u20132.00 MB"},
        {2'000'000'000, std::nullopt, false, "2.00 GB"},
        {-500, std::nullopt, false, "-500 bytes"},
    };
    for (const Case& c : cases) {
        SpaceLine l = line("l", Kind::volume, c.bytes);
        l.range = c.range;
        l.isLowerBound = c.lowerBound;
        // The expected texts hold signs outside ASCII, so they are decoded as UTF-8 before
        // comparing.
        EXPECT_EQ(SpaceLines::formattedBytes(l, ByteUnitStyle::decimal), QString::fromUtf8(c.text));
    }
}

TEST(SpaceLines, AccessibleLabelAndSources) {
    SpaceLine caches = line("caches", Kind::category, 2'000'000'000, {}, SpaceCategory::userCaches);
    caches.title = "Caches";
    // Title, size and source in that order. "Scan" comes from the source that the helper gives
    // each line.
    EXPECT_EQ(SpaceLines::accessibleLabel(caches, ByteUnitStyle::decimal), "Caches, 2.00 GB, Scan");
    caches.isProtected = true;
    // Added at the end, so a protected line is told apart in words and not by its symbol alone.
    EXPECT_EQ(SpaceLines::accessibleLabel(caches, ByteUnitStyle::decimal),
              "Caches, 2.00 GB, Scan, protected");
    // The system's own figures name where Linux reads them.
    EXPECT_EQ(SpaceLines::sourceLabel(SpaceLine::Source::diskutil), "System");
    EXPECT_EQ(SpaceLines::sourceExplanation(SpaceLine::Source::diskutil),
              "Reported by the system (sysfs, statvfs).");
    EXPECT_EQ(SpaceLines::sourceLabel(SpaceLine::Source::derived), "Calculated");
}

TEST(SpaceLines, TheFilterHidesOtherGuidancesWithTheirChildren) {
    // The inner line has its own category, logs, but hangs under caches: it shows whether children
    // go with their parent.
    SpaceLine caches =
        line("caches", Kind::category, 2, {line("inner", Kind::category, 1, {}, SpaceCategory::logs)},
             SpaceCategory::userCaches);
    SpaceLine documents = line("documents", Kind::category, 3, {}, SpaceCategory::documents);
    // A category line without a category, so it has no guidance to match.
    SpaceLine untitled = line("untitled", Kind::category, 1);
    SpaceLine found = line("found", Kind::foundByScan, 6, {caches, documents, untitled});
    SpaceLine notFound = line("notFound", Kind::notFound, 4);
    SpaceLine volume = line("volume", Kind::volume, 10, {found, notFound});
    SpaceBreakdown breakdown;
    // The tree is nested five levels down to the categories, so the filter has to reach through
    // lines that have no guidance themselves.
    breakdown.disks = {line("disk", Kind::disk, 10, {line("container", Kind::container, 10, {volume})})};

    SpaceBreakdownModel model;
    model.setBreakdown(breakdown);
    // An id that the filter leaves out has no row, and looking it up gives an invalid index.
    auto listed = [&](const char* id) { return model.indexOf(id).isValid(); };
    for (const char* id :
         {"disk", "container", "volume", "found", "caches", "inner", "documents", "untitled", "notFound"})
        EXPECT_TRUE(listed(id)) << id;

    // Lines that give structure stay: disk, container, volume, and the found and not found parts.
    // Of the category lines only documents matches; caches takes inner with it, and untitled goes
    // because it has no guidance.
    model.setGuidance(SpaceCategoryPolicy::reviewRequired);
    for (const char* id : {"disk", "container", "volume", "found", "documents", "notFound"})
        EXPECT_TRUE(listed(id)) << id;
    for (const char* id : {"caches", "inner", "untitled"})
        EXPECT_FALSE(listed(id)) << id;

    // The second filter replaces the first and starts from the full breakdown, so caches and inner
    // come back although they were hidden a moment ago.
    model.setGuidance(SpaceCategoryPolicy::usuallyRebuildable);
    EXPECT_TRUE(listed("caches"));
    EXPECT_TRUE(listed("inner"));
    EXPECT_FALSE(listed("documents"));
    // Share bars are drawn against the top-level line, whatever the depth.
    EXPECT_EQ(model.total(model.indexOf("caches")), 10);
}

TEST(SpaceLines, SectionsAndUnmatchedVolumesAreNotSelectable) {
    test::ViewTestScope scope;
    StorageLayout layout = test::appleLayout();
    ScanSession scan = test::appleScan();
    // A device that the layout does not have, so the figures can be put under no disk and end up
    // among the unmatched volumes.
    VolumeUsage stranger = test::usage("/dev/sdz1", 5'000, 9);
    stranger.mountPath = RawPath("/mnt/stranger");
    // Needs the scan's per-volume list to be present, as it is in the fixture's scan.
    scan.volumeUsage->push_back(stranger);
    SpaceBreakdownModel model;
    model.setBreakdown(
        SpaceReconciliation::breakdown(layout, SpaceModel::measured(scan, test::appleVolumes())));

    std::vector<QString> sections;
    // The top level mixes disks with section headings; the headings are picked out by their row
    // kind, not by position.
    for (int row = 0; row < model.rowCount(); ++row) {
        QModelIndex index = model.index(row, 0);
        if (model.rowKind(index) != SpaceBreakdownModel::RowKind::section)
            continue;
        sections.push_back(index.data().toString());
        EXPECT_FALSE(model.flags(index).testFlag(Qt::ItemIsSelectable));
        // A section can also hold ordinary lines. The checks below are for rows that stand for an
        // unmatched volume.
        for (int child = 0; child < model.rowCount(index); ++child)
            if (model.rowKind(model.index(child, 0, index)) == SpaceBreakdownModel::RowKind::volume) {
                QModelIndex volume = model.index(child, 0, index);
                EXPECT_FALSE(model.flags(volume).testFlag(Qt::ItemIsSelectable));
                // With no disk to name it by, the volume is titled by its mount path, and it has
                // no rows of its own.
                EXPECT_EQ(volume.data().toString(), "/mnt/stranger");
                EXPECT_EQ(model.rowCount(volume), 0);
            }
    }
    // Fixes the order of the sections and also shows that the loop met both, so the checks inside
    // it did run.
    EXPECT_EQ(sections, (std::vector<QString>{"Other file systems", "Other scanned volumes"}));
    // The counterpart: a disk line can be selected.
    EXPECT_TRUE(model.flags(model.indexOf("disk0")).testFlag(Qt::ItemIsSelectable));
}

TEST(SpacePageRules, DefaultExpansionOpensTheDisksLinesWithChildren) {
    StorageLayout layout = test::appleLayout();
    SpaceBreakdown breakdown =
        SpaceReconciliation::breakdown(layout, SpaceModel::measured(test::appleScan(), test::appleVolumes()));
    std::set<std::string> open = SpacePageRules::defaultExpansion(breakdown);
    // One path from the disk down to the found part is open, so the categories are in view without
    // a click.
    EXPECT_TRUE(open.contains("disk0"));
    EXPECT_TRUE(open.contains("disk0s2"));
    EXPECT_TRUE(open.contains("disk3"));
    EXPECT_TRUE(open.contains("disk3s5"));
    EXPECT_TRUE(open.contains("disk3s5:found"));
    EXPECT_FALSE(open.contains("disk0s1")); // no children
    // Containers outside the disks stay closed even if they have children.
    for (const SpaceLine& other : breakdown.otherContainers)
        EXPECT_FALSE(open.contains(other.id)) << other.id;
    for (const std::string& id : open) {
        // The ids come from this same breakdown, so the lookup finds a line for each and may be
        // dereferenced.
        SpaceLine found = *SpacePageRules::selectedLine(breakdown, id);
        // An opened line has something to show, and opening stops above the categories, which
        // would otherwise unfold their own parts.
        EXPECT_FALSE(found.children.empty()) << id;
        EXPECT_NE(found.kind, Kind::category) << id;
    }
}

TEST(SpacePageRules, GuidanceTotals) {
    using Totals = std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal>;
    struct Case {
        Totals totals;
        bool shortForm;
        const char* text;
    };
    // Each total is an amount of bytes and a count; a count of 1 puts the "at least" sign before
    // the amount. Guidances without a total are left out instead of being shown as 0. The text
    // runs protected, review, rebuilt although the second case lists them otherwise, and the short
    // form shortens the names but not the sizes.
    const Case cases[] = {
        {{{SpaceCategoryPolicy::reviewRequired, {3'000'000'000, 0}}}, false, "Review item by item 3.00 GB"},
        {{{SpaceCategoryPolicy::usuallyRebuildable, {1'000'000, 1}},
          {SpaceCategoryPolicy::protected_, {5'000, 0}},
          {SpaceCategoryPolicy::reviewRequired, {2'000, 0}}},
         false,
         "Protected 5.00 KB \u00B7 Review item by item 2.00 KB \u00B7 Usually rebuilt \u2265 1.00 MB"},
        {{{SpaceCategoryPolicy::usuallyRebuildable, {1'000'000, 1}},
          {SpaceCategoryPolicy::reviewRequired, {2'000, 0}}},
         true,
         "Review 2.00 KB \u00B7 Rebuilt \u2265 1.00 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpacePageRules::guidanceTotalsText(c.totals, c.shortForm, ByteUnitStyle::decimal),
                  QString::fromUtf8(c.text));
}

TEST(SpacePageRules, HeaderTexts) {
    test::ViewTestScope scope;
    EXPECT_EQ(SpacePageRules::basisDescription(std::nullopt), "Disk layout only");
    ScanSession scan = test::appleScan();
    // Compared up to the month, which leaves the rest of the date text open.
    EXPECT_TRUE(SpacePageRules::basisDescription(scan).startsWith(QString::fromUtf8("Scan of / \u00B7 Jan")));
    scan.finishedAt.reset();
    // A scan without a finish time says so in place of the date and keeps the name of what it
    // scanned.
    EXPECT_EQ(SpacePageRules::basisDescription(scan), QString::fromUtf8("Scan of / \u00B7 unfinished scan"));

    // The number comes from the scan's record, here the second argument of the fixture's scan.
    EXPECT_EQ(SpacePageRules::unreadableItems(test::appleScan(7, 1234)), 1234);
    // Linux has no permission to grant: both answers give the sentence about what stays
    // restricted.
    for (auto access :
         {FullDiskAccessStatus::denied, FullDiskAccessStatus::unknown, FullDiskAccessStatus::granted})
        EXPECT_EQ(
            SpacePageRules::permissionGapText(1234, access),
            "1,234 locations were not measured. Some system or other-user locations may remain restricted.");
    // One location changes both the noun and the verb, so the count cannot simply be put into a
    // fixed sentence.
    EXPECT_EQ(SpacePageRules::permissionGapText(1, FullDiskAccessStatus::unknown),
              "1 location was not measured. Some system or other-user locations may remain restricted.");

    // The startup volume's figures; "Used" never below 0, "Available" left out on Linux,
    // which has no such figure.
    Volume root = test::volume("root", "/", {VolumeRole::startupData}, 12'000);
    std::vector<SpacePageRules::Figure> figures =
        SpacePageRules::figures(std::nullopt, std::nullopt, root, ByteUnitStyle::decimal);
    // Five entries come back whether shown or not, so a figure keeps its position and the hidden
    // ones are marked by isShown.
    ASSERT_EQ(figures.size(), 5u);
    // The file system's size, known without any disk layout.
    EXPECT_EQ(figures[0].value, "10.0 KB");
    // 10,000 less 12,000 would be -2,000; the figure stops at 0.
    EXPECT_EQ(figures[1].value, "0 bytes");
    EXPECT_FALSE(figures[2].isShown); // nothing reserved
    EXPECT_EQ(figures[3].value, "12.0 KB");
    EXPECT_FALSE(figures[4].isShown);
    // Giving the volume this one value is enough to make the fifth figure appear.
    root.capacity.availableForImportantUsage = 20'000;
    figures = SpacePageRules::figures(std::nullopt, std::nullopt, root, ByteUnitStyle::decimal);
    EXPECT_TRUE(figures[4].isShown) << "a figure that is known is shown";
    EXPECT_EQ(figures[4].value, "20.0 KB");
    EXPECT_EQ(figures[0].help,
              "Size of the startup file system, as df counts it. The disk that holds it, with "
              "its other partitions, is the first line below.");
    // The total bytes are still stored, but the mark decides: the size reads "Unknown" and not the
    // old number.
    root.capacity.isKnown = false;
    EXPECT_EQ(SpacePageRules::figures(std::nullopt, std::nullopt, root, ByteUnitStyle::decimal)[0].value,
              "Unknown");
    // Without a startup volume there are no figures at all, not five unknown ones; code that reads
    // them by position has to check first.
    EXPECT_TRUE(
        SpacePageRules::figures(std::nullopt, std::nullopt, std::nullopt, ByteUnitStyle::decimal).empty());
    // Figures the file system never gave read "Unknown", none 0.
    root.capacity = VolumeCapacity{};
    root.capacity.isKnown = false;
    figures = SpacePageRules::figures(std::nullopt, std::nullopt, root, ByteUnitStyle::decimal);
    EXPECT_EQ(figures[1].value, "Unknown");
    // The reserved figure is hidden when unknown, just as when it is 0, while "Used" and "Free"
    // stay and say "Unknown".
    EXPECT_FALSE(figures[2].isShown);
    EXPECT_EQ(figures[3].value, "Unknown");
}

TEST(SpacePageRules, FiguresOfTheDiskThatHoldsTheRoot) {
    test::ViewTestScope scope;
    // "/" lies on the second disk in name order; its file system reserves blocks.
    StorageLayout layout;
    // The larger disk comes first and holds no file system, so taking the first disk would give
    // the wrong one.
    layout.disks = {PhysicalDisk{.deviceIdentifier = "sda", .sizeBytes = 4'000'000'000'000},
                    PhysicalDisk{.deviceIdentifier = "vda", .sizeBytes = 275'000'000'000}};
    layout.fileSystems = {
        test::fileSystem("vda", 0xfe00, {"vda"}, "/", 270'000'000'000, 30'000'000'000, 73'000'000'000)};
    SpaceBreakdown breakdown = SpaceReconciliation::breakdown(layout, std::nullopt);
    Volume root = test::volume("root", "/", {VolumeRole::startupData}, 73'000'000'000);
    // The same device number as the file system in the layout, so volume and layout speak of one
    // file system.
    root.deviceID = 0xfe00;
    root.capacity.totalBytes = 270'000'000'000;
    // 270 GB in all, 30 GB used and 73 GB free leave 167 GB, which is the reserved figure expected
    // below.
    root.capacity.inUseBytes = 30'000'000'000;

    std::vector<SpacePageRules::Figure> figures =
        SpacePageRules::figures(breakdown, layout, root, ByteUnitStyle::decimal);
    // Hidden figures are dropped here, so the comparison also proves that "Available" is not
    // shown.
    std::vector<std::pair<QString, QString>> shown;
    for (const SpacePageRules::Figure& figure : figures)
        if (figure.isShown)
            shown.emplace_back(figure.title, figure.value);
    // The file system's size, as the other pages give it, not the disk's 275 GB (the first
    // line of the tree): the four figures add up.
    EXPECT_EQ(shown,
              (std::vector<std::pair<QString, QString>>{
                  {"Total", "270 GB"}, {"Used", "30.0 GB"}, {"Reserved", "167 GB"}, {"Free", "73.0 GB"}}));
    // The disk's own size is still found through its line: 275 GB against the 270 GB of the file
    // system on it.
    EXPECT_EQ(SpacePageRules::diskOf(breakdown, layout, root)->bytes, 275'000'000'000);
    EXPECT_TRUE(figures[2].help.startsWith("Reserved for the system: "));
    // The same three figures as the tree's lines of that file system.
    EXPECT_EQ(SpacePageRules::selectedLine(breakdown, std::string("/:used"))->bytes,
              *root.capacity.inUseBytes);
    EXPECT_EQ(SpacePageRules::selectedLine(breakdown, std::string("/:reserved"))->bytes,
              root.capacity.reservedBytes());
    EXPECT_EQ(SpacePageRules::selectedLine(breakdown, std::string("/:free"))->bytes, root.capacity.freeBytes);

    // Without the root's file system in the layout, the first disk stands in.
    EXPECT_EQ(SpacePageRules::diskOf(breakdown, StorageLayout{}, root)->id, "sda");
    EXPECT_EQ(SpacePageRules::diskOf(breakdown, layout, root)->id, "vda");
    // With no disks there is nothing to stand in, so callers have to expect null.
    EXPECT_EQ(SpacePageRules::diskOf(SpaceBreakdown{}, layout, root), nullptr);

    // A folder scan of a network share is named by the folder it measured.
    VolumeUsage share(0x2d);
    share.mountPath = RawPath("/mnt/share");
    // Without scan roots the mount path is all there is to name it by.
    EXPECT_EQ(SpacePageRules::unmatchedVolumeTitle(share), "/mnt/share");
    EXPECT_EQ(SpacePageRules::unmatchedVolumeTitle(
                  share, {ScanRoot{RawPath("/mnt/share/photos"), ScanRoot::Purpose::selected, {}}}),
              "/mnt/share/photos");
    // A startup root does not name the share: "/" is not a folder chosen within it, so the mount
    // path stays.
    EXPECT_EQ(SpacePageRules::unmatchedVolumeTitle(
                  share, {ScanRoot{RawPath("/"), ScanRoot::Purpose::startupVolumeRoot, {}}}),
              "/mnt/share");
}

TEST(SpacePageRules, DetailWidth) {
    // The pane takes 32 percent of the page, held between 220 and 320. 700 gives 224 and 767 gives
    // 245; 687 would give just under 220 and is raised to it, and from 1000 on the upper limit
    // holds.
    const std::pair<double, int> cases[] = {{0, 220},   {687, 220},  {700, 224},
                                            {767, 245}, {1000, 320}, {2000, 320}};
    for (auto [page, width] : cases)
        EXPECT_EQ(SpacePageRules::detailWidth(page), width) << page;
}

} // namespace
} // namespace brevanto

namespace brevanto {
namespace {

TEST(SpaceLineRow, TheBarGoesFirstThenTheTag) {
    // 18 + 8 for the symbol, the title, 8 + 8 + 8 around the gap, the size at least 64.
    SpaceLineRow::Widths widths{.title = 100, .lock = 0, .tag = 40, .size = 60};
    // The first mark is the tag, the second the bar. 262 is the least width for the tag, and the
    // bar needs 52 more, 314. One less than either drops that part, the bar before the tag; at 50
    // both are gone and the row is still arranged.
    const std::pair<double, SpaceLineRow::Arrangement> cases[] = {
        {400, {true, true}},  {314, {true, true}},   {313, {true, false}},
        {262, {true, false}}, {261, {false, false}}, {50, {false, false}},
    };
    for (auto [width, arrangement] : cases)
        EXPECT_EQ(SpaceLineRow::arrange(width, widths), arrangement) << width;
    // A lock takes its width and a gap.
    widths.lock = 12;
    EXPECT_EQ(SpaceLineRow::arrange(314, widths), (SpaceLineRow::Arrangement{true, false}));
    EXPECT_EQ(SpaceLineRow::arrange(334, widths), (SpaceLineRow::Arrangement{true, true}));
}

TEST(SpaceGuidanceBar, TheWidestArrangementThatFits) {
    using Arrangement = SpaceGuidanceBar::Arrangement;
    // The first number passed, 120, is needed in both rows, with 10 more beside it. The long form
    // then takes 120 + 10 + 300 = 430, the short one 120 + 10 + 200 = 330. Below that the column
    // is used, with no lower limit.
    const std::pair<double, Arrangement> cases[] = {
        {430, Arrangement::rowLong}, {429, Arrangement::rowShort}, {330, Arrangement::rowShort},
        {329, Arrangement::column},  {10, Arrangement::column},
    };
    for (auto [width, arrangement] : cases)
        EXPECT_EQ(SpaceGuidanceBar::arrangement(width, 120, 300, 200), arrangement) << width;
}

} // namespace
} // namespace brevanto
