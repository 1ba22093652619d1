// The rules of the System Data page's Explained mode without a display: the startup
// volume, the storage card's figures, which categories each section lists, a row's size
// text and bar, its largest locations, and the controls of each suggested action.

#include "Design/ChartColors.h"
#include "SystemData/ExplainedRules.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using Bucket = SystemDataSummary::Bucket;
using Action = SystemDataSummary::Action;
using Kind = ExplainedRules::Control::Kind;
// Decimal gigabyte, matching the decimal style below, so 5 * GB formats as exactly "5.00 GB" and
// the expected texts need no rounding.
constexpr std::int64_t GB = 1'000'000'000;
constexpr ByteUnitStyle style = ByteUnitStyle::decimal;

// Builds a caches bucket from its two size figures, either of which may be absent. Every other
// field keeps its default, so a test that needs another category, an action or the System Data
// flag sets it on the returned copy.
Bucket bucket(std::optional<std::int64_t> lower, std::optional<std::int64_t> upper, bool lowerBound = false,
              std::optional<std::string> note = std::nullopt) {
    Bucket b;
    b.category = SystemDataCategory::caches;
    b.lowerBytes = lower;
    b.upperBytes = upper;
    b.isLowerBound = lowerBound;
    b.note = std::move(note);
    return b;
}

// Makes a location whose id is derived from its title, so titles must differ within one test for
// the ids to be distinct. It has no path, owner or disposition until the test adds one.
SystemDataItem child(std::string title, std::optional<std::int64_t> bytes) {
    SystemDataItem item;
    // The id has to be built before the next line moves the title away; swapped, it could end up
    // as a bare "loc:".
    item.id = "loc:" + title;
    item.title = std::move(title);
    item.allocatedBytes = bytes;
    return item;
}

// Covers both ways of finding the volume and the two cases where none is found.
TEST(ExplainedRules, TheStartupVolumeIsTheSealedOneElseTheDataVolumeAtTheRoot) {
    // Has the startup data role but is mounted at /home, so the role alone must not be enough to
    // be picked.
    const Volume home = test::volume("home", "/home", {VolumeRole::startupData});
    const Volume root = test::volume("root", "/", {VolumeRole::startupData});
    const Volume sealed = test::volume("sealed", "/System", {VolumeRole::systemSealed});
    const Volume usb = test::volume("usb", "/media/usb");
    // The root volume is last in the list and home, with the same role, is first: the mount point
    // decides, not the order.
    EXPECT_EQ(ExplainedRules::startupVolume({home, usb, root})->id, "root");
    // A sealed system volume wins over a data volume at the root, even when it comes later in the
    // list.
    EXPECT_EQ(ExplainedRules::startupVolume({root, sealed})->id, "sealed");
    EXPECT_FALSE(ExplainedRules::startupVolume({home, usb})) << "no other volume stands in";
    EXPECT_FALSE(ExplainedRules::startupVolume({}));
}

