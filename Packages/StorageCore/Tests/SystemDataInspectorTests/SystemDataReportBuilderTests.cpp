/*
 * Feeds hand-built SystemDataInputs to the SystemDataReportBuilder functions and checks the groups
 * and items that come back: ids, byte figures, confidence, parentage and exact wording. Most tests
 * are tables handed to runCases, where a row holds a description, a function that changes the
 * inputs and a function that checks what the builder makes of them. The texts object, linux_ or
 * darwin, picks the catalogue and the wording, so the same inputs can be read under both. The
 * checks keep absent and 0 apart: an absent optional is an unknown figure, 0 is a known one. The
 * last part builds the groups from one rich fixture and searches their texts for words that belong
 * to the other platform.
 */
#include "StorageDomain/Sentence.h"
#include "SystemDataInspectorTests/ReportInputs.h"

#include <map>

using namespace brevanto;
using namespace brevanto::test;
namespace Builder = SystemDataReportBuilder;

// MARK: - The two mended faults

TEST(SystemDataReportBuilder, AGroupFedOnlyByUnreadableFoldersSaysWhatTheScanSaw) {
    // The first list gives bytes by category, the second the number of unreadable folders. Logs
    // appear only in the second, so the group must come into being from its 2 folders alone,
    // without any bytes.
    const VolumeUsage onlyUnreadable = usage({}, {{SpaceCategory::logs, 2}});
    for (bool withScan : {true, false}) {
        SCOPED_TRACE(withScan);
        SystemDataInputs in = inputs();
        // The usage passed below is the same in both rounds. Only the presence of the scan
        // differs, so a change in the evidence's summary can come from nothing else.
        if (!withScan)
            in.scan.reset();
        const std::vector<SystemDataItem> groups = Builder::fileGroups(in, onlyUnreadable);
        const SystemDataItem* logs = find(groups, "group:logs");
        ASSERT_NE(logs, nullptr);
        // The figure must be absent and not 0. A 0 would claim that the logs were measured and
        // found empty, while the 2 folders could not be read at all.
        EXPECT_FALSE(logs->allocatedBytes);
        EXPECT_TRUE(logs->isPartial);
        ASSERT_EQ(logs->evidence.size(), 1u);
        EXPECT_EQ(logs->evidence[0].confidence, EvidenceConfidence::unknown);
        EXPECT_EQ(logs->evidence[0].summary,
                  withScan ? "The scan could read nothing here." : "No scan of the startup disk yet.");
        // The count of folders is appended to the group's standard explanation, so the expected
        // text is built from groupExplanation and stays right when that wording changes. It is the
        // same with and without a scan; the difference between the two shows in the evidence only.
        EXPECT_EQ(logs->explanation,
                  Builder::groupExplanation(SystemDataCategory::logs) +
                      " 2 folders here could not be read, so the total is at least this size.");
    }
}

TEST(SystemDataReportBuilder, APersonalLeftoverIsNotCalledShared) {
    SystemDataInputs in = inputs();
    in.appOwnership = AppOwnershipSnapshot{};
    // The path lies inside a home folder, below .local/share. The word "share" in it must not make
    // the item count as shared between users or apps.
    in.appOwnership->leftovers = {leftover("/home/ada/.local/share/org.gone.App", "org.gone.App")};
    const std::optional<SystemDataItem> group = Builder::leftoversGroup(in);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->children.size(), 1u);
    const SystemDataItem& item = group->children[0];
    EXPECT_FALSE(item.isShared);
    ASSERT_TRUE(item.recoveryEstimate);
    // The whole list is compared, not searched. A second reason, for instance one about sharing,
    // would fail here even if the expected sentence were still present.
    EXPECT_EQ(item.recoveryEstimate->reasons,
              std::vector<std::string>{
                  "Review only: it may contain personal data and nothing is selected automatically."});
    EXPECT_TRUE(item.contentType);
}

// A guest's home under /tmp: its own locations are in their own groups, and /tmp itself
// stays the system's temporary files.
TEST(SystemDataReportBuilder, TheLocationsOfAHomeUnderTmpAreInTheirOwnGroups) {
    SystemDataInputs in = inputs();
    // This home makes two catalogue rows overlap: /tmp/guest/home/.cache lies below /tmp, which is
    // a row of its own. Sorting by path prefix alone would call the guest's cache temporary.
    in.home = RawPath("/tmp/guest/home");
    std::map<std::string_view, SystemDataCategory> groups;
    for (const SystemDataLocation& row : linux_.catalog())
        if (row.path == "~/.cache" || row.path == "~/.config" || row.path == "tmp") {
            // Rows that begin with "~/" resolve against the home of the inputs, the others against
            // the root: "~/.cache" becomes /tmp/guest/home/.cache here and "tmp" becomes /tmp.
            const RawPath path = row.resolved(in.home);
            // The key is the row's own path and not the resolved one, so the checks below can name
            // the rows as the catalogue writes them.
            groups[row.path] = Builder::item(row, path, measured(10), in, linux_).category;
        }
    EXPECT_EQ(groups["~/.cache"], SystemDataCategory::caches);
    EXPECT_EQ(groups["~/.config"], SystemDataCategory::applicationData);
    EXPECT_EQ(groups["tmp"], SystemDataCategory::temporary);
}

// MARK: - Inputs and item conventions

TEST(SystemDataReportBuilder, InputsAndItemConventions) {
    const SystemDataLocation* logs = nullptr;
    for (const SystemDataLocation& row : linux_.catalog())
        if (row.path == "var/log")
            logs = &row;
    // A fatal check, because the last case of the table dereferences this pointer. Without the
    // "var/log" row the test must stop here.
    ASSERT_NE(logs, nullptr);
    runCases({
        {"a key with an absent value is a location the scan did not measure; a missing key is none",
         [](SystemDataInputs& in) { in.locations[RawPath("/var/log")] = std::nullopt; },
         [](const SystemDataInputs& in) {
             // locationItems returns lists keyed by category. They are joined into one, so this
             // case does not depend on the category that the catalogue gives to /var/log.
             auto items = Builder::locationItems(in, linux_);
             std::vector<SystemDataItem> all;
             for (auto& [category, list] : items)
                 all.insert(all.end(), list.begin(), list.end());
             EXPECT_NE(find(all, "loc:/var/log"), nullptr);
             // The catalogue may offer a location, but without a key in in.locations no item is
             // made. The key with an empty value above does make one, so code that fills the map
             // must not add keys for places that do not exist.
             EXPECT_EQ(find(all, "loc:/var/log/journal"), nullptr);
         }},
        {"measurements are equal only in all seven fields", [](SystemDataInputs&) {},
         [](const SystemDataInputs&) {
             // Both start from the same helper call and are equal. Dropping modifiedAt on one side
             // breaks equality, dropping it on the other restores it, and dropping nodeID breaks
             // it again; so two absent values count as equal, and an absent one differs from a
             // present one.
             LocationMeasurement a = measured(10), b = measured(10);
             EXPECT_EQ(a, b);
             a.modifiedAt.reset();
             EXPECT_NE(a, b);
             b.modifiedAt.reset();
             EXPECT_EQ(a, b);
             b.nodeID.reset();
             EXPECT_NE(a, b);
         }},
        {"a field no builder names stays absent, false or empty",
         [&](SystemDataInputs& in) { in.locations[RawPath("/var/log")] = measured(10); },
         [&](const SystemDataInputs& in) {
             // A plain measured location is the baseline: other builders set these fields for
             // swap, open files or snapshots, and a value here would mean that a default had
             // leaked into ordinary items.
             SystemDataItem item = Builder::item(*logs, RawPath("/var/log"), measured(10), in, linux_);
             EXPECT_FALSE(item.volumeUUID);
             EXPECT_FALSE(item.processID);
             EXPECT_FALSE(item.isPurgeable);
             EXPECT_FALSE(item.allocatedRange);
             EXPECT_TRUE(item.children.empty());
             EXPECT_FALSE(item.isShared);
         }},
    });
}

