/*
 * Checks the system data report and the records it carries: their JSON form, their equality and
 * the values worked out from them. Builder functions supply the input. The smallest ones make an
 * item or a ledger, one makes a report with only its required members, and another adds every
 * optional member on top of that. The tests encode such a report, remove or alter members of the
 * JSON and decode it again, or they replace the groups and ledgers and query the result. The
 * builders use fixed identifiers and dates, so two separately built reports compare equal, and
 * several expectations depend on that.
 */
#include "StorageDomain/ProviderStorageReport.h"
#include "StorageDomain/SystemDataReport.h"
#include "SystemDataTestSupport.h"

#include <gtest/gtest.h>

using namespace brevanto;
using brevanto::test::expectRoundTrip;
using brevanto::test::jsonKeys;
using brevanto::test::without;

namespace {

// Title and explanation are made from the identifier, so a test only has to choose the identifier,
// the category and the nesting. No byte figure is set here.
SystemDataItem item(std::string id, SystemDataCategory category, std::vector<SystemDataItem> children = {}) {
    SystemDataItem i;
    i.id = std::move(id);
    // Copies from the member, because the parameter has already been moved from.
    i.title = i.id;
    i.category = category;
    i.disposition = CleanupDisposition::reviewRequired;
    i.explanation = "About " + i.id + ".";
    i.children = std::move(children);
    return i;
}

// Adds what the identified-bytes total looks at: a figure and a hint. An empty `allocated` means
// the size is unknown, which is not the same as 0. The default hint is the one that lets an item
// count, so a test that leaves it alone checks the category rule only.
SystemDataItem counted(std::string id, SystemDataCategory category, std::optional<std::int64_t> allocated,
                       std::optional<AppleCategoryHint> hint = AppleCategoryHint::systemData) {
    SystemDataItem i = item(std::move(id), category);
    i.allocatedBytes = allocated;
    i.appleCategory = hint;
    return i;
}

// Only the device and the startup flag vary, since the ledger lookup is tested on these two. The
// other values are fixed fillers.
PhysicalLedger ledger(std::string device, bool startup) {
    PhysicalLedger l;
    l.deviceIdentifier = std::move(device);
    l.volumeUUID = "U";
    l.volumeName = "V";
    l.isStartupData = startup;
    l.reportedBytes = 10;
    return l;
}

// Sets no optional member, which lets the JSON tests read the list of required keys straight from
// the result. Each call gives an equal value, so tests call it again wherever they need an
// unchanged copy to compare with.
SystemDataReport bareReport() {
    SystemDataReport r;
    r.id = *Uuid::parse("01234567-89AB-CDEF-0123-456789ABCDEF");
    r.createdAt = Date::fromSecondsSinceReferenceDate(700'000'000);
    r.fullDiskAccess = "granted";
    // Reuses the creation time, so `createdAt` has to be assigned before this line.
    r.discovery = DynamicDiscoveryReport{{}, {}, 0, r.createdAt};
    return r;
}

// Gives a value to every optional member of the report. The bare report writes 14 keys and the 12
// optional ones set here bring it to 26, the number the full-report test expects. A new optional
// member should be set here too, and that number raised, or its round trip goes untested.
SystemDataReport fullReport() {
    SystemDataReport r = bareReport();
    r.scanID = 42;
    r.scanStartedAt = Date{10};
    r.scanFinishedAt = Date{20};
    r.isScanComplete = true;
    r.ledgers = {ledger("disk3s5", true)};
    r.ledgers[0].residualRange = Int64Range{1, 2};
    r.volumeUsage = {
        VolumeUsageMeasurement{RawPath("/"), "U", 2049, "ext4", "/dev/nvme0n1p2", 100, 40, 35, 60, Date{30}}};
    SystemDataItem caches = counted("caches", SystemDataCategory::caches, 2'000);
    // Must be set, because the opportunity built near the end dereferences this estimate.
    caches.recoveryEstimate =
        RecoveryEstimate{{}, {}, 0, 2'000, {}, {}, true, EvidenceConfidence::bounded, {}};
    caches.evidence = {
        StorageEvidence{MeasurementSource::scan, EvidenceConfidence::measured, "Scanned.", 2'000, {}}};
    caches.children = {item("caches/a", SystemDataCategory::caches)};
    // The group list takes a copy of `caches`, so its estimate, evidence and child have to be
    // complete before this line.
    r.groups = {caches, item("unidentified", SystemDataCategory::unidentified)};
    StorageCoverageGap gap;
    gap.path = RawPath("/root");
    gap.kind = CoverageIssueKind::permissionDenied;
    gap.reason = CoverageReason::unixPermissions;
    gap.suggestedAction = CoverageAction::noneAvailable;
    r.coverageGaps = {gap};
    r.droppedCoverageGaps = 3;
    SnapshotMeasurement snapshot;
    snapshot.volumeIdentifier = "disk3s5";
    snapshot.name = "com.apple.TimeMachine.x";
    snapshot.kind = SnapshotKind::timeMachine;
    snapshot.sizeNote = "Not reported.";
    r.snapshots = {snapshot};
    r.swap = SwapUsage{4, 1, 3, false, Date{40}};
    r.capacity = CapacityEstimate{RawPath("/"), 40, 35, {}, {}, Date{41}};
    r.unlinkedFiles = UnlinkedOpenFileReport{
        {UnlinkedOpenFile{
            1, 2, {}, 4096, "/tmp/x", {{7, "cmd", {3}}}, MeasurementSource::processDescriptors}},
        10,
        0,
        {},
        Date{42}};
    r.appleObservation = AppleStorageObservation{25'000'000'000, Date{43}, MeasurementSource::manualEntry};
    r.extentAnalysis = ExtentAnalysisSummary{{}, 0, 0, 0, 0.5, Date{44}};
    r.containerOverheadBytes = 1'000;
    r.problems = {"Storage layout problem.", "Swap usage could not be read."};
    r.coverageComparison = CoverageComparison{1, 42, {}, Date{20}, 5, 1, 4, 0, 1, {RawPath("/a")}, {}, {}};
    // A zero is a real reading and is still written. Both zero members are among the 26 keys,
    // while an absent value would leave its key out.
    r.scannedPurgeableBytes = 0;
    r.scannedPurgeableFiles = 0;
    r.discovery.catalogCoveredCount = 2;
    RecoveryOpportunity o;
    o.id = "o";
    o.title = "O";
    o.category = SystemDataCategory::caches;
    o.estimatedRecovery = *caches.recoveryEstimate;
    o.disposition = CleanupDisposition::rebuildable;
    o.explanation = "E";
    r.opportunities = {o};
    return r;
}

} // namespace

// Fixes the exact names and value forms of a stored observation: the date is a number of seconds
// since the reference date, and the source is the enum's raw string.
TEST(AppleStorageObservation, JsonForm) {
    AppleStorageObservation o{25'400'000'000, Date::fromSecondsSinceReferenceDate(0),
                              MeasurementSource::manualEntry};
    EXPECT_EQ(json::write(o),
              Json::parse(R"({"systemDataBytes":25400000000,"observedAt":0.0,"source":"manualEntry"})"));
    expectRoundTrip(o);
    // All three members are required. Removing any one must make decoding fail instead of filling
    // in a default.
    for (const char* key : {"systemDataBytes", "observedAt", "source"})
        EXPECT_FALSE(decodeJsonValue<AppleStorageObservation>(without(o, key)).has_value()) << key;

    // The preferences list: the most recent observations, oldest first.
    std::vector<AppleStorageObservation> list{
        o, AppleStorageObservation{1, Date{5}, MeasurementSource::manualEntry}};
    // The list is stored as a plain array, and comparing whole vectors also checks that the order
    // survives.
    auto back = decodeJson<std::vector<AppleStorageObservation>>(encodeJson(list));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, list);
    // These keys name stored preferences, so changing either string would leave values saved under
    // the old one unread.
    EXPECT_EQ(appleObservationPreferencesKey, "systemData.appleObservation");
    EXPECT_EQ(appleObservationsPreferencesKey, "systemData.appleObservations");
    EXPECT_EQ(maximumStoredAppleObservations, 50u);
}

// Covers reading across versions: a higher version number and an unknown member are both accepted,
// but a missing version is not.
TEST(SystemDataReport, SchemaVersion) {
    EXPECT_EQ(SystemDataReport::currentSchemaVersion, 1);
    EXPECT_EQ(SystemDataReport{}.schemaVersion, 1);
    EXPECT_EQ(bareReport().schemaVersion, 1);

    // A report written by a newer layout keeps its own version number.
    Json newer = json::write(bareReport());
    newer["schemaVersion"] = 2;
    newer["someFutureMember"] = Json::array({1, 2});
    auto decoded = decodeJsonValue<SystemDataReport>(newer);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
    EXPECT_EQ(decoded->schemaVersion, 2);
    // The version takes part in equality. Once it is set back to 1 the reports match, which shows
    // that the unknown member left no trace and nothing else was changed in decoding.
    EXPECT_NE(*decoded, bareReport());
    decoded->schemaVersion = 1;
    EXPECT_EQ(*decoded, bareReport());

    EXPECT_FALSE(decodeJsonValue<SystemDataReport>(without(bareReport(), "schemaVersion")).has_value());
}

// The exact key set shows that absent optional members are left out, not written as null. The loop
// below then removes the same 14 keys one at a time, and each removal must make decoding fail.
TEST(SystemDataReport, JsonFormOfABareReport) {
    SystemDataReport bare = bareReport();
    EXPECT_EQ(jsonKeys(bare), (std::set<std::string>{"schemaVersion", "id", "createdAt", "isScanComplete",
                                                     "fullDiskAccess", "ledgers", "volumeUsage", "groups",
                                                     "coverageGaps", "droppedCoverageGaps", "snapshots",
                                                     "problems", "discovery", "opportunities"}));
    expectRoundTrip(bare);
    for (const char* key : {"schemaVersion", "id", "createdAt", "isScanComplete", "fullDiskAccess", "ledgers",
                            "volumeUsage", "groups", "coverageGaps", "droppedCoverageGaps", "snapshots",
                            "problems", "discovery", "opportunities"})
        EXPECT_FALSE(decodeJsonValue<SystemDataReport>(without(bare, key)).has_value()) << key;
}

TEST(SystemDataReport, JsonFormOfAFullReport) {
    SystemDataReport full = fullReport();
    // 14 required keys plus 12 optional ones.
    EXPECT_EQ(jsonKeys(full).size(), 26u);
    expectRoundTrip(full);
    // Unlike the required members, an optional one may be missing, and it then reads back as
    // absent.
    auto noSwap = decodeJsonValue<SystemDataReport>(without(full, "swap"));
    ASSERT_TRUE(noSwap.has_value());
    EXPECT_FALSE(noSwap->swap.has_value());

    // Changes only a title one level below a group, so the comparison has to descend into children
    // to notice it.
    SystemDataReport changed = full;
    changed.groups[0].children[0].title = "Other";
    EXPECT_NE(changed, full);
}

// Reads text that the encoder did not produce, so an error shared by writing and reading cannot
// hide. It also covers forms the encoder does not write: a lower-case identifier, whole numbers
// for dates and an explicit null for an absent member. A range is a two-element array, here 100 to
// 150.
TEST(SystemDataReport, DecodesAHandWrittenDocument) {
    auto r = decodeJson<SystemDataReport>(R"({
        "schemaVersion": 1, "id": "01234567-89ab-cdef-0123-456789abcdef", "createdAt": 0,
        "isScanComplete": false, "fullDiskAccess": "unknown",
        "ledgers": [{"deviceIdentifier": "sda2", "volumeUUID": "U", "volumeName": "root", "isStartupData": true,
                     "reportedBytes": 500, "residualRange": [100, 150], "unreadableItems": 2,
                     "isScanComplete": true, "observedAt": 1, "notes": []}],
        "volumeUsage": [], "groups": [], "coverageGaps": [], "droppedCoverageGaps": 0, "snapshots": [],
        "swap": null, "problems": ["Swap usage could not be read."],
        "discovery": {"directories": [], "largestFiles": [], "catalogCoveredCount": 0, "observedAt": 0},
        "opportunities": []})");
    ASSERT_TRUE(r.has_value()) << r.error().message;
    // The identifier was given in lower case and comes back in upper case.
    EXPECT_EQ(r->id.text(), "01234567-89AB-CDEF-0123-456789ABCDEF");
    EXPECT_EQ(r->createdAt, Date::fromSecondsSinceReferenceDate(0));
    EXPECT_FALSE(r->swap.has_value());
    ASSERT_TRUE(r->dataLedger().has_value());
    EXPECT_EQ(r->dataLedger()->residualRange, (Int64Range{100, 150}));
    EXPECT_EQ(r->problems, std::vector<std::string>{"Swap usage could not be read."});
}

// The data ledger is the first one marked as startup data. With disk1s1 unmarked and both disk3s5
// and disk4s1 marked, the answer is disk3s5. Without a marked ledger there is no answer, so
// callers must check before dereferencing.
TEST(SystemDataReport, DataLedger) {
    SystemDataReport r = bareReport();
    EXPECT_FALSE(r.dataLedger().has_value());
    r.ledgers = {ledger("disk1s1", false)};
    EXPECT_FALSE(r.dataLedger().has_value()); // no fallback, even to the only ledger
    r.ledgers = {ledger("disk1s1", false), ledger("disk3s5", true), ledger("disk4s1", true)};
    EXPECT_EQ(r.dataLedger()->deviceIdentifier, "disk3s5");
}

// The total adds the figures of top-level groups that have a countable category and the system
// data hint, then takes off their direct children marked as counted elsewhere. It is absent, not
// 0, when no group contributes a figure. A single known group of 0 bytes does give 0.
TEST(SystemDataReport, IdentifiedSystemDataBytes) {
    using C = SystemDataCategory;
    struct Case {
        const char* name;
        std::vector<SystemDataItem> groups;
        std::optional<std::int64_t> expected;
    };
    // The parent has no figure but its child has 1'000. The expected result is absent, so a
    // child's size never stands in for its parent's.
    SystemDataItem withCountedChild = counted("parent", C::caches, {});
    withCountedChild.children = {counted("child", C::caches, 1'000)};
    // These items carry a figure and the right hint, so the category alone must keep them out. Any
    // that slipped through would add 1'000 to a total expected to be absent.
    std::vector<SystemDataItem> excluded;
    // Application data is the bar's Applications, as the Explained page counts it.
    for (C c : {C::appLeftovers, C::snapshots, C::virtualMemory, C::protectedVolumes, C::unlinkedOpenFiles,
                C::restricted, C::unidentified, C::discovered, C::applicationData})
        excluded.push_back(counted(std::string(rawValue(c)), c, 1'000));
    // Ten categories of 1 byte each must give 10, so leaving one out would show as 9.
    std::vector<SystemDataItem> countable;
    for (C c : {C::caches, C::logs, C::developer, C::aiModels, C::virtualMachines, C::deviceBackups,
                C::mailAndMessages, C::systemManaged, C::temporary, C::userContent})
        countable.push_back(counted(std::string(rawValue(c)), c, 1));
    // The operating system's files of the system-managed group are the bar's "System".
    SystemDataItem withSystemFiles = counted("group:systemManaged", C::systemManaged, 7'900);
    withSystemFiles.children = {counted("loc:/var/cache/apt/archives", C::systemManaged, 1'450),
                                counted(std::string(countedElsewherePrefix) + "macOS", C::systemManaged,
                                        6'350, AppleCategoryHint::macOS)};
    // Puts a marked item of 5 bytes one level further down. The result stays 1'550, because only
    // the group's direct children are subtracted. Going through all descendants would give 1'545.
    SystemDataItem deeper = withSystemFiles;
    deeper.children[0].children = {
        counted(std::string(countedElsewherePrefix) + "deep", C::systemManaged, 5)};
    // In the mixed case 500 and 250 add up to 750. The 700 bytes of snapshots are excluded by
    // category, and the logs group without a figure is skipped without making the whole total
    // absent.
    const Case cases[] = {
        {"no groups", {}, {}},
        {"excluded categories only", excluded, {}},
        {"kept items without figures", {counted("a", C::caches, {}), counted("b", C::logs, {})}, {}},
        {"one kept item of 0 bytes", {counted("a", C::caches, 0)}, 0},
        {"children are never looked at", {withCountedChild}, {}},
        {"another hint", {counted("a", C::caches, 500, AppleCategoryHint::macOS)}, {}},
        {"no hint", {counted("a", C::caches, 500, std::nullopt)}, {}},
        {"every countable category", countable, 10},
        {"less the part the bar shows elsewhere", {withSystemFiles}, 1'550},
        {"only the group's own such parts", {deeper}, 1'550},
        {"mixed",
         {counted("a", C::caches, 500), counted("b", C::snapshots, 700), counted("c", C::logs, {}),
          counted("d", C::developer, 250)},
         750},
    };
    for (const auto& c : cases) {
        SystemDataReport r = bareReport();
        r.groups = c.groups;
        EXPECT_EQ(r.identifiedSystemDataBytes(), c.expected) << c.name;
    }
}

// Flattening and lookup both go depth first, with a parent before its children and a group's whole
// subtree before the next group. That order decides which item is found when identifiers repeat.
TEST(SystemDataReport, ItemLookUpAndFlattening) {
    using C = SystemDataCategory;
    SystemDataReport r = bareReport();
    EXPECT_FALSE(r.item("anything").has_value());
    EXPECT_TRUE(r.allItems().empty());

    // [A(B(C)), D]
    r.groups = {item("A", C::caches, {item("B", C::caches, {item("C", C::caches)})}), item("D", C::logs)};
    // Collects identifiers only, since the visiting order is what is being compared.
    std::vector<std::string> order;
    for (const auto& i : r.allItems())
        order.push_back(i.id);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(r.allItems()[0].children.size(), 1u); // entries keep their own children
    EXPECT_EQ(r.item("C")->id, "C");
    EXPECT_EQ(r.item("B")->children.size(), 1u);
    EXPECT_FALSE(r.item("E").has_value());

    // A top-level item wins over a later descendant with the same identifier.
    SystemDataReport shadow = bareReport();
    // Parent and child share an identifier, so the category is what tells which of them was
    // returned.
    SystemDataItem first = item("same", C::caches, {item("same", C::logs)});
    shadow.groups = {first};
    EXPECT_EQ(shadow.item("same")->category, C::caches);

    // A child of the first group wins over the second group.
    SystemDataReport childFirst = bareReport();
    // X occurs below the first group and again as the second group. Searching level by level would
    // find the developer item first, while depth first finds the one in logs.
    childFirst.groups = {item("A", C::caches, {item("X", C::logs)}), item("X", C::developer)};
    EXPECT_EQ(childFirst.item("X")->category, C::logs);
}

// Values computed from other members must stay out of the JSON, or a stored copy could disagree
// with the members it came from. It starts from the full report because the cases below
// dereference its optional members and index its lists.
TEST(SystemDataRecords, DerivedMembersAreNeverWritten) {
    SystemDataReport r = fullReport();
    r.ledgers[0].volumeSizeBytes = 1'000;
    r.ledgers[0].independentFreeBytes = 300;
    r.ledgers[0].independentAvailableBytes = 250;
    // The full report leaves both discovery lists empty, and the cases below take the first
    // element of each.
    r.discovery.directories = {DiscoveredDirectory{.nodeID = 5, .path = RawPath("/var/lib/x")}};
    r.discovery.largestFiles = {DiscoveredFile{.nodeID = 6, .path = RawPath("/var/lib/x/f")}};
    // Includes a later recheck, so the record holds readings from both stages when its keys are
    // examined.
    RecoveryMeasurement measurement =
        RecoveryMeasurement::afterCleanup(r.id, r.id, RawPath("/"), Date{1}, Date{2}, 100, 300, 90, 290, 50)
            .rechecked(Date{3}, 400, 390);
    ProviderStorageReport provider{"docker", "Docker", ProviderAvailability::available("24"),
                                   {},       {},       Date{4}};

    // `form` is the JSON of one record and `derived` the keys it must not have. Some records do
    // store an `id`, such as the report itself, so that key is listed only where it is computed.
    struct Case {
        const char* record;
        Json form;
        std::vector<const char*> derived;
    };
    const Case cases[] = {
        {"report", json::write(r), {"dataLedger", "identifiedSystemDataBytes", "allItems", "item"}},
        {"ledger",
         json::write(r.ledgers[0]),
         {"id", "reportedFraction", "independentFreeFraction", "independentAvailableFraction"}},
        {"volume usage",
         json::write(r.volumeUsage[0]),
         {"usedFraction", "freeFraction", "availableFraction"}},
        {"item", json::write(r.groups[0]), {"optionalChildren"}},
        {"coverage gap", json::write(r.coverageGaps[0]), {"id"}},
        {"snapshot", json::write(r.snapshots[0]), {"id"}},
        {"capacity", json::write(*r.capacity), {"estimatedPurgeableBytes"}},
        {"unlinked file", json::write(r.unlinkedFiles->files[0]), {"id", "descriptorCount"}},
        {"unlinked report",
         json::write(*r.unlinkedFiles),
         {"allocatedBytes", "allocatedBytesLowerBound", "unknownAllocationCount", "processSummaries"}},
        {"extent analysis", json::write(*r.extentAnalysis), {"sharedBytes"}},
        {"discovery", json::write(r.discovery), {"topLevelDirectories"}},
        {"discovered directory", json::write(r.discovery.directories[0]), {"id"}},
        {"discovered file", json::write(r.discovery.largestFiles[0]), {"id"}},
        {"recovery estimate", json::write(r.opportunities[0].estimatedRecovery), {"range"}},
        {"recovery measurement",
         json::write(measurement),
         {"observedPhysicalFreeChange", "observedChangeSinceRecheck"}},
        {"provider report", json::write(provider), {"id"}},
        {"provider availability",
         json::write(provider.availability)["available"],
         {"description", "isAvailable"}},
    };
    // `contains` looks at the outer object only, which is why nested records have cases of their
    // own.
    for (const auto& c : cases)
        for (const char* key : c.derived)
            EXPECT_FALSE(c.form.contains(key)) << c.record << " writes " << key;
}