// One summary is filled in step by step, so each expectation depends on the fields set above it.
// Moving an assignment changes what the later checks see.
TEST(ExplainedRules, StorageCardFigures) {
    SystemDataSummary s;
    // The free segment has 0 bytes on purpose: further down it must still get its own entry in the
    // bar.
    s.appleSegments = {{SystemDataSummary::AppleSegment::Kind::applications, "Applications", 3 * GB},
                       {SystemDataSummary::AppleSegment::Kind::systemData, "System Data", 5 * GB},
                       {SystemDataSummary::AppleSegment::Kind::free, "Free", 0}};
    EXPECT_FALSE(ExplainedRules::usedOfSize(s, style));
    // With no disk size the total is the sum of the segments: 3 GB + 5 GB + 0 = 8 GB.
    EXPECT_EQ(ExplainedRules::barTotal(s), 8 * GB) << "without a disk size the segments add up";
    s.diskUsedBytes = 245 * GB;
    EXPECT_FALSE(ExplainedRules::usedOfSize(s, style)) << "both figures or none";
    // Once the size is known, the total switches from the 8 GB sum to the disk's own 494 GB, and
    // the text has both of its figures.
    s.diskSizeBytes = 494 * GB;
    EXPECT_EQ(ExplainedRules::usedOfSize(s, style), QStringLiteral("245 GB of 494 GB used"));
    EXPECT_EQ(ExplainedRules::barTotal(s), 494 * GB);

    // The segments cover 8 of 494 GB here, yet no fourth entry is made up for the missing 486 GB,
    // because the reserved figure is still unset.
    std::vector<StackSegment> segments = ExplainedRules::segments(s);
    ASSERT_EQ(segments.size(), 3u) << "the reserve is the file system's figure, none without it";
    s.diskReservedBytes = 486 * GB;
    segments = ExplainedRules::segments(s);
    ASSERT_EQ(segments.size(), 4u) << "one per entry, none left out, and the disk's reserve";
    // The order matters as well as the count: the reserve goes in just before the free space,
    // which stays last, so index 2 is the new entry and free moves to 3.
    EXPECT_EQ(segments[0].id, "applications");
    EXPECT_EQ(segments[1].id, "systemData");
    EXPECT_EQ(segments[2].id, "reserved");
    EXPECT_EQ(segments[2].title, "Reserved for the system");
    EXPECT_EQ(segments[2].bytes, 486 * GB);
    EXPECT_EQ(segments[3].id, "free");
    // Only the System Data segment is emphasized, and it is the one drawn in the accent colour;
    // free space takes the track's colour, so it reads as the empty part of the bar.
    EXPECT_FALSE(segments[0].emphasized);
    EXPECT_TRUE(segments[1].emphasized);
    EXPECT_FALSE(segments[2].emphasized);
    EXPECT_EQ(segments[1].color, Theme::accent);
    EXPECT_EQ(segments[2].color, ChartColors::reserved);
    EXPECT_EQ(segments[3].color, Theme::track);

    // A disk that reserves nothing shows no reserve, whatever the segments leave of it.
    s.diskReservedBytes = 0;
    segments = ExplainedRules::segments(s);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[2].id, "free");
}

// Five buckets cover the combinations of counted or not with sized, zero and unsized. Each has its
// own category, which is how the checks below tell them apart.
TEST(ExplainedRules, SectionsListTheirBuckets) {
    SystemDataSummary s;
    Bucket counted = bucket(GB, GB);
    counted.countsAsSystemData = true;
    Bucket elsewhere = bucket(2 * GB, 2 * GB);
    elsewhere.category = SystemDataCategory::applicationData;
    Bucket empty = bucket(0, 0);
    empty.category = SystemDataCategory::userContent;
    // Neither figure is known, which is a different state from the known 0 of the bucket above;
    // the second section drops both.
    Bucket unsized = bucket(std::nullopt, std::nullopt);
    unsized.category = SystemDataCategory::discovered;
    // Pairs with the uncounted empty bucket: the same 0 bytes, but the flag keeps this one listed.
    Bucket countedEmpty = bucket(0, 0);
    countedEmpty.category = SystemDataCategory::logs;
    countedEmpty.countsAsSystemData = true;
    s.buckets = {counted, elsewhere, empty, unsized, countedEmpty};

    // Both results keep the summary's order, so caches, added first, comes before logs, added
    // last.
    std::vector<Bucket> inSystemData = ExplainedRules::systemDataBuckets(s);
    ASSERT_EQ(inSystemData.size(), 2u) << "a counted bucket stays whatever its size";
    EXPECT_EQ(inSystemData[0].category, SystemDataCategory::caches);
    EXPECT_EQ(inSystemData[1].category, SystemDataCategory::logs);
    std::vector<Bucket> others = ExplainedRules::otherBuckets(s);
    ASSERT_EQ(others.size(), 1u) << "0 bytes and no size are left out";
    EXPECT_EQ(others[0].category, SystemDataCategory::applicationData);
}

