// The System Data summary: one bucket per report group (figures, note, status, action,
// whether it counts as System Data), the storage bar and the derived System Data figure,
// and the startup disk of both platforms.

#include "SystemDataInspector/SystemDataSummary.h"
#include "SystemDataInspector/SystemDataSummaryBuilder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace brevanto {
namespace {

using Kind = SystemDataSummary::AppleSegment::Kind;
using Status = SystemDataSummary::Status;
using Action = SystemDataSummary::Action;
using SystemDataSummaryBuilder::Platform;

// Builds one report group with just the fields the summary reads in these tests; the others keep
// their defaults. An omitted `allocated` means "size not known", which is not the same as 0: the
// bucket made from it carries no figure. The hint matters only for some categories, so it too
// stays absent unless a case asks for it.
SystemDataItem group(SystemDataCategory category, std::optional<std::int64_t> allocated = std::nullopt,
                     std::optional<AppleCategoryHint> hint = std::nullopt) {
    SystemDataItem item;
    item.id = "group:" + std::string(rawValue(category));
    item.title = std::string(title(category));
    item.category = category;
    item.allocatedBytes = allocated;
    item.appleCategory = hint;
    return item;
}

// Builds an opportunity that `verifiedOpportunities` would accept as long as `maximum` is above 0:
// rebuildable, ticked, and with no need to quit an application. Tests that want a refusal copy it
// and change one field, so each refusal has a single cause.
RecoveryOpportunity opportunity(std::string id, SystemDataCategory category,
                                std::optional<std::int64_t> maximum) {
    RecoveryOpportunity o;
    o.id = std::move(id);
    o.category = category;
    o.disposition = CleanupDisposition::rebuildable;
    o.isDefaultSelected = true;
    o.estimatedRecovery.maximumRecoverableBytes = maximum;
    return o;
}

/// A reading whose free blocks are all the user's to write unless `available` says less.
VolumeUsageMeasurement reading(std::string mount, std::int64_t size, std::int64_t free,
                               std::uint64_t device = 0, std::optional<std::int64_t> available = {}) {
    // Used bytes are plain size minus free, with no clamping, so odd input stays odd: a size of
    // 1000 with 5000 free gives -4000 used. The startup disk cases depend on that to show that the
    // builder brings such readings back into range.
    VolumeUsageMeasurement v;
    v.mountPath = RawPath(mount);
    v.sizeBytes = size;
    v.freeBytes = free;
    // An omitted `available` falls back to the free blocks, so a reading has a reserve only when
    // the caller passes a smaller figure, as in 60,000 free with 40,000 available.
    v.availableBytes = available.value_or(free);
    v.usedBytes = size - free;
    v.device = device;
    return v;
}

// Wraps category totals as the scan result of one volume. Only `categoryBytes` is filled in, so
// whatever the builder derives from such a volume in these tests comes from the category map.
VolumeUsage scanned(std::map<SpaceCategory, std::int64_t> bytes) {
    VolumeUsage usage(1);
    usage.categoryBytes = std::move(bytes);
    return usage;
}

// MARK: - Buckets

struct BucketCase {
    const char* name;
    SystemDataItem item;
    bool hasScan;
    // Both input and expectation: above 0 the test makes opportunities that add up to it and
    // expects the bucket to report that sum; 0 means no opportunities and an expected sum of 0.
    std::int64_t verifiedBytes;
    std::size_t snapshots;
    Platform platform;
    // An empty `lower` or `upper` expects the bucket to have no figure at all, which is distinct
    // from an expected 0.
    std::optional<std::int64_t> lower;
    std::optional<std::int64_t> upper;
    bool isLowerBound;
    std::optional<std::string> note;
    Status status;
    Action action;
    // Whether the bucket's bytes may be added to the explained part of System Data. Getting this
    // wrong counts bytes twice or leaves them in the unidentified remainder.
    bool countsAsSystemData;
};

// Marks a group as only partly measured. The bucket turns this into `isLowerBound` only when there
// is a size to be a bound of: 9 bytes become "at least 9", while no size stays no figure.
SystemDataItem partial(SystemDataItem item) {
    item.isPartial = true;
    return item;
}

// Gives a group a range on top of whatever size it has. The table uses it on a group without
// `allocatedBytes`, so both ends of the bucket's figure, 10 and 20, can come only from the range.
SystemDataItem ranged(SystemDataItem item, std::int64_t lower, std::int64_t upper) {
    item.allocatedRange = Int64Range{lower, upper};
    return item;
}

// Sets the disposition, which decides the status for categories that have no fixed one of their
// own. Caches that are rebuildable become `review`, for example, while the same group left at its
// default gives `unknown`.
SystemDataItem disposed(SystemDataItem item, CleanupDisposition disposition) {
    item.disposition = disposition;
    return item;
}

// Calls `bucket` directly for each row, without the builder's later steps. The figures here are
// therefore the group's own, before the builder recomputes the unidentified remainder or takes out
// bytes that belong to another segment.
TEST(SystemDataSummaryBucket, FiguresNoteStatusActionAndCountingFollowTheGroup) {
    using C = SystemDataCategory;
    // Each row reads as group, scan present, verified bytes, snapshot count and platform, then the
    // expected bucket. The rows without a scan show which sizes depend on one: caches of 500 lose
    // theirs, while virtual memory of 700, the restricted range of 10 to 20 and open deleted files
    // of 1 keep theirs, as these are not taken from the scan.
    const BucketCase cases[] = {
        {"caches without a scan lose their size",
         group(C::caches, 500),
         false,
         0,
         0,
         Platform::darwin,
         {},
         {},
         false,
         {},
         Status::unknown,
         Action::review,
         false},
        {"virtual memory without a scan keeps it",
         group(C::virtualMemory, 700),
         false,
         0,
         0,
         Platform::darwin,
         700,
         700,
         false,
         {},
         Status::managedByMacOS,
         Action::none,
         true},
        {"swap on Linux lies outside the used space of /, or in a file the scan measured",
         group(C::virtualMemory, 700),
         true,
         0,
         0,
         Platform::linux_,
         700,
         700,
         false,
         {},
         Status::managedByMacOS,
         Action::none,
         false},
        {"one snapshot",
         group(C::snapshots),
         false,
         0,
         1,
         Platform::darwin,
         {},
         {},
         false,
         "1 local snapshot",
         Status::managedByMacOS,
         Action::timeMachineSettings,
         true},
        {"several snapshots",
         group(C::snapshots),
         true,
         0,
         3,
         Platform::darwin,
         {},
         {},
         false,
         "3 local snapshots",
         Status::managedByMacOS,
         Action::timeMachineSettings,
         true},
        {"no snapshots",
         group(C::snapshots),
         false,
         0,
         0,
         Platform::darwin,
         {},
         {},
         false,
         "No local snapshots",
         Status::managedByMacOS,
         Action::timeMachineSettings,
         true},
        {"snapshots on Linux suggest a look",
         group(C::snapshots),
         true,
         0,
         0,
         Platform::linux_,
         {},
         {},
         false,
         "No local snapshots",
         Status::managedByMacOS,
         Action::investigate,
         true},
        {"verified unidentified space is safe to clean",
         group(C::unidentified, 10),
         true,
         4,
         0,
         Platform::darwin,
         10,
         10,
         false,
         {},
         Status::safeToClean,
         Action::cleanUp,
         true},
        {"verified protected volumes too",
         group(C::protectedVolumes, 10),
         true,
         4,
         0,
         Platform::darwin,
         10,
         10,
         false,
         {},
         Status::safeToClean,
         Action::cleanUp,
         false},
        {"protected volumes never count, hint or not",
         group(C::protectedVolumes, 10, AppleCategoryHint::systemData),
         true,
         0,
         0,
         Platform::darwin,
         10,
         10,
         false,
         {},
         Status::protected_,
         Action::none,
         false},
        {"application data never counts",
         group(C::applicationData, 10, AppleCategoryHint::systemData),
         true,
         0,
         0,
         Platform::darwin,
         10,
         10,
         false,
         {},
         Status::unknown,
         Action::review,
         false},
        {"caches with the System Data hint count",
         group(C::caches, 10, AppleCategoryHint::systemData),
         true,
         0,
         0,
         Platform::darwin,
         10,
         10,
         false,
         {},
         Status::unknown,
         Action::review,
         true},
        {"caches with another hint do not",
         group(C::caches, 10, AppleCategoryHint::documents),
         true,
         0,
         0,
         Platform::darwin,
         10,
         10,
         false,
         {},
         Status::unknown,
         Action::review,
         false},
        {"caches without a hint do not",
         group(C::caches, 10),
         true,
         0,
         0,
         Platform::darwin,
         10,
         10,
         false,
         {},
         Status::unknown,
         Action::review,
         false},
        {"a partial group without a size is no lower bound",
         partial(group(C::logs)),
         true,
         0,
         0,
         Platform::darwin,
         {},
         {},
         false,
         {},
         Status::unknown,
         Action::review,
         false},
        {"a partial group with a size is",
         partial(group(C::logs, 9)),
         true,
         0,
         0,
         Platform::darwin,
         9,
         9,
         true,
         {},
         Status::unknown,
         Action::review,
         false},
        {"a range gives both ends",
         ranged(group(C::restricted), 10, 20),
         false,
         0,
         0,
         Platform::darwin,
         10,
         20,
         false,
         {},
         Status::unknown,
         Action::investigate,
         true},
        {"rebuildable caches are for review",
         disposed(group(C::caches, 1), CleanupDisposition::rebuildable),
         true,
         0,
         0,
         Platform::darwin,
         1,
         1,
         false,
         {},
         Status::review,
         Action::review,
         false},
        {"app-managed logs",
         disposed(group(C::logs, 1), CleanupDisposition::appManaged),
         true,
         0,
         0,
         Platform::darwin,
         1,
         1,
         false,
         {},
         Status::managedByApp,
         Action::review,
         false},
        {"system-managed developer files",
         disposed(group(C::developer, 1), CleanupDisposition::systemManaged),
         true,
         0,
         0,
         Platform::darwin,
         1,
         1,
         false,
         {},
         Status::managedByMacOS,
         Action::review,
         false},
        {"protected backups",
         disposed(group(C::deviceBackups, 1), CleanupDisposition::protected_),
         true,
         0,
         0,
         Platform::darwin,
         1,
         1,
         false,
         {},
         Status::protected_,
         Action::showInFinder,
         false},
        {"unreadable leftovers",
         disposed(group(C::appLeftovers, 1), CleanupDisposition::blockedByPermissions),
         true,
         0,
         0,
         Platform::darwin,
         1,
         1,
         false,
         {},
         Status::unknown,
         Action::reviewLeftovers,
         false},
        {"leftovers lie inside other groups: never counted again, hint or not",
         group(C::appLeftovers, 5, AppleCategoryHint::systemData),
         true,
         0,
         0,
         Platform::linux_,
         5,
         5,
         false,
         {},
         Status::unknown,
         Action::reviewLeftovers,
         false},
        {"virtual machines are their app's",
         group(C::virtualMachines, 1),
         true,
         0,
         0,
         Platform::darwin,
         1,
         1,
         false,
         {},
         Status::managedByApp,
         Action::openOwningApp,
         false},
        {"open deleted files wait for their app",
         group(C::unlinkedOpenFiles, 1),
         false,
         0,
         0,
         Platform::darwin,
         1,
         1,
         false,
         {},
         Status::managedByApp,
         Action::quitApps,
         true},
        {"temporary files are the system's",
         group(C::temporary, 1),
         true,
         0,
         0,
         Platform::darwin,
         1,
         1,
         false,
         {},
         Status::managedByMacOS,
         Action::none,
         false},
    };
    for (const BucketCase& c : cases) {
        // Names the row in each failure message; without it a failed comparison in this shared
        // loop would not tell which group was at fault.
        SCOPED_TRACE(c.name);
        SystemDataReport report;
        // The snapshots are default-constructed because only their number is under test: 0, 1 and
        // 3 cover the three wordings of the note, including the singular.
        report.snapshots.resize(c.snapshots);
        std::vector<RecoveryOpportunity> verified;
        // For 4 verified bytes the three sizes are 3, unknown and 1. The unknown one adds nothing
        // to the sum, yet its ID is still expected in the list. The real filter would drop it, but
        // `bucket` takes the list as given, so this checks how it copes with a missing size.
        if (c.verifiedBytes > 0)
            verified = {opportunity("a", c.item.category, c.verifiedBytes - 1),
                        opportunity("b", c.item.category, std::nullopt),
                        opportunity("c", c.item.category, 1)};
        const SystemDataSummary::Bucket b =
            SystemDataSummaryBuilder::bucket(c.item, report, verified, c.hasScan, c.platform);
        EXPECT_EQ(b.lowerBytes, c.lower);
        EXPECT_EQ(b.upperBytes, c.upper);
        EXPECT_EQ(b.isLowerBound, c.isLowerBound);
        EXPECT_EQ(b.note, c.note);
        EXPECT_EQ(b.status, c.status);
        EXPECT_EQ(b.action, c.action);
        EXPECT_EQ(b.countsAsSystemData, c.countsAsSystemData);
        EXPECT_EQ(b.verifiedReclaimableBytes, c.verifiedBytes);
        // The IDs are expected in the order the opportunities were passed in, and none when there
        // were none.
        const std::vector<std::string> ids =
            c.verifiedBytes > 0 ? std::vector<std::string>{"a", "b", "c"} : std::vector<std::string>{};
        EXPECT_EQ(b.verifiedOpportunityIDs, ids);
        EXPECT_EQ(b.groupID, c.item.id);
        // The bucket has two identifiers: `groupID` leads back to the report group with its
        // "group:" prefix, while `id()` is the bare raw value of the category.
        EXPECT_EQ(b.id(), rawValue(c.item.category));
        // Titles and texts are compared with the copy table and not spelled out in each row, so
        // this checks that the bucket picks the entry for its own category and platform. The
        // wording itself is tested separately below.
        const auto copy = SystemDataSummaryBuilder::Copy::of(c.item.category, c.platform);
        EXPECT_EQ(b.title, copy.title);
        EXPECT_EQ(b.whatItIs, copy.whatItIs);
        EXPECT_EQ(b.whyItGrows, copy.whyItGrows);
    }
}

// `sortBytes` reduces a bucket to one number for ordering. It takes the upper figure if there is
// one, else the lower, else -1.
TEST(SystemDataSummaryBucket, SortBytesPrefersTheUpperFigureAndPutsUnsizedLast) {
    SystemDataSummary::Bucket b;
    // With neither figure the result is -1, below a bucket measured at 0, so an unknown size sorts
    // after a known empty one.
    EXPECT_EQ(b.sortBytes(), -1);
    b.lowerBytes = 0;
    EXPECT_EQ(b.sortBytes(), 0);
    // Once both ends are known the upper one decides: a bucket of 0 to 9 sorts as 9.
    b.upperBytes = 9;
    EXPECT_EQ(b.sortBytes(), 9);
}

// Checks the copy table on its own: categories whose wording differs by platform, one that shares
// its wording, and a sweep over the whole Linux table.
TEST(SystemDataSummaryCopy, LinuxNamesItsOwnFacilitiesAndKeepsTheMacOSWordingBeside) {
    using SystemDataSummaryBuilder::Copy::of;
    EXPECT_EQ(of(SystemDataCategory::systemManaged, Platform::darwin).title, "macOS system files");
    EXPECT_EQ(of(SystemDataCategory::systemManaged, Platform::linux_).title, "System files");
    EXPECT_EQ(of(SystemDataCategory::snapshots, Platform::darwin).title, "Time Machine snapshots");
    EXPECT_EQ(of(SystemDataCategory::snapshots, Platform::linux_).title, "Snapshots");
    EXPECT_EQ(of(SystemDataCategory::restricted, Platform::linux_).whatItIs,
              "Folders of other accounts or of the system that this account may not read.");
    EXPECT_EQ(of(SystemDataCategory::restricted, Platform::linux_).whyItGrows,
              "Only their owner or an administrator can measure them.");
    EXPECT_EQ(of(SystemDataCategory::restricted, Platform::darwin).whyItGrows,
              "Give Brevanto Full Disk Access and scan again to measure them.");
    // Compares the complete copy, title and both texts, since caches need no wording of their own
    // on Linux.
    EXPECT_EQ(of(SystemDataCategory::caches, Platform::linux_),
              of(SystemDataCategory::caches, Platform::darwin));
    EXPECT_EQ(of(SystemDataCategory::userContent, Platform::darwin).whyItGrows, "");
    EXPECT_EQ(SystemDataSummaryBuilder::title(Kind::macOS, Platform::darwin), "macOS");
    EXPECT_EQ(SystemDataSummaryBuilder::title(Kind::macOS, Platform::linux_), "System");
    EXPECT_EQ(SystemDataSummaryBuilder::title(Kind::mailAndMessages, Platform::linux_), "Mail & Messages");
    // The status keeps one name for both platforms, `managedByMacOS`, and only its displayed title
    // speaks of macOS. That is why rows for Linux in the bucket table expect the same status.
    EXPECT_EQ(darwinTitle(Status::managedByMacOS), "Managed by macOS");
    EXPECT_EQ(darwinTitle(Status::unknown), "Cause unknown");
    // No text of the Linux table names a facility Linux lacks.
    for (SystemDataCategory category : allCases<SystemDataCategory>()) {
        // Goes through every category, so a category added later is checked without touching this
        // test. The search is case-sensitive and by substring: "Library" would be found, "library"
        // would not.
        const auto copy = of(category, Platform::linux_);
        for (std::string_view text : {copy.title, copy.whatItIs, copy.whyItGrows})
            for (std::string_view word :
                 {"macOS", "Mac ", "Finder", "Time Machine", "Full Disk Access", "Library"})
                EXPECT_EQ(text.find(word), std::string_view::npos) << text;
    }
}

// MARK: - Summary records

TEST(SystemDataSummaryRecord, UnexplainedBytesNeedsBothFiguresAndNeverGoesBelowZero) {
    // Walks one summary through its states: neither figure, only the derived one, then both. A
    // missing figure must give no result, since treating it as 0 would report the whole derived
    // figure as unexplained.
    SystemDataSummary s;
    EXPECT_EQ(s.unexplainedBytes(), std::nullopt);
    s.derivedSystemDataBytes = 100;
    EXPECT_EQ(s.unexplainedBytes(), std::nullopt);
    s.explainedSystemDataBytes = 30;
    EXPECT_EQ(s.unexplainedBytes(), 70);
    // The buckets may explain more than the derived figure holds: 100 - 130 would be -30, and the
    // result is held at 0.
    s.explainedSystemDataBytes = 130;
    EXPECT_EQ(s.unexplainedBytes(), 0);
}

// Before a scan, the summary can still show what is known without one. A bucket has to pass two
// tests: its category must not depend on a scan, and it must have something to show, either a
// figure or a note.
TEST(SystemDataSummaryRecord, KnownWithoutScanKeepsSizedOrNotedBucketsOfScanFreeCategories) {
    SystemDataSummary s;
    // Only the three fields that decide the outcome are set; status, action and the upper figure
    // stay at their defaults.
    auto make = [](SystemDataCategory category, std::optional<std::int64_t> lower,
                   std::optional<std::string> note) {
        SystemDataSummary::Bucket b;
        b.category = category;
        b.lowerBytes = lower;
        b.note = std::move(note);
        return b;
    };
    // Caches are dropped in spite of their 5 bytes, because their category needs a scan. Snapshots
    // stay on the strength of the note alone, virtual memory goes because it has neither figure
    // nor note, and restricted stays because a measured 0 is a figure.
    s.buckets = {make(SystemDataCategory::caches, 5, {}), make(SystemDataCategory::snapshots, {}, "x"),
                 make(SystemDataCategory::virtualMemory, {}, {}), make(SystemDataCategory::restricted, 0, {}),
                 make(SystemDataCategory::unidentified, 3, {})};
    std::vector<SystemDataCategory> kept;
    for (const auto& b : s.knownWithoutScan())
        kept.push_back(b.category);
    // The survivors keep the order they had in `buckets`; the function filters and does not sort.
    EXPECT_EQ(kept, (std::vector{SystemDataCategory::snapshots, SystemDataCategory::restricted,
                                 SystemDataCategory::unidentified}));
}

// Writes a summary to JSON and reads it back, first with most optional figures missing, then with
// the part that belongs to an unfinished scan.
TEST(SystemDataSummaryRecord, JsonLeavesAbsentFiguresOutAndReadsBack) {
    SystemDataSummary s;
    s.hasScan = true;
    // A segment is its kind, its displayed title and its bytes, in that order. The later JSON
    // checks look it up by position, so a segment added to this test has to go after it.
    s.appleSegments = {{Kind::iCloudDrive, "iCloud Drive", 5}};
    s.diskSizeBytes = 100;
    s.scanExcessBytes = 7;
    SystemDataSummary::Bucket b;
    b.category = SystemDataCategory::snapshots;
    b.note = "No local snapshots";
    b.status = Status::protected_;
    b.action = Action::timeMachineSettings;
    s.buckets = {b};
    const Json j = json::write(s);
    // A missing figure leaves its key out, so a reader can tell "not known" from 0. A figure that
    // is set, like the 7 excess bytes, is written as a plain number.
    EXPECT_FALSE(j.contains("diskUsedBytes"));
    EXPECT_FALSE(j.contains("diskReservedBytes"));
    EXPECT_EQ(j["scanExcessBytes"], 7);
    EXPECT_EQ(j["appleSegments"][0]["kind"], "iCloudDrive");
    // The trailing underscore of `protected_` exists only because `protected` is a C++ keyword;
    // the JSON carries the plain word, and readers of stored data depend on that spelling.
    EXPECT_EQ(j["buckets"][0]["status"], "protected");
    EXPECT_EQ(j["buckets"][0]["action"], "timeMachineSettings");
    EXPECT_FALSE(j["buckets"][0].contains("lowerBytes"));
    EXPECT_FALSE(j.contains("unscannedBytes"));
    // The comparison covers the whole summary, so a field that is written but not read back, or
    // the reverse, shows up here if it is set in this test.
    EXPECT_EQ(decodeJson<SystemDataSummary>(j.dump()), s);
    // Values that compare equal must hash equal, or unordered containers and change checks by hash
    // would treat a reloaded summary as a different one.
    EXPECT_EQ(std::hash<SystemDataSummary>{}(s),
              std::hash<SystemDataSummary>{}(*decodeJson<SystemDataSummary>(j.dump())));

    // Sets the figure and the matching segment together, as the builder does for an unfinished
    // scan, and checks that the new kind also survives the round trip.
    s.unscannedBytes = 1'900;
    s.appleSegments.push_back({Kind::unscanned, "Not scanned", 1'900});
    const Json partial = json::write(s);
    EXPECT_EQ(partial["unscannedBytes"], 1'900);
    EXPECT_EQ(partial["appleSegments"][1]["kind"], "unscanned");
    EXPECT_EQ(decodeJson<SystemDataSummary>(partial.dump()), s);
}

// MARK: - The builder

TEST(SystemDataSummaryBuilder, VerifiedOpportunitiesMustBeQuitFreeRemovableTickedAndSized) {
    // The accepted starting point: each variant below copies it, takes its own ID and changes one
    // property. The last two sized at 0 and unknown are built anew because the size is what they
    // vary.
    auto base = opportunity("ok", SystemDataCategory::caches, 10);
    auto quit = base;
    quit.id = "quit";
    quit.requiresApplicationQuit = true;
    auto managed = base;
    managed.id = "managed";
    // Application-managed space is refused, but the system-managed and review-required variants
    // below are kept. The disposition is thus a filter on certain values, not a demand for
    // `rebuildable`.
    managed.disposition = CleanupDisposition::appManaged;
    auto system = base;
    system.id = "system";
    system.disposition = CleanupDisposition::systemManaged;
    auto unticked = base;
    unticked.id = "unticked";
    unticked.isDefaultSelected = false;
    // A size of 0 and an unknown size are both refused: the first would free nothing, the second
    // could not be added to a total.
    auto empty = opportunity("empty", SystemDataCategory::caches, 0);
    auto unknown = opportunity("unknown", SystemDataCategory::caches, std::nullopt);
    auto review = base;
    review.id = "review";
    review.disposition = CleanupDisposition::reviewRequired;
    std::vector<std::string> kept;
    for (const auto& o : SystemDataSummaryBuilder::verifiedOpportunities(
             {base, quit, managed, system, unticked, empty, unknown, review}))
        kept.push_back(o.id);
    // Three of the eight remain, in input order. The order matters to callers because the bucket
    // and summary lists of IDs follow it.
    EXPECT_EQ(kept, (std::vector<std::string>{"ok", "system", "review"}));
}

// Checks how the volume readings become one disk with a size, used bytes and free bytes. This
// figure is the base of the whole bar, so an unusable reading must give no disk at all instead of
// one full of zeros.
TEST(SystemDataSummaryBuilder, StartupDiskOfEachPlatform) {
    struct Case {
        const char* name;
        std::vector<VolumeUsageMeasurement> volumes;
        Platform platform;
        std::optional<SystemDataSummaryBuilder::StartupDisk> expected;
    };
    // An expected `StartupDisk` reads size, used, free. With a separate /home that is 1000 + 3000
    // = 4000, 600 + 2000 = 2600 and 400 + 1000 = 1400; /boot stays out though it has a device of
    // its own. Where /home shares device 1 with /, it is the same file system and adding it would
    // double every figure. With reserves, 2100 used and 1250 free leave 650 of 4000 in neither.
    const Case cases[] = {
        {"the Data volume wins over /",
         {reading("/", 1000, 900), reading("/System/Volumes/Data", 1000, 400)},
         Platform::darwin,
         SystemDataSummaryBuilder::StartupDisk{1000, 600, 400}},
        {"/ without a Data volume",
         {reading("/", 1000, 900)},
         Platform::darwin,
         SystemDataSummaryBuilder::StartupDisk{1000, 100, 900}},
        {"neither", {reading("/home", 1000, 900)}, Platform::darwin, std::nullopt},
        {"a size of 0", {reading("/", 0, 0)}, Platform::darwin, std::nullopt},
        {"free above the size",
         {reading("/", 1000, 5000)},
         Platform::darwin,
         SystemDataSummaryBuilder::StartupDisk{1000, 0, 1000}},
        {"negative free",
         {reading("/", 1000, -5)},
         Platform::darwin,
         SystemDataSummaryBuilder::StartupDisk{1000, 1000, 0}},
        {"Linux adds a separate /home",
         {reading("/", 1000, 400, 1), reading("/boot", 50, 10, 3), reading("/home", 3000, 1000, 2)},
         Platform::linux_,
         SystemDataSummaryBuilder::StartupDisk{4000, 2600, 1400}},
        {"Linux does not add /home of the root file system",
         {reading("/", 1000, 400, 1), reading("/home", 1000, 400, 1)},
         Platform::linux_,
         SystemDataSummaryBuilder::StartupDisk{1000, 600, 400}},
        {"Linux has no Data volume",
         {reading("/System/Volumes/Data", 1000, 400)},
         Platform::linux_,
         std::nullopt},
        {"Linux without a usable /",
         {reading("/", 0, 0), reading("/home", 1000, 10, 2)},
         Platform::linux_,
         std::nullopt},
        // df's Avail, as the headline: the administrator's reserve is neither used nor free.
        {"Linux free is what the user can write",
         {reading("/", 1000, 900, 1, 300), reading("/home", 3000, 1000, 2, 950)},
         Platform::linux_,
         SystemDataSummaryBuilder::StartupDisk{4000, 2100, 1250}},
        {"Linux available above the free blocks",
         {reading("/", 1000, 400, 1, 600)},
         Platform::linux_,
         SystemDataSummaryBuilder::StartupDisk{1000, 600, 400}},
        {"macOS keeps its free figure",
         {reading("/System/Volumes/Data", 1000, 400, 1, 100)},
         Platform::darwin,
         SystemDataSummaryBuilder::StartupDisk{1000, 600, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are optional, so a row expecting no disk compares as equal only if the
        // builder returns none.
        EXPECT_EQ(SystemDataSummaryBuilder::startupDisk(c.volumes, c.platform), c.expected);
    }
}

// The shared report of a finished scan with full access. It is returned by value, so each test may
// alter its copy without affecting the others.
SystemDataReport scannedReport() {
    SystemDataReport report;
    // The scan ID is what marks the report as having a scan; a case further down clears it and the
    // bar and its figures disappear.
    report.scanID = 7;
    report.isScanComplete = true;
    report.fullDiskAccess = "granted";
    // 10,000 in size with 2,000 free gives 8,000 used, the total that the used segments have to
    // reach.
    report.volumeUsage = {reading("/", 10'000, 2'000)};
    // The groups deliberately disagree with the scanned volumes: caches are 1,000 here and 1,500
    // there. That keeps what the buckets explain (1,500) distinct from what the scan measured
    // (2,000). The 99 on the unidentified group is a marker: it survives only where the builder
    // cannot compute a remainder of its own.
    report.groups = {group(SystemDataCategory::caches, 1'000, AppleCategoryHint::systemData),
                     group(SystemDataCategory::userContent, 3'000, AppleCategoryHint::documents),
                     group(SystemDataCategory::discovered, 700, AppleCategoryHint::systemData),
                     group(SystemDataCategory::logs, 500, AppleCategoryHint::systemData),
                     group(SystemDataCategory::applicationData, 400, AppleCategoryHint::systemData),
                     group(SystemDataCategory::protectedVolumes, 300),
                     group(SystemDataCategory::unidentified, 99)};
    // The figure macOS itself reported. It is carried into the summary beside the derived one and
    // does not enter the calculation, so 4,242 and 3,900 may differ.
    report.appleObservation = AppleStorageObservation{4'242, Date{}, MeasurementSource::manualEntry};
    return report;
}

// Two volumes whose categories the builder adds together. Applications, application data and
// containers form one segment of 1,000 + 200 + 100 = 1,300; user caches and logs are the measured
// System Data, 1,500 + 500 = 2,000. It is shared by several tests and is constant for that reason.
const std::vector<VolumeUsage> scanVolumes{
    scanned({{SpaceCategory::applications, 1'000},
             {SpaceCategory::appData, 200},
             {SpaceCategory::appContainers, 100},
             {SpaceCategory::documents, 2'000},
             {SpaceCategory::trash, 0},
             {SpaceCategory::userCaches, 1'500},
             {SpaceCategory::logs, 500}}),
    scanned({{SpaceCategory::mailMessages, 400}, {SpaceCategory::macOS, 100}}),
};

// The main path through `build` on a finished scan: the disk gives the used bytes, the scan gives
// the named segments, and System Data is what is left over.
TEST(SystemDataSummaryBuilder, ABarOfTheScanAndTheDiskWithTheRemainderOnTheUnidentifiedBucket) {
    const SystemDataSummary s =
        SystemDataSummaryBuilder::build(scannedReport(), scanVolumes, Platform::darwin);
    EXPECT_TRUE(s.hasScan);
    EXPECT_TRUE(s.isScanComplete);
    EXPECT_TRUE(s.hasFullDiskAccess);
    EXPECT_EQ(s.diskUsedBytes, 8'000);
    EXPECT_EQ(s.diskSizeBytes, 10'000);
    EXPECT_EQ(s.appleSystemDataBytes, 4'242);
    // Others: applications 1,300, documents 2,000, mail 400, macOS 100 + 300 protected = 4,100.
    EXPECT_EQ(s.measuredSystemDataBytes, 2'000);
    // 8,000 used less 4,100 in the other segments leaves 3,900. This is above the 2,000 the scan
    // measured, because with a finished scan the whole remainder belongs to System Data.
    EXPECT_EQ(s.derivedSystemDataBytes, 3'900);
    // The used segments add up to 1,300 + 2,000 + 400 + 400 + 3,900 = 8,000, and the free 2,000
    // complete the disk's 10,000. The macOS segment holds the scan's 100 and the 300 of the
    // protected volumes group.
    const std::vector<SystemDataSummary::AppleSegment> bar{
        {Kind::applications, "Applications", 1'300},     {Kind::documents, "Documents", 2'000},
        {Kind::mailAndMessages, "Mail & Messages", 400}, {Kind::macOS, "macOS", 400},
        {Kind::systemData, "System Data", 3'900},        {Kind::free, "Free", 2'000}};
    EXPECT_EQ(s.appleSegments, bar);
    // Caches and logs count (1,500); application data, protected volumes, user content
    // and discoveries do not.
    EXPECT_EQ(s.explainedSystemDataBytes, 1'500);
    std::vector<SystemDataCategory> order;
    for (const auto& b : s.buckets)
        order.push_back(b.category);
    // Buckets that count come first, by size: 2,400, 1,000 and 500. Those that do not count follow
    // in the same manner, 400 and 300. User content and discovered items get no bucket at all.
    EXPECT_EQ(order, (std::vector{SystemDataCategory::unidentified, SystemDataCategory::caches,
                                  SystemDataCategory::logs, SystemDataCategory::applicationData,
                                  SystemDataCategory::protectedVolumes}));
    // 3,900 derived less 1,500 explained is 2,400, which replaces the 99 the report had on this
    // group. The counting buckets thereby add up to the System Data figure.
    EXPECT_EQ(s.buckets[0].lowerBytes, 2'400);
    EXPECT_EQ(s.buckets[0].upperBytes, 2'400);
    EXPECT_EQ(s.buckets[0].lowerBytes, s.unexplainedBytes());
    EXPECT_EQ(s.verifiedReclaimableBytes, 0);

    const SystemDataSummary linux_ =
        SystemDataSummaryBuilder::build(scannedReport(), scanVolumes, Platform::linux_);
    EXPECT_EQ(linux_.appleSegments[3].title, "System");
}

// A scan that did not finish (stopped by a full disk, cancelled, interrupted) never
// reached part of the disk: what no segment accounts for beyond the System Data it saw
// or the buckets explain is "Not scanned", never System Data nor its unidentified
// remainder, which is then a lower bound.
TEST(SystemDataSummaryBuilder, WhatAScanThatDidNotFinishNeverReachedIsNotSystemData) {
    // The same data as in the previous test with only the completion flag changed, so every
    // difference in the result comes from the scan not having finished.
    SystemDataReport report = scannedReport();
    report.isScanComplete = false;
    const SystemDataSummary s = SystemDataSummaryBuilder::build(report, scanVolumes, Platform::darwin);
    EXPECT_FALSE(s.isScanComplete);
    EXPECT_EQ(s.measuredSystemDataBytes, 2'000);
    // Used 8,000 less the other segments' 4,100 leaves 3,900: the scan saw 2,000 of it as
    // System Data, and the buckets explain 1,500 of that.
    EXPECT_EQ(s.derivedSystemDataBytes, 2'000);
    EXPECT_EQ(s.unscannedBytes, 1'900);
    EXPECT_EQ(s.explainedSystemDataBytes, 1'500);
    const std::vector<SystemDataSummary::AppleSegment> bar{{Kind::applications, "Applications", 1'300},
                                                           {Kind::documents, "Documents", 2'000},
                                                           {Kind::mailAndMessages, "Mail & Messages", 400},
                                                           {Kind::macOS, "macOS", 400},
                                                           {Kind::systemData, "System Data", 2'000},
                                                           {Kind::unscanned, "Not scanned", 1'900},
                                                           {Kind::free, "Free", 2'000}};
    EXPECT_EQ(s.appleSegments, bar);
    auto unidentified =
        std::ranges::find(s.buckets, SystemDataCategory::unidentified, &SystemDataSummary::Bucket::category);
    // An assertion and not an expectation, because the lines after it dereference the iterator and
    // must not run when the bucket is missing.
    ASSERT_NE(unidentified, s.buckets.end());
    // 2,000 - 1,500 = 500. More may turn up in the part not reached, so the figure is marked as a
    // lower bound.
    EXPECT_EQ(unidentified->lowerBytes, 500);
    EXPECT_TRUE(unidentified->isLowerBound);
    EXPECT_EQ(s.unexplainedBytes(), 500);

    // Buckets that explain more than the scan counted: that much is System Data, the rest
    // not scanned; nothing is left unidentified.
    report.groups[0].allocatedBytes = 3'000;
    const SystemDataSummary more = SystemDataSummaryBuilder::build(report, scanVolumes, Platform::darwin);
    // Caches are now 3,000, so with 500 of logs the buckets explain 3,500. That beats the measured
    // 2,000 and becomes the System Data figure, leaving 3,900 - 3,500 = 400 not scanned.
    EXPECT_EQ(more.derivedSystemDataBytes, 3'500);
    EXPECT_EQ(more.unscannedBytes, 400);
    EXPECT_EQ(more.unexplainedBytes(), 0);

    // A finished scan has no such part, and without the disk's figures none can be told.
    EXPECT_EQ(SystemDataSummaryBuilder::build(scannedReport(), scanVolumes, Platform::darwin).unscannedBytes,
              std::nullopt);
    // A size of 0 gives no startup disk, hence no used bytes to subtract from. The report is still
    // the unfinished one, so the missing figure is due to the disk alone.
    report.volumeUsage = {reading("/", 0, 0)};
    const SystemDataSummary noDisk = SystemDataSummaryBuilder::build(report, scanVolumes, Platform::darwin);
    EXPECT_EQ(noDisk.unscannedBytes, std::nullopt);
    EXPECT_EQ(
        std::ranges::count(noDisk.appleSegments, Kind::unscanned, &SystemDataSummary::AppleSegment::kind), 0);
}

// A scan of "/" on Linux as the pass reports it: the system's own files (/usr) in the
// system-managed group, application data partly outside the bar's applications, files
// outside every known place, leftovers inside other groups, a deleted file still open on
// a memory-backed file system, and the startup partitions beside "/".
TEST(SystemDataSummaryBuilder, OnLinuxEveryByteFallsInExactlyOneBucket) {
    using C = SystemDataCategory;
    // The groups and the scanned categories below describe the same bytes in two ways. Every
    // expected number follows from matching them up, so changing one side means changing the
    // other.
    SystemDataReport report;
    report.scanID = 3;
    report.isScanComplete = true;
    // 100,000 bytes, 60,000 free blocks of which the user may write 40,000.
    report.volumeUsage = {reading("/", 100'000, 60'000, 7, 40'000)};
    // The sum is checked right below because the expected remainder is computed from it; a changed
    // entry stops the test there instead of failing in a less obvious place.
    const std::map<SpaceCategory, std::int64_t> scannedBytes{
        {SpaceCategory::macOS, 6'500},       {SpaceCategory::osManaged, 9'000},
        {SpaceCategory::temporary, 500},     {SpaceCategory::userCaches, 1'200},
        {SpaceCategory::logs, 300},          {SpaceCategory::applications, 2'000},
        {SpaceCategory::appData, 800},       {SpaceCategory::userLibraryOther, 150},
        {SpaceCategory::documents, 5'000},   {SpaceCategory::homeOther, 1'000},
        {SpaceCategory::other, 4'000},       {SpaceCategory::developer, 700},
        {SpaceCategory::virtualMachines, 0},
    };
    std::int64_t scanTotal = 0;
    for (const auto& [category, bytes] : scannedBytes)
        scanTotal += bytes;
    ASSERT_EQ(scanTotal, 31'150);

    UnlinkedOpenFileReport unlinked;
    // Device 7 is the device of the "/" reading, which is how the builder can tell that this
    // file's bytes are part of the disk's used space.
    UnlinkedOpenFile onDisk;
    onDisk.device = 7;
    onDisk.inode = 1;
    onDisk.allocatedBytes = 50;
    // The copy keeps inode 1 but sits on device 9, so it is a different file: inode numbers are
    // unique only within one file system. Its 30 bytes are not on "/" and must not reduce the
    // remainder there.
    UnlinkedOpenFile elsewhere = onDisk;
    elsewhere.device = 9;
    elsewhere.allocatedBytes = 30;
    unlinked.files = {onDisk, elsewhere};
    report.unlinkedFiles = unlinked;

    // The report's own remainder is 40,000 used less 31,150 scanned, 8,850. It does not allow for
    // the 50 bytes of the deleted file still open, so the builder is expected to arrive at 8,800
    // instead.
    SystemDataItem remainder = group(C::unidentified);
    remainder.allocatedRange = Int64Range{8'850, 8'850};
    // System-managed is 6,500 + 9,000 = 15,500, application data 800 + 150 = 950, and user content
    // 2,000 + 5,000 + 1,000 + 4,000 = 12,000. Open deleted files are 50 + 30 = 80. The 120 of
    // leftovers and the 1,000 of protected volumes have no counterpart in the scan total.
    report.groups = {group(C::systemManaged, 15'500, AppleCategoryHint::systemData),
                     group(C::temporary, 500, AppleCategoryHint::systemData),
                     group(C::caches, 1'200, AppleCategoryHint::systemData),
                     group(C::logs, 300, AppleCategoryHint::systemData),
                     group(C::applicationData, 950, AppleCategoryHint::systemData),
                     group(C::developer, 700, AppleCategoryHint::developer),
                     group(C::userContent, 12'000),
                     group(C::appLeftovers, 120, AppleCategoryHint::systemData),
                     group(C::unlinkedOpenFiles, 80, AppleCategoryHint::systemData),
                     group(C::protectedVolumes, 1'000, AppleCategoryHint::systemData),
                     remainder};

    const SystemDataSummary s =
        SystemDataSummaryBuilder::build(report, std::vector{scanned(scannedBytes)}, Platform::linux_);
    // Returns -1 for a missing segment, a value no expectation here uses, so a segment that was
    // left out cannot pass for one of 0 bytes.
    auto segment = [&](Kind kind) -> std::int64_t {
        auto found = std::ranges::find(s.appleSegments, kind, &SystemDataSummary::AppleSegment::kind);
        return found == s.appleSegments.end() ? -1 : found->bytes;
    };
    auto bucket = [&](C category) -> const SystemDataSummary::Bucket& {
        auto found = std::ranges::find(s.buckets, category, &SystemDataSummary::Bucket::category);
        EXPECT_NE(found, s.buckets.end());
        return *found;
    };

    // The bar: "/usr" is the system's, application data and files outside every known
    // place are shown with their groups, the startup partitions are not in "/".
    EXPECT_EQ(segment(Kind::macOS), 6'500);
    // 2,000 of applications with 800 and 150 of application data. Documents take 5,000 + 1,000 +
    // 4,000, so files outside every known place are shown there.
    EXPECT_EQ(segment(Kind::applications), 2'950);
    EXPECT_EQ(segment(Kind::documents), 10'000);
    EXPECT_EQ(segment(Kind::developer), 700);
    // The scan's own System Data is 9,000 + 500 + 1,200 + 300. The derived figure is 40,000 used
    // less 6,500, 2,950, 10,000 and 700 in the other segments, which leaves 19,850.
    EXPECT_EQ(s.measuredSystemDataBytes, 11'000);
    EXPECT_EQ(s.derivedSystemDataBytes, 19'850);
    EXPECT_EQ(segment(Kind::systemData), 19'850);
    EXPECT_EQ(segment(Kind::free), 40'000) << "df's Avail, not the free blocks";
    // Free space is left out of the sum because it is no part of the used bytes; the reserve
    // belongs to neither and is accounted for in the check after it.
    std::int64_t shown = 0;
    for (const SystemDataSummary::AppleSegment& piece : s.appleSegments)
        if (piece.kind != Kind::free)
            shown += piece.bytes;
    EXPECT_EQ(shown, *s.diskUsedBytes) << "every used byte in one segment";
    EXPECT_EQ(*s.diskUsedBytes + segment(Kind::free) + 20'000, *s.diskSizeBytes) << "the reserve apart";

    // The buckets: the system-managed one without "/usr", the open file of the memory
    // file system left out, leftovers not added again.
    EXPECT_EQ(bucket(C::systemManaged).lowerBytes, 9'000);
    EXPECT_EQ(bucket(C::systemManaged).upperBytes, 9'000);
    EXPECT_EQ(bucket(C::unlinkedOpenFiles).lowerBytes, 50);
    EXPECT_FALSE(bucket(C::appLeftovers).countsAsSystemData);
    EXPECT_EQ(bucket(C::appLeftovers).lowerBytes, 120);
    EXPECT_FALSE(bucket(C::protectedVolumes).countsAsSystemData);
    // The unidentified bucket counts as System Data as well, so it is skipped here: it is the
    // result of the explained sum, not part of it. The sum is 9,000 + 500 + 1,200 + 300 + 50 =
    // 11,050.
    std::int64_t explained = 0;
    for (const SystemDataSummary::Bucket& b : s.buckets)
        if (b.countsAsSystemData && b.category != C::unidentified)
            explained += b.lowerBytes.value_or(0);
    EXPECT_EQ(explained, 11'050);
    EXPECT_EQ(s.explainedSystemDataBytes, 11'050);
    EXPECT_LE(*s.explainedSystemDataBytes, *s.derivedSystemDataBytes);
    // What no file accounts for: used − measured − what deleted files still hold there.
    EXPECT_EQ(s.unexplainedBytes(), 40'000 - scanTotal - 50);
    EXPECT_EQ(bucket(C::unidentified).lowerBytes, s.unexplainedBytes());
    EXPECT_EQ(*s.explainedSystemDataBytes + *s.unexplainedBytes(), *s.derivedSystemDataBytes);

    // macOS keeps counting its protected volumes in its own segment.
    const SystemDataSummary darwin =
        SystemDataSummaryBuilder::build(report, std::vector{scanned(scannedBytes)}, Platform::darwin);
    // The same report read as macOS gives 6,500 + 1,000 of protected volumes, against 6,500 on
    // Linux, where those partitions lie outside the used bytes of "/".
    EXPECT_EQ(darwin
                  .appleSegments[std::ranges::find(darwin.appleSegments, Kind::macOS,
                                                   &SystemDataSummary::AppleSegment::kind) -
                                 darwin.appleSegments.begin()]
                  .bytes,
              7'500);
}

// Each row alters a fresh copy of the shared report and states what the System Data figures
// become. The rules at work are: at least what the buckets explain, at most what the disk uses,
// and no figure without a scan or a usable disk.
TEST(SystemDataSummaryBuilder, EdgesOfTheDerivedFigure) {
    struct Case {
        const char* name;
        // Applied to the report before the build, so a row can change the disk, the groups or the
        // scan ID.
        std::function<void(SystemDataReport&)> change;
        std::optional<std::vector<VolumeUsage>> volumes;
        bool hasScan;
        std::optional<std::int64_t> derived;
        std::optional<std::int64_t> explained;
        // The expected figure of the unidentified bucket: 99 means the report's own value was
        // kept, another number means the builder computed it.
        std::optional<std::int64_t> unidentified;
        bool hasFree;
        // Empty means that the System Data segment must be missing from the bar, not that it holds
        // 0 bytes.
        std::optional<std::int64_t> systemDataSegment;
    };
    // With 1,000 used, caches and logs of 1,500 are cut to 1,000 and nothing remains for the other
    // segments. With 6,000 used, the rest beside the other segments is 6,000 - 4,100 = 1,900; the
    // buckets explain 3,500, so that is the figure and the others shrink to 2,500. With neither a
    // scan nor a usable disk to compute from, the derived figure stays empty.
    const Case cases[] = {
        {"no scan: no bar and no figures, disk still known",
         [](SystemDataReport& r) { r.scanID.reset(); },
         scanVolumes,
         false,
         {},
         {},
         99,
         false,
         {}},
        {"a scan without volumes is no scan",
         [](SystemDataReport&) {},
         std::vector<VolumeUsage>{},
         false,
         {},
         {},
         99,
         false,
         {}},
        {"no usable startup disk: the measured figure and the report's own remainder",
         [](SystemDataReport& r) { r.volumeUsage = {reading("/", 0, 0)}; },
         scanVolumes,
         true,
         {},
         {},
         99,
         false,
         2'000},
        // A scan that holds more than the disk uses now: the other segments give way
        // first; System Data, more than the disk uses on its own, is the disk's used
        // bytes, its buckets reduced to add up to it.
        {"other segments beyond the used bytes: System Data is all the disk uses",
         [](SystemDataReport& r) { r.volumeUsage = {reading("/", 10'000, 9'000)}; }, scanVolumes, true, 1'000,
         1'000, 0, true, 1'000},
        {"buckets explaining more than the disk uses: reduced to it, remainder 0",
         [](SystemDataReport& r) {
             // 1,000 used against buckets of 9,000 + 500 = 9,500: even the counting buckets alone
             // exceed the disk and have to be scaled down to it.
             r.volumeUsage = {reading("/", 10'000, 9'000)};
             r.groups[0].allocatedBytes = 9'000;
         },
         scanVolumes, true, 1'000, 1'000, 0, true, 1'000},
        {"buckets explaining more than the rest of the disk: System Data is what they explain",
         [](SystemDataReport& r) {
             r.volumeUsage = {reading("/", 10'000, 4'000)};
             r.groups[0].allocatedBytes = 3'000;
         },
         scanVolumes, true, 3'500, 3'500, 0, true, 3'500},
        {"no System Data at all: no segment, free 0 still shown",
         [](SystemDataReport& r) {
             // All 4,100 used bytes are scanned documents, and the 300 of protected volumes push
             // the other segments beyond the disk, so nothing is left for System Data.
             r.volumeUsage = {reading("/", 4'100, 0)};
             // Removes the only two groups of the shared report that have a size and count.
             // Application data stays although it has the System Data hint, since its category
             // does not count.
             std::erase_if(r.groups, [](const SystemDataItem& g) {
                 return g.category == SystemDataCategory::caches || g.category == SystemDataCategory::logs;
             });
         },
         std::vector<VolumeUsage>{scanned({{SpaceCategory::documents, 4'100}})},
         true,
         0,
         0,
         0,
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemDataReport report = scannedReport();
        c.change(report);
        const SystemDataSummary s = SystemDataSummaryBuilder::build(report, c.volumes, Platform::darwin);
        EXPECT_EQ(s.hasScan, c.hasScan);
        EXPECT_EQ(s.derivedSystemDataBytes, c.derived);
        EXPECT_EQ(s.explainedSystemDataBytes, c.explained);
        auto unidentified = std::ranges::find(s.buckets, SystemDataCategory::unidentified,
                                              &SystemDataSummary::Bucket::category);
        // A failed assertion leaves the whole test function, so the remaining rows are not run
        // either. It guards the dereference that follows.
        ASSERT_NE(unidentified, s.buckets.end());
        EXPECT_EQ(unidentified->lowerBytes, c.unidentified);
        // Without a derived figure `unexplainedBytes` is empty while the bucket still shows the
        // report's 99, so the two agree only when the figure exists.
        if (c.derived) {
            EXPECT_EQ(unidentified->lowerBytes, s.unexplainedBytes());
        }
        auto segment = [&](Kind kind) {
            return std::ranges::find(s.appleSegments, kind, &SystemDataSummary::AppleSegment::kind);
        };
        EXPECT_EQ(segment(Kind::free) != s.appleSegments.end(), c.hasFree);
        if (c.hasFree) {
            // The free segment can be compared with the raw free blocks because these rows are
            // built as macOS, where the available figure is not used. It must be there even at 0
            // bytes.
            EXPECT_EQ(segment(Kind::free)->bytes, report.volumeUsage[0].freeBytes);
        }
        EXPECT_EQ(segment(Kind::systemData) != s.appleSegments.end(), c.systemDataSegment.has_value());
        if (c.systemDataSegment && segment(Kind::systemData) != s.appleSegments.end()) {
            EXPECT_EQ(segment(Kind::systemData)->bytes, *c.systemDataSegment);
        }
        // Neither row without a scan touches the volume reading, so the disk's figures are those
        // of the shared report. They are still given, while everything that rests on the scan is
        // empty, including the size of the caches.
        if (!c.hasScan) {
            EXPECT_TRUE(s.appleSegments.empty());
            EXPECT_EQ(s.measuredSystemDataBytes, std::nullopt);
            EXPECT_EQ(s.diskUsedBytes, 8'000);
            EXPECT_EQ(s.diskSizeBytes, 10'000);
            auto caches = std::ranges::find(s.buckets, SystemDataCategory::caches,
                                            &SystemDataSummary::Bucket::category);
            ASSERT_NE(caches, s.buckets.end());
            EXPECT_EQ(caches->lowerBytes, std::nullopt);
        }
        for (const auto& b : s.buckets) {
            // These groups are the user's own content or finds listed elsewhere in the report;
            // they must not appear among the System Data buckets, in whatever state the scan is.
            EXPECT_NE(b.category, SystemDataCategory::userContent);
            EXPECT_NE(b.category, SystemDataCategory::discovered);
        }
        // Whatever the scan held, what is shown adds up: the buckets to the System Data
        // figure, the used segments to the disk's used bytes.
        if (c.derived) {
            // The unidentified bucket is included in this sum, unlike in the Linux test above,
            // since here the total of all counting buckets is compared and not just the explained
            // part.
            std::int64_t buckets = 0, used = 0;
            for (const auto& b : s.buckets)
                if (b.countsAsSystemData)
                    buckets += b.lowerBytes.value_or(0);
            for (const auto& piece : s.appleSegments)
                if (piece.kind != Kind::free)
                    used += piece.bytes;
            EXPECT_EQ(buckets, *c.derived);
            EXPECT_EQ(used, s.diskUsedBytes);
        }
    }
}

// The disk uses less than the scan measured (a scanned file removed since) while the
// pass sees a deleted file still open: the bar, the System Data figure and its buckets
// all still add up, the reserve is the file system's own, and the summary says by how
// much the scan is older than the disk.
TEST(SystemDataSummaryBuilder, WhenTheScanHoldsMoreThanTheDiskTheFiguresStillAddUp) {
    using C = SystemDataCategory;
    // 70,000 bytes are used, but the data below adds up to 71,500. The builder has to take 1,500
    // from somewhere, and this test fixes where.
    SystemDataReport report;
    report.scanID = 4;
    report.isScanComplete = true;
    // 100,000 bytes: 30,000 free blocks, 20,000 of them the user's to write.
    report.volumeUsage = {reading("/", 100'000, 30'000, 7, 20'000)};
    const std::map<SpaceCategory, std::int64_t> scannedBytes{
        {SpaceCategory::documents, 40'000}, {SpaceCategory::applications, 10'000},
        {SpaceCategory::macOS, 6'000},      {SpaceCategory::userCaches, 2'000},
        {SpaceCategory::logs, 1'000},       {SpaceCategory::osManaged, 12'000},
    };
    UnlinkedOpenFileReport unlinked;
    UnlinkedOpenFile open;
    // The same device as the "/" reading, so the 500 bytes count on this disk and add to the
    // System Data that has to be kept whole.
    open.device = 7;
    open.inode = 1;
    open.allocatedBytes = 500;
    unlinked.files = {open};
    report.unlinkedFiles = unlinked;
    // System-managed is again the sum of both system categories, 6,000 + 12,000; its 6,000 go to
    // the macOS segment. The unidentified group has no size, so its figure can come only from the
    // builder.
    report.groups = {group(C::systemManaged, 18'000, AppleCategoryHint::systemData),
                     group(C::caches, 2'000, AppleCategoryHint::systemData),
                     group(C::logs, 1'000, AppleCategoryHint::systemData),
                     group(C::unlinkedOpenFiles, 500, AppleCategoryHint::systemData),
                     group(C::userContent, 40'000),
                     group(C::unidentified)};

    const SystemDataSummary s =
        SystemDataSummaryBuilder::build(report, std::vector{scanned(scannedBytes)}, Platform::linux_);
    ASSERT_EQ(s.diskUsedBytes, 70'000);
    // 30,000 free blocks less the 20,000 the user may write. Deriving it from size minus segments
    // would mix the scan's error into a property of the file system.
    EXPECT_EQ(s.diskReservedBytes, 10'000) << "the file system's reserve, not what the segments leave";
    // The scan and the open file hold 56,000 + 15,500: 1,500 more than the disk uses.
    EXPECT_EQ(s.scanExcessBytes, 1'500);
    EXPECT_EQ(s.measuredSystemDataBytes, 15'000);
    // The rest beside the other segments would be 70,000 - 56,000 = 14,000. The buckets explain
    // 12,000 + 2,000 + 1,000 + 500 = 15,500, which is more and still within the used bytes, so it
    // is taken unreduced.
    EXPECT_EQ(s.derivedSystemDataBytes, 15'500);
    EXPECT_EQ(s.explainedSystemDataBytes, 15'500);
    EXPECT_EQ(s.unexplainedBytes(), 0);

    std::int64_t used = 0;
    // Looking up a kind that is not in the map yields 0, so a missing segment fails the
    // comparisons below instead of stopping the test.
    std::map<Kind, std::int64_t> segments;
    for (const SystemDataSummary::AppleSegment& piece : s.appleSegments) {
        segments[piece.kind] = piece.bytes;
        if (piece.kind != Kind::free)
            used += piece.bytes;
    }
    EXPECT_EQ(used, 70'000);
    EXPECT_EQ(used + segments[Kind::free] + *s.diskReservedBytes, *s.diskSizeBytes);
    EXPECT_EQ(segments[Kind::free], 20'000);
    EXPECT_EQ(segments[Kind::systemData], 15'500);
    // The other segments give the 1,500 back in proportion: 54,500 of 56,000.
    EXPECT_EQ(segments[Kind::documents] + segments[Kind::applications] + segments[Kind::macOS], 54'500);
    // 40,000 × 54,500 / 56,000 is 38,928.57, rounded to 38,929; the other two come to 9,732.14 and
    // 5,839.29. The rounded parts must still add up to exactly 54,500, or the bar would miss the
    // used bytes by a byte or so.
    EXPECT_EQ(segments[Kind::documents], 38'929);
    EXPECT_EQ(segments[Kind::applications], 9'732);
    EXPECT_EQ(segments[Kind::macOS], 5'839);

    std::int64_t buckets = 0;
    for (const SystemDataSummary::Bucket& b : s.buckets)
        if (b.countsAsSystemData)
            buckets += b.lowerBytes.value_or(0);
    EXPECT_EQ(buckets, *s.derivedSystemDataBytes);

    // A scan that agrees with the disk says nothing of the kind.
    report.volumeUsage = {reading("/", 100'000, 28'000, 7, 18'000)};
    // 72,000 are now used, 500 more than the 71,500 accounted for. The other segments keep their
    // full 56,000, System Data is the remaining 16,000, and the 500 that no bucket explains become
    // the unidentified remainder.
    const SystemDataSummary agreeing =
        SystemDataSummaryBuilder::build(report, std::vector{scanned(scannedBytes)}, Platform::linux_);
    EXPECT_EQ(agreeing.scanExcessBytes, std::nullopt);
    EXPECT_EQ(agreeing.derivedSystemDataBytes, 16'000);
    EXPECT_EQ(agreeing.unexplainedBytes(), 500);
}

TEST(SystemDataSummaryBuilder, VerifiedOpportunitiesGoToTheirBucketAndAllToTheTotal) {
    SystemDataReport report = scannedReport();
    report.opportunities = {opportunity("c1", SystemDataCategory::caches, 100),
                            opportunity("dev", SystemDataCategory::developer, 50),
                            opportunity("c2", SystemDataCategory::caches, 7)};
    // Unticking is enough to keep the 7 bytes of "c2" out of both the caches bucket and the total,
    // so the expected sums are 100 and 150 and not 107 and 157.
    report.opportunities[2].isDefaultSelected = false;
    const SystemDataSummary s = SystemDataSummaryBuilder::build(report, scanVolumes, Platform::darwin);
    // The total covers every verified opportunity, 100 + 50, whether or not its category has a
    // bucket. The sum over the buckets may therefore be smaller than this figure.
    EXPECT_EQ(s.verifiedReclaimableBytes, 150);
    EXPECT_EQ(s.verifiedOpportunityIDs, (std::vector<std::string>{"c1", "dev"}));
    auto caches =
        std::ranges::find(s.buckets, SystemDataCategory::caches, &SystemDataSummary::Bucket::category);
    ASSERT_NE(caches, s.buckets.end());
    EXPECT_EQ(caches->verifiedReclaimableBytes, 100);
    // The shared report's caches would otherwise have the status `unknown`; verified space to
    // reclaim takes precedence and changes both status and action.
    EXPECT_EQ(caches->status, Status::safeToClean);
    EXPECT_EQ(caches->action, Action::cleanUp);
    // The report has no developer group, and an opportunity alone does not create a bucket.
    EXPECT_EQ(
        std::ranges::find(s.buckets, SystemDataCategory::developer, &SystemDataSummary::Bucket::category),
        s.buckets.end());
}

TEST(SystemDataSummaryBuilder, BucketsSortByCountingThenSizeThenTitle) {
    SystemDataReport report;
    // Given in an order that matches none of the sort rules, so keeping the input order would
    // fail. Restricted has no size but still goes before developer files with 50, because counting
    // is compared first.
    report.groups = {group(SystemDataCategory::logs, 5), group(SystemDataCategory::caches, 5),
                     group(SystemDataCategory::restricted), group(SystemDataCategory::virtualMemory, 1),
                     group(SystemDataCategory::developer, 50)};
    // Neither a scan ID nor volumes are given, so the sizes of logs, caches and developer files
    // are dropped before sorting. The 50 bytes of developer files thus give them no precedence
    // over caches.
    const SystemDataSummary s = SystemDataSummaryBuilder::build(report, std::nullopt, Platform::darwin);
    std::vector<std::string> titles;
    for (const auto& b : s.buckets)
        titles.push_back(b.title);
    // Counting first (virtual memory with 1, restricted unsized); then the rest: developer
    // files lose their size without a scan, so caches and logs (also unsized) sort by title.
    EXPECT_EQ(titles, (std::vector<std::string>{"Virtual memory", "Locations Brevanto can't read", "Caches",
                                                "Developer files", "Logs & crash reports"}));
}

} // namespace
} // namespace brevanto