// MARK: - File, snapshot and volume groups

TEST(SystemDataReportBuilder, FileSnapshotAndVolumeGroups) {
    // The fourth field holds the volume's roles. The first volume has the role VM and the second
    // none, and the last two cases rest on that: the one goes to the virtual memory group, the
    // other to the protected volumes under a plain name.
    ProtectedVolumeUsage vm;
    vm.volume = {"disk3s6", "vm-uuid", "VM", {"VM"}, 2'000'000};
    ProtectedVolumeUsage bare;
    bare.volume = {"disk3s7", "b-uuid", "Spare", {}, 100};
    runCases({
        {"no data usage and no catalogue items: no group", [](SystemDataInputs&) {},
         [](const SystemDataInputs& in) { EXPECT_TRUE(Builder::fileGroups(in, std::nullopt).empty()); }},
        {"user content fed by two Apple categories has none", [](SystemDataInputs&) {},
         [](const SystemDataInputs& in) {
             // Two space categories feed one group: 10 bytes of documents and 20 of media give the
             // 30 checked below.
             auto groups =
                 Builder::fileGroups(in, usage({{SpaceCategory::documents, 10}, {SpaceCategory::media, 20}}));
             const SystemDataItem* user = find(groups, "group:userContent");
             ASSERT_NE(user, nullptr);
             EXPECT_EQ(user->allocatedBytes, 30);
             // Documents and media point to different Apple categories, so neither can stand for
             // the whole sum and the hint stays absent. With documents alone, as in the next case,
             // the hint is set.
             EXPECT_FALSE(user->appleCategory);
             EXPECT_EQ(user->disposition, CleanupDisposition::reviewRequired);
             EXPECT_EQ(user->evidence[0].confidence, EvidenceConfidence::measured);
             EXPECT_FALSE(user->isPartial);
         }},
        {"one Apple category for user content is its hint; an incomplete scan is partial",
         [](SystemDataInputs& in) { in.scan->isComplete = false; },
         [](const SystemDataInputs& in) {
             auto groups = Builder::fileGroups(in, usage({{SpaceCategory::documents, 10}}));
             const SystemDataItem* user = find(groups, "group:userContent");
             ASSERT_NE(user, nullptr);
             EXPECT_EQ(user->appleCategory, AppleCategoryHint::documents);
             // No folder is reported unreadable here, so the flag can come only from the scan's
             // isComplete. An unfinished scan makes its group partial even when all that it
             // reached was readable.
             EXPECT_TRUE(user->isPartial);
         }},
        {"the operating system's files in the system-managed group are listed as the bar's System",
         [](SystemDataInputs&) {},
         [](const SystemDataInputs& in) {
             const std::vector<SystemDataItem> groups =
                 Builder::fileGroups(in,
                                     usage({{SpaceCategory::macOS, 6'350},
                                            {SpaceCategory::osManaged, 1'450},
                                            {SpaceCategory::updateStaging, 100},
                                            {SpaceCategory::appData, 800},
                                            {SpaceCategory::userLibraryOther, 150},
                                            {SpaceCategory::logs, 10}}),
                                     linux_);
             const SystemDataItem* system = find(groups, "group:systemManaged");
             ASSERT_NE(system, nullptr);
             // 6'350 of the operating system, 1'450 managed by it and 100 of staged updates make
             // 7'900. Listing the first as a child must not take it out of the group's own figure.
             EXPECT_EQ(system->allocatedBytes, 7'900) << "the group still holds everything it measured";
             const SystemDataItem* counted = find(system->children, "counted:system");
             // Fatal, since the lines after it read through the pointer.
             ASSERT_NE(counted, nullptr);
             EXPECT_EQ(counted->allocatedBytes, 6'350);
             EXPECT_EQ(counted->title, "Operating system");
             // The part keeps the category of the group it lies in but carries the macOS hint.
             // That hint tells it apart from the rest of the group, which the storage bar shows as
             // System Data.
             EXPECT_EQ(counted->appleCategory, AppleCategoryHint::macOS);
             EXPECT_EQ(counted->category, SystemDataCategory::systemManaged);
             // The part stands for the bytes of a whole category and not for one location, so
             // there is no path to show or open.
             EXPECT_FALSE(counted->path);
             EXPECT_TRUE(
                 counted->explanation.ends_with(" The storage bar counts it as System, not as System Data."))
                 << counted->explanation;
             // Application data is all the bar's Applications, and never System Data: no
             // such part of its own; the logs are System Data through and through.
             const SystemDataItem* appData = find(groups, "group:applicationData");
             ASSERT_NE(appData, nullptr);
             EXPECT_EQ(find(appData->children, "counted:appData"), nullptr);
             const SystemDataItem* logs = find(groups, "group:logs");
             ASSERT_NE(logs, nullptr);
             EXPECT_TRUE(logs->children.empty());

             // Only the groups are filled in, so the figure below has to be worked out from them
             // alone, without a ledger or a scan.
             SystemDataReport report;
             report.groups = groups;
             // The sum is 1'560. The 6'350 of the operating system are left out although their
             // group holds them, and so are the 800 and 150 of the application side. Adding up the
             // groups' figures without looking at the counted part would give far too much.
             EXPECT_EQ(report.identifiedSystemDataBytes(), 1'450 + 100 + 10)
                 << "System Data without the operating system's files and the application data";
         }},
        {"bytes with unreadable folders: bounded", [](SystemDataInputs&) {},
         [](const SystemDataInputs& in) {
             auto groups =
                 Builder::fileGroups(in, usage({{SpaceCategory::logs, 10}}, {{SpaceCategory::logs, 1}}));
             const SystemDataItem* logs = find(groups, "group:logs");
             ASSERT_NE(logs, nullptr);
             // Some bytes were read and one folder was not, so 10 is a lower bound. The three
             // levels follow from these two facts: bytes alone are measured, bytes with unreadable
             // folders are bounded, and unreadable folders alone are unknown, as in the first
             // test.
             EXPECT_EQ(logs->evidence[0].confidence, EvidenceConfidence::bounded);
             EXPECT_EQ(logs->evidence[0].observedAt, at(1000));
             EXPECT_EQ(logs->appleCategory, AppleCategoryHint::systemData);
         }},
        {"snapshots without private sizes: every item partial, no bytes anywhere",
         [](SystemDataInputs& in) {
             SnapshotMeasurement s;
             s.volumeIdentifier = "disk3s5";
             s.name = "com.apple.TimeMachine.2026-01-01";
             s.kind = SnapshotKind::timeMachine;
             s.transactionID = 42;
             // Two copies of one snapshot, of which the second gets another name, kind and
             // purgeable flag. Neither has a private size set, which is what this case is about.
             in.snapshots = {s, s};
             in.snapshots[1].name = "com.apple.os.update-1";
             in.snapshots[1].kind = SnapshotKind::osUpdate;
             in.snapshots[1].isPurgeable = true;
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::snapshotGroup(in, darwin);
             ASSERT_TRUE(group);
             // The sum of two unknown sizes is unknown. A 0 here would tell the reader that
             // removing the snapshots frees nothing.
             EXPECT_FALSE(group->allocatedBytes);
             ASSERT_EQ(group->children.size(), 2u);
             for (const SystemDataItem& item : group->children) {
                 EXPECT_TRUE(item.isPartial);
                 EXPECT_FALSE(item.allocatedBytes);
             }
             // The id joins the volume and the name, so snapshots of the same name on two volumes
             // stay apart.
             EXPECT_EQ(group->children[0].id, "snapshot:disk3s5/com.apple.TimeMachine.2026-01-01");
             // Values taken from the machine are put into a text through Sentence::value, and the
             // expected string has to build them the same way. Where a check wants the bare words,
             // it runs the text through Sentence::plain first.
             EXPECT_EQ(group->children[0].evidence[0].summary,
                       "Time Machine snapshot on " + Sentence::value("disk3s5") + ", XID 42.");
             // An update snapshot is protected even though this one is also marked purgeable. The
             // kind decides, and the flag only adds to the count in the group's explanation.
             EXPECT_TRUE(group->children[1].isProtected);
             EXPECT_EQ(group->children[1].recommendedAction, "Never remove.");
             EXPECT_NE(group->explanation.find(" 1 are marked purgeable by macOS"), std::string::npos);
         }},
        {"no snapshots and one unlisted volume: no children, a count of 0, the volume last",
         [](SystemDataInputs& in) {
             in.layout.snapshots["sda2"] =
                 SnapshotListing::unavailable("Listing needs administrator rights.");
         },
         [](const SystemDataInputs& in) {
             // A volume whose snapshots could not be listed is enough to make the group. Returning
             // none would look the same as a machine that has no snapshots.
             auto group = Builder::snapshotGroup(in, linux_);
             ASSERT_TRUE(group);
             EXPECT_TRUE(group->children.empty());
             EXPECT_TRUE(group->explanation.starts_with("0 snapshots."));
             EXPECT_TRUE(group->explanation.ends_with(" Not listed: " + Sentence::value("sda2") +
                                                      ": Listing needs administrator rights."));
             EXPECT_EQ(group->recommendedAction,
                       "Listing them needs administrator rights (btrfs subvolume list -s, lvs).");
         }},
        {"swap without a VM volume: the swap item alone, its bytes the group's, no parent",
         [](SystemDataInputs& in) {
             // The figures are total, used and free, then whether the swap is encrypted and when
             // it was read. Only the used 1 GB becomes the allocated bytes; the total of 8 GB
             // shows in the summary alone.
             in.swap = SwapUsage{8'000'000'000, 1'000'000'000, 7'000'000'000, false, at(3)};
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::virtualMemoryGroup(in, linux_);
             ASSERT_TRUE(group);
             EXPECT_EQ(ids(group->children), std::vector<std::string>{"swap"});
             EXPECT_EQ(group->allocatedBytes, 1'000'000'000);
             // With no VM volume in the group there is no item to point to. A parent id that names
             // no item in the list would leave the swap hanging below nothing.
             EXPECT_FALSE(group->children[0].parentID);
             EXPECT_EQ(group->children[0].allocatedBytes, 1'000'000'000);
             EXPECT_EQ(group->children[0].evidence[0].summary,
                       "Swap total 8.00 GB, used 1.00 GB, free 7.00 GB.");
             EXPECT_EQ(
                 group->children[0].explanation,
                 "Memory the system moved to disk. A swap file is counted where it lies as well; a swap "
                 "partition lies outside every file system.");
             EXPECT_EQ(group->evidence, group->children[0].evidence);
         }},
        {"no swap at all is a known 0, not an unknown figure",
         [](SystemDataInputs& in) {
             // A machine without swap reports zeros, and the group keeps them. Testing the figure
             // for being non-zero instead of present would turn this known 0 into an unknown.
             in.swap = SwapUsage{0, 0, 0, false, at(3)};
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::virtualMemoryGroup(in, linux_);
             ASSERT_TRUE(group);
             EXPECT_EQ(group->allocatedBytes, 0);
             EXPECT_EQ(group->children[0].allocatedBytes, 0);
         }},
        {"a VM volume carries the group's figure; the swap is its child by parent, not added",
         [&](SystemDataInputs& in) {
             // The bare volume comes first on purpose for the check: the VM volume has to be found
             // by what it is and not by its place in the list.
             in.protectedVolumes = {bare, vm};
             in.swap = SwapUsage{10, 4, 6, true, at(3)};
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::virtualMemoryGroup(in, darwin);
             ASSERT_TRUE(group);
             EXPECT_EQ(ids(group->children), (std::vector<std::string>{"volume:disk3s6", "swap"}));
             // The swap's 4 bytes lie on the VM volume, so the group shows 2'000'000 and not
             // 2'000'004. The swap stays in the same flat list and is tied to the volume by its
             // parent id only.
             EXPECT_EQ(group->allocatedBytes, 2'000'000);
             EXPECT_EQ(group->children[1].parentID, "volume:disk3s6");
             EXPECT_TRUE(group->children[1].evidence[0].summary.ends_with(", encrypted."));
             auto volumes = Builder::protectedVolumeGroup(in, darwin);
             ASSERT_TRUE(volumes);
             // The VM volume already stands in the virtual memory group. Listing it here as well
             // would count its 2'000'000 bytes twice over the report.
             EXPECT_EQ(ids(volumes->children), std::vector<std::string>{"volume:disk3s7"});
         }},
        {"a protected volume with no roles is a plain volume",
         [&](SystemDataInputs& in) { in.protectedVolumes = {bare}; },
         [&](const SystemDataInputs&) {
             SystemDataItem item =
                 Builder::volumeItem(bare, SystemDataCategory::protectedVolumes, std::nullopt, darwin);
             // Without a role the title falls back to the plain word in brackets, so it never ends
             // in an empty pair.
             EXPECT_EQ(item.title, "Spare (Volume)");
             EXPECT_EQ(item.explanation, "A volume macOS manages.");
             EXPECT_EQ(item.allocatedBytes, 100);
             EXPECT_EQ(item.evidence.size(), 1u);
             EXPECT_TRUE(item.isProtected);
         }},
    });
}

// MARK: - Location items

TEST(SystemDataReportBuilder, LocationItems) {
    SystemDataLocation cache{};
    cache.path = "~/.cache/tool";
    cache.title = "Tool cache";
    cache.category = SystemDataCategory::caches;
    cache.ownerBundleIdentifier = "tool";
    cache.ownerName = "Tool";
    // The basis decides what may be offered. A rule gives the item a cleanup rule id and, when its
    // owner is idle, the disposition rebuildable; the guarded copy below differs in this field
    // alone.
    cache.basis = SystemDataLocation::Basis::rule("tool-cache", RiskLevel::lowRiskTransient);
    cache.explanation = "Tool's cache.";
    cache.action = "Let Tool clear it.";
    SystemDataLocation guarded = cache;
    guarded.basis = SystemDataLocation::Basis::of(SystemDataLocation::Basis::Kind::protected_);
    const RawPath path("/home/ada/.cache/tool");
    // Looks for a whole summary at any place in the evidence, so these cases hold whatever order
    // the builder adds its notes in. Where the place matters, the checks index evidence[0]
    // directly.
    const auto has = [](const SystemDataItem& item, std::string_view summary) {
        for (const StorageEvidence& e : item.evidence)
            if (e.summary == summary)
                return true;
        return false;
    };
    runCases({
        {"an exists-but-unmeasured location", [](SystemDataInputs&) {},
         [&](const SystemDataInputs& in) {
             // The missing measurement is passed as nullopt: the location is known to exist, but
             // there is no figure, no time and nothing to expand.
             SystemDataItem item = Builder::item(cache, path, std::nullopt, in, linux_);
             EXPECT_EQ(item.id, "loc:/home/ada/.cache/tool");
             EXPECT_FALSE(item.allocatedBytes);
             EXPECT_TRUE(item.isPartial);
             EXPECT_EQ(item.hasChildren, false);
             EXPECT_TRUE(has(item, "Exists, but no scan measured it yet."));
             EXPECT_EQ(item.appleCategoryConfidence, AppleCategoryConfidence::unknown);
             EXPECT_EQ(item.evidence[0].summary, "Identified by its location; owner: Tool.");
         }},
        {"an unreadable location keeps its time and node", [](SystemDataInputs&) {},
         [&](const SystemDataInputs& in) {
             // The measurement still carries its 10 bytes, and the flag has to win over them. The
             // time and node come from the same helper and stay, because they are known even when
             // the contents are not.
             LocationMeasurement m = measured(10);
             m.isUnreadable = true;
             SystemDataItem item = Builder::item(cache, path, m, in, linux_);
             EXPECT_FALSE(item.allocatedBytes);
             EXPECT_TRUE(has(item, "The scan could not read it; its size is unknown."));
             EXPECT_EQ(item.modifiedAt, at(500));
             EXPECT_EQ(item.nodeID, 7);
         }},
        {"a measured location with no files", [](SystemDataInputs&) {},
         [&](const SystemDataInputs& in) {
             // The second argument is the number of files. With 0 of them the item gets two notes,
             // one for the measurement and one warning that the place may not exist, and it offers
             // no children.
             SystemDataItem item = Builder::item(cache, path, measured(0, 0), in, linux_);
             EXPECT_TRUE(has(item, "Measured by the scan (0 files)."));
             EXPECT_TRUE(has(item, "The scan saw no files below this location (it may not exist)."));
             EXPECT_EQ(item.hasChildren, false);
         }},
        {"a running owner turns rebuildable into review",
         [](SystemDataInputs& in) { in.runningBundleIdentifiers = std::set<std::string>{"tool"}; },
         [&](const SystemDataInputs& in) {
             // The running set holds "tool", which matches the row's ownerBundleIdentifier. The
             // rule itself would allow rebuildable, but clearing a cache under a running program
             // is left to the user's judgement.
             SystemDataItem item = Builder::item(cache, path, measured(10), in, linux_);
             EXPECT_EQ(item.isInUse, true);
             EXPECT_EQ(item.disposition, CleanupDisposition::reviewRequired);
             EXPECT_TRUE(has(item, "Tool is running."));
             EXPECT_EQ(item.cleanupRuleID, "tool-cache");
             EXPECT_EQ(item.hasChildren, true);
             SystemDataInputs idle = in;
             // An empty set is not the same as an absent one. It says that the running programs
             // are known and this owner is not among them, so the rule's rebuildable stands. With
             // no set at all, the builder turns to the ownership claims, as the next case shows.
             idle.runningBundleIdentifiers = std::set<std::string>{};
             EXPECT_EQ(Builder::item(cache, path, measured(10), idle, linux_).disposition,
                       CleanupDisposition::rebuildable);
         }},
        {"without a running set the claim says whether the owner runs",
         [](SystemDataInputs& in) {
             AppOwnershipSnapshot ownership;
             AppOwnedPath claim;
             claim.path = RawPath("/home/ada/.cache");
             claim.ownerDisplayName = "Wide";
             claim.evidence = "Its footprint.";
             AppOwnedPath deeper = claim;
             deeper.path = RawPath("/home/ada/.cache/tool");
             deeper.ownerDisplayName = "Deep";
             deeper.isRunning = true;
             deeper.isShared = true;
             // Both claims cover /home/ada/.cache/tool, and the wider one comes first. The deepest
             // path has to win and not the first match, or the item would be given to "Wide" and
             // its running and shared flags would be lost.
             ownership.ownedPaths = {claim, deeper};
             in.appOwnership = ownership;
         },
         [&](const SystemDataInputs& in) {
             // The row's own owner is removed so that the name can only come from the claim.
             SystemDataLocation unowned = cache;
             unowned.ownerBundleIdentifier.reset();
             unowned.ownerName.reset();
             SystemDataItem item = Builder::item(unowned, path, measured(10), in, linux_);
             EXPECT_EQ(item.isInUse, true);
             EXPECT_EQ(item.ownerDisplayName, "Deep");
             EXPECT_TRUE(item.isShared);
             EXPECT_TRUE(has(item, "Owned with other apps or shared: " + Sentence::value("Deep") +
                                       ". Its footprint."));
             // Only the wide claim contains this neighbour of the tool's folder, so it is the
             // fallback. A path outside both claims, such as /srv, has none.
             EXPECT_EQ(Builder::claimedPath(RawPath("/home/ada/.cache/other"), in)->ownerDisplayName, "Wide");
             EXPECT_FALSE(Builder::claimedPath(RawPath("/srv"), in));
         }},
        {"a protected location offers nothing unless its estimate's maximum is 0",
         [](SystemDataInputs& in) {
             // The estimate is found by path, so the candidate has to name the same location as
             // the item below.
             RecoveryEstimator::Candidate candidate;
             candidate.path = RawPath("/home/ada/.cache/tool");
             candidate.allocatedBytes = 10;
             candidate.isComplete = true;
             in.recoveryCandidates = {candidate};
         },
         [&](const SystemDataInputs& in) {
             SystemDataItem item = Builder::item(guarded, path, measured(10), in, linux_);
             EXPECT_TRUE(item.isProtected);
             ASSERT_TRUE(item.recoveryEstimate);
             // The maximum is the estimator's to decide, so both outcomes are allowed. A maximum
             // of 0 may be stated as 0 with the range 0 to 0, because it promises nothing; any
             // other result must leave both figures absent. A protected item must never show bytes
             // to gain.
             if (item.recoveryEstimate->maximumRecoverableBytes == 0) {
                 EXPECT_EQ(item.estimatedReclaimableBytes, 0);
                 EXPECT_EQ(item.reclaimableRange, (Int64Range{0, 0}));
             } else {
                 EXPECT_FALSE(item.estimatedReclaimableBytes);
                 EXPECT_FALSE(item.reclaimableRange);
             }
             // With no candidate there is no estimate, and being protected must not by itself
             // produce a figure, not even 0.
             SystemDataInputs without = in;
             without.recoveryCandidates.clear();
             EXPECT_FALSE(
                 Builder::item(guarded, path, measured(10), without, linux_).estimatedReclaimableBytes);
         }},
        {"nested locations of one category nest; of two categories both stay on top",
         [](SystemDataInputs& in) {
             // The journal lies below /var/log, so a scan would count its 20 bytes within the 30
             // as well. That is why the inner item must always name its parent.
             in.locations[RawPath("/var/log")] = measured(30);
             in.locations[RawPath("/var/log/journal")] = measured(20);
         },
         [](const SystemDataInputs& in) {
             auto items = Builder::locationItems(in, linux_);
             std::vector<SystemDataItem> all;
             for (auto& [category, list] : items)
                 all.insert(all.end(), list.begin(), list.end());
             const SystemDataItem* outer = find(all, "loc:/var/log");
             const SystemDataItem* inner = find(all, "loc:/var/log/journal");
             ASSERT_NE(outer, nullptr);
             ASSERT_NE(inner, nullptr);
             EXPECT_EQ(inner->parentID, "loc:/var/log");
             // The expectation is worked out from the categories that the catalogue gives, so the
             // test holds whichever way the two rows are sorted.
             const bool sameCategory = outer->category == inner->category;
             EXPECT_EQ(ids(outer->children), sameCategory ? std::vector<std::string>{"loc:/var/log/journal"}
                                                          : std::vector<std::string>{});
             // One item on top in either case. With one category the inner item is a child of the
             // outer and only the outer is listed; with two, each category lists its own.
             EXPECT_EQ(ids(items[inner->category]).size(), 1u);
         }},
    });
}

// MARK: - Open files, unreadable folders, leftovers and discoveries

TEST(SystemDataReportBuilder, OpenFileRestrictedLeftoverAndDiscoveredGroups) {
    using Holder = UnlinkedOpenFile::Holder;
    // A Holder is written as process id, name and descriptors, with two optional flags after them:
    // mapped in memory and running as the program.
    runCases({
        {"a file held by two processes sits under its first holder only",
         [](SystemDataInputs& in) {
             UnlinkedOpenFileReport report;
             report.processesInspected = 9;
             // File 1 is held by alpha through descriptor 3 and by beta through 4 and 5; file 2 is
             // held by beta through 6. Each file takes 4096 bytes, the default of the helper.
             report.files = {deleted(1, {Holder{10, "alpha", {3}}, Holder{11, "beta", {4, 5}}}),
                             deleted(2, {Holder{11, "beta", {6}}})};
             in.unlinked = report;
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::unlinkedGroup(in);
             ASSERT_TRUE(group);
             const SystemDataItem* alpha = find(group->children, "unlinked-process:10");
             const SystemDataItem* beta = find(group->children, "unlinked-process:11");
             ASSERT_NE(alpha, nullptr);
             ASSERT_NE(beta, nullptr);
             EXPECT_EQ(ids(alpha->children), std::vector<std::string>{"unlinked:2049:1"});
             EXPECT_EQ(ids(beta->children), std::vector<std::string>{"unlinked:2049:2"});
             const SystemDataItem& file = alpha->children[0];
             EXPECT_EQ(file.title, "f1");
             // The file's item shows its process, PID 10, and that process's own descriptor;
             // every holder and how it holds it is in the evidence.
             EXPECT_EQ(file.processID, 10);
             // The count belongs to alpha, the process that the item sits under. Adding beta's two
             // descriptors would give 3 next to a process id that has only one of them.
             EXPECT_EQ(file.descriptorCount, 1);
             EXPECT_EQ(file.evidence[0].summary, "Deleted (no links), held open by " +
                                                     Sentence::value("alpha") + " (PID 10, 1 descriptor), " +
                                                     Sentence::value("beta") + " (PID 11, 2 descriptors).");
             EXPECT_TRUE(file.explanation.ends_with(" Held by " + Sentence::value("alpha") +
                                                    ", PID 10, 1 descriptor."))
                 << file.explanation;
             EXPECT_EQ(beta->descriptorCount, 3) << "a process's own, over its files";
             // Two files of 4096 bytes. Adding up what each process holds would give 12288,
             // because file 1 has two holders.
             EXPECT_EQ(group->allocatedBytes, 8192);
             EXPECT_TRUE(
                 group->explanation.starts_with("2 deleted files from 9 of your processes (2 processes)."));
             // The processes add up to the group: beta's figure leaves out the file it
             // shares with alpha, and says so.
             EXPECT_EQ(alpha->allocatedBytes, 4096);
             // Beta holds 8192 bytes but is given only file 2. Its explanation has to say that the
             // rest is counted elsewhere, and alpha's must not, since nothing was taken from it.
             EXPECT_EQ(beta->allocatedBytes, 4096);
             EXPECT_EQ(beta->evidence[0].bytes, 8192) << "what beta holds stays its evidence";
             EXPECT_TRUE(beta->explanation.ends_with("they are counted there."));
             EXPECT_FALSE(alpha->explanation.ends_with("they are counted there."));
         }},
        {"a process whose deleted files are all an earlier holder's counts none of them",
         [](SystemDataInputs& in) {
             UnlinkedOpenFileReport report;
             report.files = {deleted(1, {Holder{10, "bash", {1}}, Holder{11, "bash", {1}}})};
             in.unlinked = report;
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::unlinkedGroup(in);
             ASSERT_TRUE(group);
             std::int64_t processes = 0;
             // An absent figure would pass as 0 in this sum, so the check on process 11 that
             // follows asks for a real 0. The file's 4096 bytes are all with process 10.
             for (const SystemDataItem& process : group->children)
                 processes += process.allocatedBytes.value_or(0);
             EXPECT_EQ(processes, group->allocatedBytes);
             EXPECT_EQ(find(group->children, "unlinked-process:11")->allocatedBytes, 0);
             EXPECT_TRUE(find(group->children, "unlinked-process:11")->children.empty());
         }},
        {"a file held by a mapping or as the running program says so",
         [](SystemDataInputs& in) {
             UnlinkedOpenFileReport report;
             // The three holders cover the ways to keep a file without links alive: mapped only,
             // by descriptor and mapping together, and as the running program. An empty descriptor
             // list therefore does not mean that nobody holds the file.
             report.files = {deleted(1, {Holder{10, "mapper", {}, true}, Holder{11, "both", {4}, true},
                                         Holder{12, "sleep", {}, false, true}})};
             in.unlinked = report;
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::unlinkedGroup(in);
             ASSERT_TRUE(group);
             const SystemDataItem* mapper = find(group->children, "unlinked-process:10");
             ASSERT_NE(mapper, nullptr);
             ASSERT_EQ(mapper->children.size(), 1u);
             EXPECT_EQ(Sentence::plain(mapper->children[0].evidence[0].summary),
                       "Deleted (no links), held open by mapper (PID 10, mapped in memory), both (PID 11, 1 "
                       "descriptor, mapped in memory), sleep (PID 12, as its program).");
             // A process holding no descriptor shows no descriptor count, and its
             // evidence says how it holds its files.
             EXPECT_FALSE(mapper->descriptorCount);
             // Absent and not 0: a count of 0 descriptors next to a file said to be held open
             // would contradict itself.
             EXPECT_FALSE(mapper->children[0].descriptorCount);
             EXPECT_TRUE(Sentence::plain(mapper->children[0].explanation)
                             .ends_with(" Held by mapper, PID 10, mapped in memory."))
                 << mapper->children[0].explanation;
             EXPECT_EQ(
                 mapper->evidence[0].summary,
                 "1 deleted file(s) held without a descriptor: mapped in memory or run as its program.");
             // This process has a mapping too, but only its one descriptor is counted.
             EXPECT_EQ(find(group->children, "unlinked-process:11")->descriptorCount, 1);
         }},
        {"no process summaries: the files are the children; an unknown allocation leaves the group partial",
         [](SystemDataInputs& in) {
             UnlinkedOpenFileReport report;
             // No holder and no known allocation. With no process to group by, the file itself
             // becomes the child, and its title falls back to the inode once the display path is
             // removed.
             report.files = {deleted(1, {}, std::nullopt)};
             report.files[0].displayPath.reset();
             report.problem = "Some processes could not be read.";
             in.unlinked = report;
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::unlinkedGroup(in);
             ASSERT_TRUE(group);
             EXPECT_EQ(ids(group->children), std::vector<std::string>{"unlinked:2049:1"});
             EXPECT_EQ(group->children[0].title, "inode 1");
             EXPECT_EQ(group->children[0].recommendedAction,
                       "Quit the app when convenient. Brevanto never ends processes on its own.");
             // The only file has an unknown size, so there is no sum to show. If at least one size
             // were known, the sum would be a lower bound, as the remainder's case with two
             // deleted files shows.
             EXPECT_FALSE(group->allocatedBytes);
             EXPECT_TRUE(group->isPartial);
             EXPECT_TRUE(group->explanation.ends_with(" Some processes could not be read."));
         }},
        {"an empty report still makes the group; no report makes none",
         [](SystemDataInputs& in) { in.unlinked = UnlinkedOpenFileReport{}; },
         [](const SystemDataInputs& in) {
             // An empty report says that the look for deleted files took place and found none. An
             // absent one says that nobody looked, and then there must be no group to suggest
             // otherwise.
             EXPECT_TRUE(Builder::unlinkedGroup(in));
             SystemDataInputs none = in;
             none.unlinked.reset();
             EXPECT_FALSE(Builder::unlinkedGroup(none));
         }},
        {"only dropped gaps: a group without children and an empty reason list",
         [](SystemDataInputs& in) { in.droppedCoverageGaps = 4; },
         [](const SystemDataInputs& in) {
             auto group = Builder::restrictedGroup(in, linux_);
             // The count of dropped gaps alone makes the group, since folders that were not
             // recorded one by one are still storage nobody measured. They count in the total of 4
             // though there is no child for them.
             ASSERT_TRUE(group);
             EXPECT_TRUE(group->children.empty());
             EXPECT_EQ(group->explanation, "4 folders could not be measured (). Their contents are part of "
                                           "Unidentified storage. 4 more were not recorded individually.");
             EXPECT_FALSE(group->recommendedAction);
         }},
        {"Full Disk Access denied, granted and unknown on macOS",
         [](SystemDataInputs& in) {
             // Four gaps with three reasons. The one the user excluded is a choice and not a
             // failure, so it is left out of the children and the count: 2 by account and 1 read
             // error make 3.
             in.coverageGaps = {gap("/home/ada/a"), gap("/home/ada/b"),
                                gap("/home/ada/c", CoverageReason::ioError),
                                gap("/home/ada/d", CoverageReason::userExcluded)};
         },
         [](const SystemDataInputs& base) {
             // The inputs arrive as const, so a copy is changed. Only fullDiskAccess differs from
             // one step to the next, and so each difference in the texts comes from it.
             SystemDataInputs in = base;
             in.fullDiskAccess = FullDiskAccessStatus::denied;
             auto denied = Builder::restrictedGroup(in, darwin);
             ASSERT_TRUE(denied);
             EXPECT_EQ(denied->children.size(), 3u);
             EXPECT_TRUE(denied->explanation.starts_with(
                 "3 folders could not be measured (2 owned by another account, 1 read error)."));
             EXPECT_NE(denied->explanation.find(" Full Disk Access is not granted; "), std::string::npos);
             EXPECT_EQ(denied->recommendedAction, "Give Brevanto Full Disk Access and scan again");
             // The same three folders are still unreadable, but the permission is not the cause,
             // so neither the clause nor the advice to grant it may appear.
             in.fullDiskAccess = FullDiskAccessStatus::granted;
             auto granted = Builder::restrictedGroup(in, darwin);
             EXPECT_EQ(granted->explanation.find("Full Disk Access"), std::string::npos);
             EXPECT_FALSE(granted->recommendedAction);
             in.fullDiskAccess = FullDiskAccessStatus::unknown;
             EXPECT_NE(Builder::restrictedGroup(in, darwin)->explanation.find("is undetermined"),
                       std::string::npos);
             // Linux has no such permission: neither the clause nor the action.
             auto onLinux = Builder::restrictedGroup(in, linux_);
             EXPECT_EQ(onLinux->explanation.find("Full Disk Access"), std::string::npos);
             EXPECT_FALSE(onLinux->recommendedAction);
         }},
        {"a gap's item; without a category it has no Apple category",
         [](SystemDataInputs& in) {
             in.coverageGaps = {gap("/home/ada/a"), gap("/home/ada/b")};
             // Only the second gap gets a category, so the first shows the absent hint and the
             // second the developer one.
             in.coverageGaps[1].category = SpaceCategory::developer;
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::restrictedGroup(in, linux_);
             ASSERT_EQ(group->children.size(), 2u);
             const SystemDataItem& item = group->children[0];
             EXPECT_EQ(item.id, "gap:/home/ada/a#ioError");
             EXPECT_EQ(item.title, "a");
             EXPECT_FALSE(item.appleCategory);
             EXPECT_EQ(group->children[1].appleCategory, AppleCategoryHint::developer);
             EXPECT_EQ(item.evidence[0].summary, "Owned by another account. Permission denied");
             EXPECT_EQ(item.explanation,
                       "Not measured: owned by another account. Its size is unknown, never zero.");
             EXPECT_EQ(item.recommendedAction, "Scan again");
         }},
        {"leftovers of equal size: the later title first; an unreadable one is unmeasured",
         [](SystemDataInputs& in) {
             in.appOwnership = AppOwnershipSnapshot{};
             // Two leftovers of equal size and one that cannot be read, given in the order a, b,
             // c. The expected order is b, a, c: the tie goes to the later title, and the
             // unmeasured one comes last although its record carries the largest number.
             in.appOwnership->leftovers = {leftover("/home/ada/.config/org.a.App", "org.a.App"),
                                           leftover("/home/ada/.config/org.b.App", "org.b.App"),
                                           leftover("/home/ada/.config/org.c.App", "org.c.App")};
             in.appOwnership->leftovers[0].confidence = OrphanCandidate::Confidence::high;
             in.leftoverMeasurements[RawPath("/home/ada/.config/org.a.App")] = measured(50);
             in.leftoverMeasurements[RawPath("/home/ada/.config/org.b.App")] = measured(50);
             LocationMeasurement unreadable = measured(70);
             unreadable.isUnreadable = true;
             in.leftoverMeasurements[RawPath("/home/ada/.config/org.c.App")] = unreadable;
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::leftoversGroup(in, linux_);
             ASSERT_TRUE(group);
             EXPECT_EQ(ids(group->children),
                       (std::vector<std::string>{"leftover:/home/ada/.config/org.b.App",
                                                 "leftover:/home/ada/.config/org.a.App",
                                                 "leftover:/home/ada/.config/org.c.App"}));
             // 50 and 50. The 70 of the unreadable leftover must not slip in, which is also why
             // the group is partial and its evidence says 2 of 3 were measured.
             EXPECT_EQ(group->allocatedBytes, 100);
             EXPECT_TRUE(group->isPartial);
             EXPECT_EQ(group->evidence[0].summary,
                       "3 items named after applications that are no longer installed; 2 measured.");
             const SystemDataItem& a = group->children[1];
             // The confidence follows from the high confidence set on this candidate, not from its
             // size having been measured.
             EXPECT_EQ(a.evidence[0].confidence, EvidenceConfidence::measured);
             EXPECT_EQ(a.evidence[0].summary,
                       "No installed application claims it and no desktop entry names " +
                           Sentence::value("org.a.App") + ". Named after it.");
             EXPECT_EQ(a.removalConsequences, "It may be in use.");
             EXPECT_FALSE(group->children[2].allocatedBytes);
             // Unlike a catalogue location, which keeps its node and time when it is unreadable,
             // an unreadable leftover is treated as if it had no measurement at all.
             EXPECT_FALSE(group->children[2].nodeID);
         }},
        {"a discovery whose largest files are all catalogued still has its directories and counts the files",
         [](SystemDataInputs& in) {
             DiscoveredDirectory directory;
             directory.nodeID = 5;
             directory.path = RawPath("/srv/data");
             directory.title = "data";
             directory.allocatedBytes = 900;
             directory.fileCount = 2;
             directory.attribution.explanation = "Unattributed folder.";
             DiscoveredFile file;
             file.nodeID = 6;
             file.path = RawPath("/var/log/big.log");
             // Files the catalogue already covers are shown under their own location. They must
             // not become children here, or they would appear twice, but the evidence still counts
             // both.
             file.isInCatalog = true;
             in.discovery.directories = {directory};
             in.discovery.largestFiles = {file, file};
         },
         [](const SystemDataInputs& in) {
             auto group = Builder::dynamicGroup(in, linux_);
             ASSERT_TRUE(group);
             EXPECT_EQ(ids(group->children), std::vector<std::string>{"discovered:/srv/data"});
             EXPECT_EQ(group->evidence[0].summary,
                       "1 large directories and 2 large files found dynamically beyond the catalog.");
             EXPECT_EQ(group->children[0].recommendedAction, "Inspect it; no verified rule covers it yet.");
             EXPECT_EQ(group->children[0].hasChildren, true);
             SystemDataInputs empty = in;
             // With no directories and no files the group is left out altogether. Directories or
             // files alone are enough to make it.
             empty.discovery = {};
             EXPECT_FALSE(Builder::dynamicGroup(empty, linux_));
         }},
    });
}

// MARK: - The remainder

TEST(SystemDataReportBuilder, UnidentifiedRemainder) {
    runCases({
        {"a complete scan with nothing else: changes and metadata only", [](SystemDataInputs&) {},
         [](const SystemDataInputs& in) {
             SystemDataItem group = Builder::unidentifiedGroup(in, ledger(), linux_);
             // Changes during the scan and file-system metadata can never be ruled out, so these
             // two stay even after a complete scan. The other possible causes are added only when
             // the inputs speak for them.
             EXPECT_EQ(ids(group.children),
                       (std::vector<std::string>{"unidentified:changes", "unidentified:metadata"}));
             EXPECT_EQ(group.children[1].title, "File-system metadata of this volume");
             EXPECT_EQ(group.children[1].evidence[0].summary, group.children[1].explanation);
             // Equal bounds mean the residual is exact, so the evidence is measured and can state
             // 1000 bytes. An open range, such as 800 to 1000 in a later case, is only bounded.
             EXPECT_EQ(group.allocatedRange, (Int64Range{1000, 1000}));
             EXPECT_EQ(group.evidence[0].confidence, EvidenceConfidence::measured);
             EXPECT_EQ(group.evidence[0].bytes, 1000);
             EXPECT_FALSE(group.recommendedAction);
             EXPECT_TRUE(group.explanation.starts_with("In use on " + Sentence::value("root") +
                                                       " but not in any file the scan measured: "
                                                       "reported 5.00 KB minus measured live files."))
                 << group.explanation;
         }},
        {"no covering scan: the last note explains, the residual has no bytes", [](SystemDataInputs&) {},
         [](const SystemDataInputs& in) {
             PhysicalLedger l = ledger();
             // No range means that nothing could be subtracted. The explanation then comes from
             // the last note, so the ledger has to put the decisive one at the end; the evidence
             // still lists all of them after its own first line.
             l.residualRange.reset();
             l.notes = {"First note.", "No scan covers this volume."};
             SystemDataItem group = Builder::unidentifiedGroup(in, l, linux_);
             EXPECT_EQ(group.explanation, "No scan covers this volume.");
             EXPECT_EQ(group.evidence[0].confidence, EvidenceConfidence::unknown);
             EXPECT_FALSE(group.evidence[0].bytes);
             EXPECT_EQ(summaries(group),
                       (std::vector<std::string>{"Residual = reported − measured (range for clones).",
                                                 "First note.", "No scan covers this volume."}));
             // With no notes to draw on, a fixed sentence is used, so the group never has an empty
             // explanation.
             l.notes.clear();
             EXPECT_EQ(Builder::unidentifiedGroup(in, l, linux_).explanation,
                       "No compatible scan; the residual is unknown.");
         }},
        {"a range with two bounds is bounded", [](SystemDataInputs&) {},
         [](const SystemDataInputs& in) {
             PhysicalLedger l = ledger();
             l.residualRange = Int64Range{800, 1000};
             EXPECT_EQ(Builder::unidentifiedGroup(in, l, linux_).evidence[0].confidence,
                       EvidenceConfidence::bounded);
         }},
        {"only dropped gaps: the unreadable item and the advice",
         [](SystemDataInputs& in) { in.droppedCoverageGaps = 3; },
         [](const SystemDataInputs& in) {
             SystemDataItem group = Builder::unidentifiedGroup(in, ledger(), linux_);
             // No gap is recorded singly, so the 3 can only be the dropped ones. The total joins
             // both kinds and comes first in the list, as the folders are the cause the user can
             // act on.
             EXPECT_EQ(group.children[0].title, "Unreadable folders: 3");
             EXPECT_EQ(group.recommendedAction, "Investigate Restricted locations first.");
         }},
        {"deleted files with one unknown allocation: a lower bound",
         [](SystemDataInputs& in) {
             UnlinkedOpenFileReport report;
             report.files = {deleted(1, {}, 4096), deleted(2, {}, std::nullopt)};
             in.unlinked = report;
         },
         [](const SystemDataInputs& in) {
             SystemDataItem group = Builder::unidentifiedGroup(in, ledger(), linux_);
             const SystemDataItem* item = find(group.children, "unidentified:unlinked");
             ASSERT_NE(item, nullptr);
             // The unknown second file adds nothing, so 4096 is the least it can be. The item must
             // say so through its confidence, its partial flag and its text together.
             EXPECT_EQ(item->allocatedBytes, 4096);
             EXPECT_EQ(item->evidence[0].confidence, EvidenceConfidence::bounded);
             EXPECT_TRUE(item->isPartial);
             EXPECT_EQ(item->explanation,
                       "Allocated by deleted files your processes hold open (some allocations "
                       "are unknown; the figure is a lower bound). Shown as evidence, not "
                       "subtracted: snapshots may hold the same blocks.");
         }},
        {"a comparison without changes and an unfinished scan without an upper figure add nothing",
         [](SystemDataInputs& in) { in.coverageComparison = CoverageComparison{}; },
         [](const SystemDataInputs& in) {
             // An unfinished scan is not enough for the "unidentified:partial" item; it also needs
             // an upper figure to show. Without one the list stays at the two permanent items, and
             // setting 10 brings the item in.
             PhysicalLedger l = ledger();
             l.isScanComplete = false;
             l.measuredUpperBytes.reset();
             EXPECT_EQ(Builder::unidentifiedGroup(in, l, linux_).children.size(), 2u);
             l.measuredUpperBytes = 10;
             EXPECT_NE(find(Builder::unidentifiedGroup(in, l, linux_).children, "unidentified:partial"),
                       nullptr);
         }},
        {"snapshots of this volume, a coverage change and purgeable files, in table order",
         [](SystemDataInputs& in) {
             SnapshotMeasurement here;
             here.volumeIdentifier = "sda2";
             SnapshotMeasurement elsewhere;
             elsewhere.volumeIdentifier = "sdb1";
             // Only the snapshot on sda2, the volume of the ledger, may be blamed for its
             // residual. The one on sdb1 takes its space elsewhere, so the title counts 1 and not
             // 2.
             in.snapshots = {here, elsewhere};
             CoverageComparison comparison;
             comparison.olderScanID = 4;
             // newCount is the number of folders that became unreadable, counted as new gaps. The
             // number that became readable is left at its default, which gives the 0 in the
             // sentence.
             comparison.newCount = 2;
             in.coverageComparison = comparison;
             in.scannedPurgeableBytes = 77;
         },
         [](const SystemDataInputs& in) {
             SystemDataItem group = Builder::unidentifiedGroup(in, ledger(), darwin);
             // The exact order is compared. It is the builder's fixed order of causes and does not
             // follow size: the purgeable item has 77 bytes and still comes third.
             EXPECT_EQ(ids(group.children),
                       (std::vector<std::string>{"unidentified:snapshots", "unidentified:coverageChange",
                                                 "unidentified:purgeable", "unidentified:changes",
                                                 "unidentified:metadata"}));
             EXPECT_EQ(group.children[0].title, "Snapshots on this volume: 1");
             EXPECT_EQ(group.children[1].explanation,
                       "0 folders became readable and 2 became unreadable since scan "
                       "4; see Scan Coverage for the before-and-after comparison.");
             // The bytes and the number of files are separate inputs. Only scannedPurgeableBytes
             // is set here, so the text speaks of 0 files while the figure is 77.
             EXPECT_EQ(group.children[2].allocatedBytes, 77);
             EXPECT_FALSE(group.children[2].isPartial);
             EXPECT_TRUE(group.children[2].explanation.starts_with("0 scanned files are marked purgeable "
                                                                   "(EF_IS_PURGEABLE)"));
         }},
    });
}

// MARK: - Caps

TEST(SystemDataReportBuilder, ListsAreCappedButCountedWhole) {
    // Both lists go beyond their limits, 600 files over 500 and 301 folders over 300. A figure
    // taken after the cut would differ from one taken before it.
    SystemDataInputs in = inputs();
    UnlinkedOpenFileReport report;
    for (std::uint64_t inode = 1; inode <= 600; ++inode)
        report.files.push_back(deleted(inode, {}));
    report.processesInspected = 1;
    in.unlinked = report;
    for (int i = 0; i < 301; ++i)
        in.coverageGaps.push_back(gap("/home/ada/g" + std::to_string(i)));

    auto unlinked = Builder::unlinkedGroup(in);
    ASSERT_TRUE(unlinked);
    EXPECT_EQ(unlinked->children.size(), 500u);
    EXPECT_TRUE(unlinked->explanation.starts_with("600 deleted files from 1 of your processes."));
    // 2'457'600 bytes for all 600 files. Adding up the 500 listed children would give only
    // 2'048'000, so the sum has to be made before the list is cut.
    EXPECT_EQ(unlinked->allocatedBytes, 600 * 4096);

    auto restricted = Builder::restrictedGroup(in, linux_);
    ASSERT_TRUE(restricted);
    EXPECT_EQ(restricted->children.size(), 300u);
    EXPECT_TRUE(restricted->explanation.starts_with(
        "301 folders could not be measured (301 owned by another account)."));
    // The remainder must draw on the recorded gaps and not on the 300 children of the restricted
    // group, or the two would disagree by one.
    EXPECT_EQ(Builder::unidentifiedGroup(in, ledger(), linux_).children[0].title, "Unreadable folders: 301");
}

// MARK: - Platform wording

namespace {

// Every group a pass can make, from one fixture that feeds all of them, with the
// catalogue of the given platform.
std::vector<SystemDataItem> everyGroup(const SystemDataReportTexts& texts) {
    SystemDataInputs in = inputs();
    LocationMeasurement unreadable = measured(1);
    unreadable.isUnreadable = true;
    bool alternate = false;
    for (const SystemDataLocation& row : texts.catalog()) {
        // Rows take turns between no measurement and an unreadable one, starting with none, so the
        // wording for both appears in the texts. The std::optional around the measurement gives
        // the two branches a common type.
        in.locations[row.resolved(in.home)] = alternate ? std::optional(unreadable) : std::nullopt;
        alternate = !alternate;
    }
    SnapshotMeasurement snapshot;
    snapshot.volumeIdentifier = "sda2";
    snapshot.name = "snap";
    // The first becomes a Time Machine snapshot, the second a purgeable update snapshot, and the
    // third keeps its default kind, so each of these wordings is produced once.
    in.snapshots = {snapshot, snapshot, snapshot};
    in.snapshots[0].kind = SnapshotKind::timeMachine;
    in.snapshots[1].kind = SnapshotKind::osUpdate;
    in.snapshots[1].isPurgeable = true;
    in.layout.snapshots["sdb1"] = SnapshotListing::unavailable("Not listed.");
    in.swap = SwapUsage{10, 4, 6, false, at(3)};
    ProtectedVolumeUsage volume;
    volume.volume = {"disk3s7", "b-uuid", "Spare", {}, 100};
    in.protectedVolumes = {volume};
    in.coverageGaps = {gap("/home/ada/a", CoverageReason::privacyRestricted),
                       gap("/home/ada/b", CoverageReason::systemProtected)};
    // The inputs name the macOS permission on both platforms. The Linux texts must not pass it on,
    // even though the suggested action and the denied status below ask for it.
    in.coverageGaps[0].suggestedAction = CoverageAction::grantFullDiskAccess;
    in.coverageGaps[1].suggestedAction = CoverageAction::noneAvailable;
    in.fullDiskAccess = FullDiskAccessStatus::denied;
    UnlinkedOpenFileReport report;
    report.files = {deleted(1, {{10, "alpha", {3}}})};
    in.unlinked = report;
    in.appOwnership = AppOwnershipSnapshot{};
    in.appOwnership->leftovers = {leftover("/home/ada/.config/org.gone.App", "org.gone.App")};
    DiscoveredFile file;
    file.nodeID = 6;
    file.path = RawPath("/srv/big.img");
    in.discovery.largestFiles = {file};
    in.scannedPurgeableBytes = 5;

    std::vector<SystemDataItem> groups = Builder::fileGroups(in,
                                                             usage({{SpaceCategory::logs, 1},
                                                                    {SpaceCategory::temporary, 1},
                                                                    {SpaceCategory::osManaged, 1},
                                                                    {SpaceCategory::appData, 1},
                                                                    {SpaceCategory::documents, 1}}),
                                                             texts);
    // A group that the builder does not make is passed over without an error. A new kind of group
    // is therefore covered only when the fixture above feeds it and it is added to this list.
    for (auto group : {Builder::snapshotGroup(in, texts), Builder::virtualMemoryGroup(in, texts),
                       Builder::protectedVolumeGroup(in, texts), Builder::unlinkedGroup(in, texts),
                       Builder::restrictedGroup(in, texts), Builder::leftoversGroup(in, texts),
                       Builder::dynamicGroup(in, texts)})
        if (group)
            groups.push_back(*group);
    // Stands outside the loop because it returns an item and not an optional: the remainder always
    // exists, even when its size is unknown.
    groups.push_back(Builder::unidentifiedGroup(in, ledger(), texts));
    return groups;
}

/// Every text of every item that the pages show.
std::vector<std::string> itemTexts(const std::vector<SystemDataItem>& groups) {
    std::vector<std::string> texts;
    // A stack of pointers replaces recursion, so items at any depth are reached. The pointers
    // refer into the caller's vector, which must not change during the walk. The order of the
    // texts is of no account, since they are only searched.
    std::vector<const SystemDataItem*> pending;
    for (const SystemDataItem& group : groups)
        pending.push_back(&group);
    while (!pending.empty()) {
        const SystemDataItem* item = pending.back();
        pending.pop_back();
        texts.push_back(item->title);
        texts.push_back(item->explanation);
        texts.push_back(item->removalConsequences.value_or(""));
        texts.push_back(item->recommendedAction.value_or(""));
        for (const StorageEvidence& e : item->evidence)
            texts.push_back(e.summary);
        // Reasons exist only with an estimate; reading them without one would dereference an empty
        // optional.
        if (item->recoveryEstimate)
            texts.insert(texts.end(), item->recoveryEstimate->reasons.begin(),
                         item->recoveryEstimate->reasons.end());
        for (const SystemDataItem& child : item->children)
            pending.push_back(&child);
    }
    return texts;
}

} // namespace

TEST(SystemDataReportBuilder, LinuxTextsNameNoFacilityOfTheMac) {
    // The search is for exact, case-sensitive parts of a text. "Apple" therefore does not match a
    // lower-case identifier such as com.apple, but it does match inside a longer word.
    const std::vector<std::string> words{"macOS", "Finder",          "Full Disk Access",
                                         "APFS",  "Library folders", "Apple"};
    // The groups are temporaries that live until itemTexts returns. This works because it copies
    // the strings and hands back none of its pointers.
    const std::vector<std::string> linuxTexts = itemTexts(everyGroup(linux_));
    const std::vector<std::string> darwinTexts = itemTexts(everyGroup(darwin));
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        for (const std::string& text : linuxTexts)
            EXPECT_EQ(text.find(word), std::string::npos) << text;
        // Each word must turn up in the macOS texts of the same fixture. Otherwise a misspelt
        // word, or a fixture that no longer reaches the sentence in question, would let the Linux
        // check pass without testing anything.
        EXPECT_TRUE(std::any_of(darwinTexts.begin(), darwinTexts.end(), [&](const std::string& text) {
            return text.find(word) != std::string::npos;
        }));
    }
}