// Table of figures and the exact text expected. Two different figures give a range whether or not
// the lower-bound flag is set; the flag shows as "≥" only when both are equal. A missing lower
// figure gives "up to", and with neither figure the note is shown, or a dash if there is no note.
TEST(ExplainedRules, SizeTextOfARow) {
    struct Case {
        Bucket bucket;
        QString text;
    };
    const std::vector<Case> cases{
        {bucket(5 * GB, 9 * GB, true), QString::fromUtf8("5.00 GB–9.00 GB")},
        {bucket(5 * GB, 5 * GB, true), QString::fromUtf8("≥ 5.00 GB")},
        {bucket(5 * GB, 5 * GB, false), QStringLiteral("5.00 GB")},
        {bucket(5 * GB, 9 * GB, false), QString::fromUtf8("5.00 GB–9.00 GB")},
        {bucket(std::nullopt, 9 * GB, false), QStringLiteral("up to 9.00 GB")},
        {bucket(std::nullopt, std::nullopt), QString::fromUtf8("—")},
        {bucket(std::nullopt, std::nullopt, false, "No local snapshots"),
         QStringLiteral("No local snapshots")},
    };
    for (const Case& c : cases) {
        // Names the failing row by its expected text, since the loop runs every case through the
        // same line.
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ExplainedRules::sizeText(c.bucket, style), c.text);
    }
}

// The two functions work as a pair: largest() gives the divisor for a list and barFraction()
// divides one bucket by it.
TEST(ExplainedRules, TheBarIsAShareOfTheLargestAndAbsentBelowOneByte) {
    std::vector<Bucket> zero{bucket(0, 0)};
    // The result is never below 1 here, for zero sizes as for the empty list further down, so a
    // division by it is always defined.
    EXPECT_EQ(ExplainedRules::largest(zero), 1);
    // With 0 bytes the fraction is absent rather than 0.0, so a caller has to check it before use.
    EXPECT_FALSE(ExplainedRules::barFraction(zero[0], 1));
    EXPECT_EQ(ExplainedRules::largest({}), 1);
    // The first bucket has both figures, the second only a lower one, so the second must fall back
    // to its 2 GB.
    std::vector<Bucket> two{bucket(GB, 4 * GB), bucket(2 * GB, std::nullopt)};
    EXPECT_EQ(ExplainedRules::largest(two), 4 * GB) << "the upper figure sorts";
    // The upper figure is used: 4 GB of 4 GB is 1.0. The next check has no upper figure and takes
    // the lower one: 2 GB of 4 GB is 0.5.
    EXPECT_DOUBLE_EQ(*ExplainedRules::barFraction(two[0], 4 * GB), 1.0);
    EXPECT_DOUBLE_EQ(*ExplainedRules::barFraction(two[1], 4 * GB), 0.5);
}

// Checks the cut to five, the descending order and the stable handling of ties in one list.
TEST(ExplainedRules, TheFiveLargestSizedLocationsTiesInReportOrder) {
    EXPECT_TRUE(ExplainedRules::topLocations(std::nullopt).empty());
    SystemDataItem group;
    group.id = "group:caches";
    // Six of the eight children have a size. Sorted they are f 9, c 7, h 5, a 3, d 3, e 0; the
    // first five remain, and b and g, which have no size, never enter.
    group.children = {child("a", 3), child("b", std::nullopt), child("c", 7), child("d", 3), child("e", 0),
                      child("f", 9), child("g", std::nullopt), child("h", 5)};
    std::vector<std::string> titles;
    for (const SystemDataItem& item : ExplainedRules::topLocations(group))
        titles.push_back(item.title);
    // a and d both have 3 bytes and keep the order of the report, so the sort must not reorder
    // equal sizes.
    EXPECT_EQ(titles, (std::vector<std::string>{"f", "c", "h", "a", "d"}));

    // A partial measurement is a minimum, so its size gets the "≥" sign; a location without any
    // size gets a dash.
    SystemDataItem partial = child("p", GB);
    partial.isPartial = true;
    EXPECT_EQ(ExplainedRules::locationSize(partial, style), QString::fromUtf8("≥ 1.00 GB"));
    EXPECT_EQ(ExplainedRules::locationSize(child("q", std::nullopt), style), QString::fromUtf8("—"));
}

// An open row lists what its category counts of each place, and a line for what the
// places leave out, so that they add up to the row's figure: a temporary-files row holds
// /var/cache less the package archive inside it, which the system-files row counts; the
// operating system's own files the storage bar shows as System, and the causes of the
// remainder, are no places of a row.
TEST(ExplainedRules, AnOpenRowsPlacesAddUpToItsFigure) {
    // Builds a place with a real path and category. The path shows which place lies inside
    // another, and the category shows which row counts it; the expected figures below depend on
    // both.
    auto place = [](std::string path, SystemDataCategory category, std::int64_t bytes) {
        SystemDataItem item = child(path, bytes);
        item.id = "loc:" + path;
        item.path = RawPath(path);
        item.category = category;
        return item;
    };
    using C = SystemDataCategory;
    const SystemDataItem cache = place("/var/cache", C::temporary, 1'463'070'720);
    const SystemDataItem archives = place("/var/cache/apt/archives", C::systemManaged, 1'455'902'720);
    // Lies two levels below /var/cache and one below the archives. It must be taken off the
    // archives only, as it is already part of what they take off the cache.
    const SystemDataItem nested = place("/var/cache/apt/archives/partial", C::developer, 1'000);
    const SystemDataItem tmp = place("/tmp", C::temporary, 701'284'352);
    const SystemDataItem varTmp = place("/var/tmp", C::temporary, 4'096);
    SystemDataItem temporaryGroup;
    temporaryGroup.id = "group:temporary";
    temporaryGroup.category = C::temporary;
    temporaryGroup.children = {cache, tmp, varTmp};
    // The flat list of all places, not just those of one group: the temporary group does not
    // contain the archives, so their share of /var/cache can only be found here.
    const std::vector<SystemDataItem> places{cache, archives, nested, tmp, varTmp};
    Bucket temporary = bucket(708'448'256, 708'448'256);
    temporary.category = C::temporary;

    const ExplainedRules::BucketLocations listed =
        ExplainedRules::bucketLocations(temporary, temporaryGroup, places);
    // An assertion rather than an expectation, because the indexing below would run past the end
    // of a shorter list.
    ASSERT_EQ(listed.listed.size(), 3u);
    EXPECT_EQ(listed.listed[0].item.id, "loc:/tmp");
    EXPECT_EQ(listed.listed[0].bytes, 701'284'352);
    // Nothing lies inside /tmp, so its counted size is its whole size and wholeBytes stays empty.
    // It is filled only where the two differ, as for /var/cache.
    EXPECT_FALSE(listed.listed[0].wholeBytes);
    EXPECT_EQ(listed.listed[1].item.id, "loc:/var/cache");
    // 1'463'070'720 - 1'455'902'720 = 7'168'000. Taking off the nested 1'000 as well would give
    // 7'167'000. The order follows these reduced figures, which is why /tmp comes first although
    // /var/cache is larger as a whole.
    EXPECT_EQ(listed.listed[1].bytes, 7'168'000) << "the archive counted once, the place inside it not again";
    EXPECT_EQ(listed.listed[1].wholeBytes, 1'463'070'720);
    EXPECT_EQ(listed.listed[2].bytes, 4'096);
    // The three places come to 708'456'448, which is not less than the row's 708'448'256, so there
    // is no remainder to show. The streamed dereference is evaluated only when the check fails,
    // and then the optional holds a value.
    EXPECT_EQ(listed.elsewhere, std::nullopt) << "they leave out nothing: " << *listed.elsewhere;
    EXPECT_EQ(ExplainedRules::wholeText(1'463'070'720, style),
              QStringLiteral("1.46 GB in all; the rest is counted in other categories"));

    // The system files' row: the archive, and the rest of its figure on a line of its own;
    // the operating system's files (the bar's "System") are not among its places.
    SystemDataItem systemGroup;
    systemGroup.id = "group:systemManaged";
    systemGroup.category = C::systemManaged;
    SystemDataItem system = child("Operating system", 6'348'759'040);
    // The id's prefix, not the title or category, marks the item as one the storage bar shows
    // elsewhere; it shares the group's category and would otherwise be listed.
    system.id = std::string(countedElsewherePrefix) + "macOS";
    systemGroup.children = {archives, system};
    Bucket systemFiles = bucket(1'562'804'224, 1'562'804'224);
    systemFiles.category = C::systemManaged;
    const ExplainedRules::BucketLocations system1 =
        ExplainedRules::bucketLocations(systemFiles, systemGroup, places);
    ASSERT_EQ(system1.listed.size(), 1u);
    // The nested place belongs to the developer category, so its 1'000 bytes come off the
    // archives: 1'455'901'720 remain.
    EXPECT_EQ(system1.listed[0].bytes, 1'455'902'720 - 1'000);
    // What the listed place does not explain: 1'562'804'224 - 1'455'901'720 = 106'902'504 bytes.
    EXPECT_EQ(system1.elsewhere, 1'562'804'224 - (1'455'902'720 - 1'000));
    EXPECT_EQ(system1.items().front().id, archives.id);
    // The shorter list drops the prefixed item too, so the two functions agree on what counts as a
    // place.
    EXPECT_EQ(ExplainedRules::topLocations(systemGroup).size(), 1u);

    // The remainder's causes are evidence of other rows, never its places.
    SystemDataItem remainder;
    remainder.id = "group:unidentified";
    remainder.category = C::unidentified;
    SystemDataItem cause = child("Deleted files still open", 8'192);
    // Replaces the "loc:" id that child() gave, since a cause is not a location. With the "loc:"
    // id it would look like a place of this row.
    cause.id = "unidentified:unlinked";
    remainder.children = {cause};
    Bucket unidentified = bucket(812'900'352, 812'900'352);
    unidentified.category = C::unidentified;
    EXPECT_TRUE(ExplainedRules::bucketLocations(unidentified, remainder, places).listed.empty());
    // With no place listed there is no remainder line either, even though the whole 812'900'352
    // bytes are unexplained by places.
    EXPECT_FALSE(ExplainedRules::bucketLocations(unidentified, remainder, places).elsewhere);
    EXPECT_TRUE(ExplainedRules::topLocations(remainder).empty());
    EXPECT_TRUE(ExplainedRules::bucketLocations(unidentified, std::nullopt, places).listed.empty());
}

// The text shows the candidates' total less what is already verified as reclaimable, and is absent
// when nothing is left over.
TEST(ExplainedRules, SafeToCleanSaysWhatTheCandidatesToReviewCouldGiveBack) {
    SystemDataSummary summary;
    EXPECT_FALSE(ExplainedRules::toReviewText(summary, std::nullopt, style)) << "no candidates";
    EXPECT_FALSE(ExplainedRules::toReviewText(summary, 0, style));
    EXPECT_EQ(ExplainedRules::toReviewText(summary, 6'107'136, style),
              QString::fromUtf8("Up to 6.11 MB more to review in All locations › Cleanup Opportunities"));
    // 6'107'136 - 6'000'000 = 107'136 bytes, shown as 107 KB.
    summary.verifiedReclaimableBytes = 6'000'000;
    EXPECT_EQ(ExplainedRules::toReviewText(summary, 6'107'136, style),
              QString::fromUtf8("Up to 107 KB more to review in All locations › Cleanup Opportunities"));
    summary.verifiedReclaimableBytes = 6'107'136;
    EXPECT_FALSE(ExplainedRules::toReviewText(summary, 6'107'136, style)) << "all of it is safe to clean";
}

// A table of actions, locations and platform contexts against the full list of controls, order
// included. Special cases that need a changed context or only a count follow after the loop.
TEST(ExplainedRules, ControlsOfEachAction) {
    // Each of the next items carries one trait that a control may depend on: a path, a bundle
    // identifier, an owner's name, or none of them.
    SystemDataItem withPath = child("Docker", 5 * GB);
    withPath.path = RawPath("/home/u/.local/share/docker");
    SystemDataItem bundleOnly = child("VM", 4 * GB);
    bundleOnly.ownerBundleIdentifier = "org.example.Boxes";
    SystemDataItem named = child("Named", 3 * GB);
    named.ownerDisplayName = "Boxes";
    SystemDataItem pathless = child("Pathless", GB);
    SystemDataItem systemOwned = child("Logs", 6 * GB);
    systemOwned.ownerDisplayName = "Linux";
    // All defaults: no access settings, no backup folder and no owner filter. Without a filter a
    // named owner is accepted, as the case "a name" shows.
    const ExplainedRules::ActionContext linux{};
    // No desktop entry starts "Linux": it is no application to open.
    const ExplainedRules::ActionContext withEntries{
        .fullDiskAccessSettings = false,
        .deviceBackupFolder = false,
        .reportAccess = std::nullopt,
        .ownerIsApplication = [](const SystemDataItem& item) { return item.ownerDisplayName != "Linux"; }};
    // Not const, because the granted state is set on it after the table has run. The table's cases
    // hold their own copies of the context.
    ExplainedRules::ActionContext withAccessSettings{.fullDiskAccessSettings = true,
                                                     .deviceBackupFolder = true,
                                                     .reportAccess = std::nullopt,
                                                     .ownerIsApplication = {}};

    struct Case {
        const char* name;
        Action action;
        SystemDataCategory category;
        std::vector<SystemDataItem> locations;
        ExplainedRules::ActionContext context;
        std::vector<ExplainedRules::Control> controls;
    };
    // Hints never refer to a location, so the index is always empty.
    auto hint = [](std::string_view text) {
        return ExplainedRules::Control{Kind::hint, ExplainedTexts::shown(text), std::nullopt};
    };
    const QString couldNotRead = ExplainedTexts::shown(ExplainedTexts::whatCouldNotBeRead);
    const QString access = ExplainedTexts::shown(ExplainedTexts::giveFullDiskAccess);
    const QString backups = QStringLiteral("Show Backups in File Manager");
    // The last member of a control is the index into the case's locations, not into a sorted list:
    // in "a bundle id first" the item with the bundle identifier is second, hence 1. It is empty
    // where the control applies to no particular location.
    const std::vector<Case> cases{
        {"review without locations",
         Action::review,
         SystemDataCategory::caches,
         {},
         linux,
         {hint("Scan your computer to see where it is.")}},
        {"review",
         Action::review,
         SystemDataCategory::caches,
         {withPath},
         linux,
         {{Kind::openLargest, "Open largest in Explore", 0}}},
        {"leftovers",
         Action::reviewLeftovers,
         SystemDataCategory::appLeftovers,
         {},
         linux,
         {{Kind::reviewInApps, "Review in Apps", std::nullopt}}},
        {"a bundle id first",
         Action::openOwningApp,
         SystemDataCategory::virtualMachines,
         {withPath, bundleOnly, named},
         linux,
         {{Kind::openOwner, "Open the app", 1}, hint(ExplainedTexts::ownerHint)}},
        {"a name",
         Action::openOwningApp,
         SystemDataCategory::virtualMachines,
         {named},
         linux,
         {{Kind::openOwner, "Open Boxes", 0}, hint(ExplainedTexts::ownerHint)}},
        {"an owner no entry starts passed over",
         Action::openOwningApp,
         SystemDataCategory::virtualMachines,
         {systemOwned, named},
         withEntries,
         {{Kind::openOwner, "Open Boxes", 1}, hint(ExplainedTexts::ownerHint)}},
        {"only owners no entry starts",
         Action::openOwningApp,
         SystemDataCategory::virtualMachines,
         {systemOwned},
         withEntries,
         {hint(ExplainedTexts::noOwnerHint)}},
        {"no owner",
         Action::openOwningApp,
         SystemDataCategory::virtualMachines,
         {withPath},
         linux,
         {hint(ExplainedTexts::noOwnerHint)}},
        {"backups with a path",
         Action::showInFinder,
         SystemDataCategory::deviceBackups,
         {withPath},
         linux,
         {{Kind::showBackups, backups, 0}}},
        {"backups without a path on Linux",
         Action::showInFinder,
         SystemDataCategory::deviceBackups,
         {pathless},
         linux,
         {}},
        {"backups without a path where the folder exists",
         Action::showInFinder,
         SystemDataCategory::deviceBackups,
         {pathless},
         withAccessSettings,
         {{Kind::showBackups, backups, std::nullopt}}},
        {"no backup settings here",
         Action::timeMachineSettings,
         SystemDataCategory::snapshots,
         {},
         linux,
         {}},
        {"deleted files",
         Action::quitApps,
         SystemDataCategory::unlinkedOpenFiles,
         {},
         linux,
         {{Kind::seeWhichApps, "See Which Apps", std::nullopt}}},
        {"investigate on Linux",
         Action::investigate,
         SystemDataCategory::restricted,
         {},
         linux,
         {{Kind::coverage, couldNotRead, std::nullopt}}},
        {"investigate without a report",
         Action::investigate,
         SystemDataCategory::unidentified,
         {},
         withAccessSettings,
         {{Kind::fullDiskAccess, access, std::nullopt}, {Kind::coverage, couldNotRead, std::nullopt}}},
        {"nothing to do",
         Action::none,
         SystemDataCategory::systemManaged,
         {},
         linux,
         {hint("Nothing to do: the system manages this on its own.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is the same for all cases, so only the action, the category, the locations and
        // the context can make the results differ.
        Bucket b = bucket(GB, GB);
        b.action = c.action;
        b.category = c.category;
        EXPECT_EQ(ExplainedRules::controls(b, c.locations, c.context, style), c.controls);
    }

    // Granted access hides the access button except for what the access would reveal.
    withAccessSettings.reportAccess = "granted";
    Bucket investigate = bucket(GB, GB);
    investigate.action = Action::investigate;
    investigate.category = SystemDataCategory::unidentified;
    // One control is left of the two that the table expects for the same category without a
    // reported access state.
    EXPECT_EQ(ExplainedRules::controls(investigate, {}, withAccessSettings, style).size(), 1u);
    investigate.category = SystemDataCategory::restricted;
    EXPECT_EQ(ExplainedRules::controls(investigate, {}, withAccessSettings, style).size(), 2u);

    // A verified figure of 0 still offers the cleanup, with the formatted 0.
    Bucket cleanUp = bucket(GB, GB);
    cleanUp.action = Action::cleanUp;
    // No locations are passed, so the cleanup offer does not depend on having any.
    std::vector<ExplainedRules::Control> offered = ExplainedRules::controls(cleanUp, {}, linux, style);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].kind, Kind::cleanUp);
    // The 0 goes through the same formatter as the button, so this check does not fix how a zero
    // size is spelled.
    EXPECT_EQ(offered[0].text, QStringLiteral("Clean up %1\u2026").arg(ExplainedRules::bytes(0, style)));
}

} // namespace
} // namespace brevanto
