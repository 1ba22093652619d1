/*
 * Fills a report, a provider list and a temporary-storage report by plain assignment, without
 * touching the disk or the clock, so equal answers from `text` give equal data on each call. Small
 * parts are built first and then copied into the lists and members that hold them, so a part must
 * be complete before it is assigned. Identifiers and byte figures are repeated on purpose between
 * ledgers, volumes, items and opportunities; a change to one usually needs the same change in its
 * partners. Fixed titles, rule names and UUIDs do not pass through `text`.
 */
#pragma once
// One System Data report with every member the exports write filled in, with the
// provider reports and temporary folders beside it, for the export tests. Every value
// from the machine (a path, a name, an identifier's value, the values the system's
// sentences carry) goes through `text`, so a test can give each the same tell-tale text;
// `text` receives what the field would ordinarily hold. Sentences carry their values the
// way the system's own do: marked (`Sentence::value`), inside fixed words of the system.

#include "StorageDomain/ProviderStorageReport.h"
#include "StorageDomain/Sentence.h"
#include "StorageDomain/SystemDataReport.h"
#include "SystemDataInspector/TemporaryStorageInspector.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::test {

using FixtureText = std::function<std::string(std::string_view)>;

// The default for `text`: it hands back what it was given, which yields the ordinary values
// written in the fixture.
inline std::string asGiven(std::string_view text) {
    return std::string(text);
}

// Owns all its data by value, so a test can alter one member before exporting without affecting
// another fixture.
struct ExportFixture {
    SystemDataReport report;
    std::vector<ProviderStorageReport> providers;
    TemporaryStorageInspector::Report temporary;
};

// `text` is called once for each use of a value, so one path may be asked for several times. A
// callback that answers differently each time would break the matches between identifiers and
// paths. It is used only during the call and not kept in the result.
inline ExportFixture exportFixture(const FixtureText& text = asGiven) {
    auto path = [&](std::string_view p) { return RawPath(text(p)); };
    // A sentence of the system carrying one value from the machine.
    auto sentence = [&](std::string_view before, std::string_view value, std::string_view after) {
        return std::string(before) + Sentence::value(text(value)) + std::string(after);
    };
    // The other times are this one or offsets from it: the scan starts 600 seconds earlier and
    // ends 60 seconds earlier, so it lasts 540 seconds.
    const Date at = Date::fromIso8601("2026-12-29T10:00:00Z").value();
    ExportFixture f;
    SystemDataReport& r = f.report;
    r.id = Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d").value();
    r.createdAt = at;
    // The coverage comparison further down names this same number as its newer scan.
    r.scanID = 42;
    r.scanStartedAt = at.adding(-600);
    r.scanFinishedAt = at.adding(-60);
    r.isScanComplete = true;
    r.fullDiskAccess = "unknown";

    // The figures of this ledger agree with each other: 240,000 in size less 180,000 free gives
    // the 60,000 reported. Taking the measured 50,000 to 52,000 from that leaves the residual
    // range of 8,000 to 10,000.
    PhysicalLedger root;
    root.deviceIdentifier = text("nvme0n1p2");
    root.volumeUUID = "5B1D2C3E-0000-4000-8000-00000000AB01";
    root.volumeName = text("/");
    root.isStartupData = true;
    root.reportedBytes = 60'000;
    root.independentReportedBytes = 60'000;
    root.volumeSizeBytes = 240'000;
    root.independentFreeBytes = 180'000;
    root.independentAvailableBytes = 170'000;
    root.measuredLowerBytes = 50'000;
    root.measuredUpperBytes = 52'000;
    root.residualRange = Int64Range{8'000, 10'000};
    root.unreadableItems = 3;
    root.notes = {sentence("The scan of ", "/home/alice", " covered the whole volume.")};
    // The sparse counterpart: no measured bounds, residual or free space are set, so an export
    // also meets a ledger that keeps the defaults for them.
    PhysicalLedger media;
    media.deviceIdentifier = text("sdb1");
    media.volumeUUID = "5B1D2C3E-0000-4000-8000-00000000AB02";
    media.volumeName = text("/media/alice/USB");
    media.reportedBytes = 1'000;
    media.notes = {sentence("No scan measured ", "/media/alice/USB", ".")};
    r.ledgers = {root, media};

    VolumeUsageMeasurement rootVolume;
    rootVolume.mountPath = path("/");
    // The same UUID as the root ledger's, which ties the two records together; sizes and free
    // space match that ledger too.
    rootVolume.uuid = "5B1D2C3E-0000-4000-8000-00000000AB01";
    rootVolume.deviceNode = text("/dev/nvme0n1p2");
    rootVolume.sizeBytes = 240'000;
    rootVolume.freeBytes = 180'000;
    rootVolume.availableBytes = 170'000;
    rootVolume.usedBytes = 60'000;
    // No UUID is set here although the matching ledger has one, so a volume without it is covered.
    // Its used bytes still add up: 4,000 less 3,000 free is 1,000.
    VolumeUsageMeasurement mediaVolume;
    mediaVolume.mountPath = path("/media/alice/USB");
    mediaVolume.deviceNode = text("/dev/sdb1");
    mediaVolume.sizeBytes = 4'000;
    mediaVolume.freeBytes = 3'000;
    mediaVolume.availableBytes = 3'000;
    mediaVolume.usedBytes = 1'000;
    r.volumeUsage = {rootVolume, mediaVolume};

    SystemDataItem cache;
    // A fixed prefix joined to a value from the machine: the tell-tale text also turns up inside
    // identifiers, not just in path and name members.
    cache.id = "loc:" + text("/home/alice/.cache/thumbnails");
    cache.title = "Thumbnails";
    cache.category = SystemDataCategory::caches;
    cache.path = path("/home/alice/.cache/thumbnails");
    cache.ownerDisplayName = text("Files of alice");
    cache.ownerBundleIdentifier = text("nautilus");
    cache.allocatedBytes = 4'096;
    cache.logicalBytes = 3'000;
    cache.isInUse = false;
    // Must equal the identifier of the group below that takes this item as its child.
    cache.parentID = "group:caches";
    cache.nodeID = 17;
    cache.disposition = CleanupDisposition::rebuildable;
    cache.cleanupRuleID = "thumbnails";
    cache.appleCategory = AppleCategoryHint::systemData;
    // The evidence carries the same 4,096 bytes as the item's allocated size.
    cache.evidence = {{MeasurementSource::scan, EvidenceConfidence::measured,
                       sentence("Measured under ", "/home/alice/.cache", ""), 4'096, at}};
    cache.explanation = sentence("Pictures of files in ", "/home/alice", ", made again when needed.");
    cache.removalConsequences = sentence("The file manager draws them again in ", "/home/alice/.cache", ".");
    cache.recommendedAction = sentence("Review ", "/home/alice/.cache/thumbnails", ".");
    SystemDataItem caches;
    caches.id = "group:caches";
    caches.title = "Caches";
    caches.category = SystemDataCategory::caches;
    // A range instead of a single figure, so both ways of giving a size appear among the groups.
    // Its lower end is the 4,096 bytes of the only child.
    caches.allocatedRange = Int64Range{4'096, 8'192};
    caches.isPartial = true;
    caches.disposition = CleanupDisposition::rebuildable;
    caches.appleCategory = AppleCategoryHint::systemData;
    caches.explanation = "Copies apps keep so they open faster.";
    // Copies the item as it is now; later changes to `cache` would not reach the report.
    caches.children = {cache};
    SystemDataItem open;
    // The process number goes through `text` where it is part of a string, but stays a plain 812
    // in `processID`, which can't carry replaced text.
    open.id = "unlinked-process:" + text("812");
    open.title = text("runtime-alice (812)");
    open.category = SystemDataCategory::unlinkedOpenFiles;
    open.processID = 812;
    open.descriptorCount = 2;
    open.isProtected = true;
    open.disposition = CleanupDisposition::systemManaged;
    open.explanation = sentence("Deleted files under ", "/run/user/1000/runtime-alice", " still held open.");
    SystemDataItem unlinked;
    unlinked.id = "group:unlinked";
    unlinked.title = "Deleted files still in use";
    unlinked.category = SystemDataCategory::unlinkedOpenFiles;
    // The same 2,048 bytes as the single file in the unlinked-file report further down.
    unlinked.allocatedBytes = 2'048;
    unlinked.disposition = CleanupDisposition::appManaged;
    unlinked.explanation = "The space returns when the holding app quits.";
    unlinked.children = {open};
    r.groups = {caches, unlinked};

    StorageCoverageGap denied;
    denied.path = path("/home/bob/private");
    denied.kind = CoverageIssueKind::permissionDenied;
    denied.errorCode = 13;
    denied.reason = CoverageReason::otherUser;
    denied.confidence = EvidenceConfidence::bounded;
    denied.measuredDirectoryBytes = 4'096;
    denied.suggestedAction = CoverageAction::noneAvailable;
    denied.category = SpaceCategory::homeOther;
    // Written out by hand because `sentence` takes one value and this one needs two, each marked
    // separately. The curly quotes belong to the fixed words.
    denied.evidence = {"Owned by \u201C" + Sentence::value(text("bob")) + "\u201D, not by \u201C" +
                       Sentence::value(text("alice")) + "\u201D"};
    denied.nodeID = 99;
    // Has no error number, node or evidence, in contrast to the gap above, so both a full and a
    // bare gap are present.
    StorageCoverageGap skipped;
    skipped.path = path("/media/alice/USB");
    skipped.kind = CoverageIssueKind::excluded;
    skipped.reason = CoverageReason::userExcluded;
    skipped.suggestedAction = CoverageAction::reviewExclusions;
    r.coverageGaps = {denied, skipped};
    r.droppedCoverageGaps = 5;

    SnapshotMeasurement snapshot;
    snapshot.volumeIdentifier = text("nvme0n1p2");
    snapshot.snapshotUUID = "5B1D2C3E-0000-4000-8000-00000000AB03";
    snapshot.name = text("timeshift-alice-2026-12-28");
    snapshot.kind = SnapshotKind::thirdPartyBackup;
    snapshot.source = MeasurementSource::derived;
    snapshot.observedAt = at;
    snapshot.sizeNote = "Size unknown";
    r.snapshots = {snapshot};
    // The first figure is the sum of the next two: 1,024 + 7,168 = 8,192.
    r.swap = SwapUsage{8'192, 1'024, 7'168, false, at};
    CapacityEstimate capacity;
    capacity.freeBytes = 180'000;
    capacity.availableBytes = 170'000;
    // Lies between the available 170,000 and the free 180,000, so the three figures differ and a
    // mix-up between them would show in the output.
    capacity.availableForImportantUsage = 175'000;
    r.capacity = capacity;
    UnlinkedOpenFileReport unlinkedReport;
    UnlinkedOpenFile file;
    file.inode = 5;
    file.allocatedBytes = 2'048;
    unlinkedReport.files = {file};
    r.unlinkedFiles = unlinkedReport;
    r.appleObservation = AppleStorageObservation{30'000, at, MeasurementSource::manualEntry};
    ExtentAnalysisSummary extents;
    extents.files = {{path("/home/alice/vm.img"), 8'192, 8'192, 4'096, "complete"}};
    extents.separateBytes = 8'192;
    extents.combinedBytes = 4'096;
    // A quarter has an exact binary form, so its printed value does not depend on rounding.
    extents.elapsedSeconds = 0.25;
    extents.observedAt = at;
    r.extentAnalysis = extents;
    r.problems = {sentence("lsof: cannot read ", "/home/alice/.gvfs", "")};
    // The counts balance: two older gaps less one resolved leave one persisting, which is the
    // newer count. The scan number and finishing time repeat those of the report itself.
    CoverageComparison comparison;
    comparison.olderScanID = 41;
    comparison.newerScanID = 42;
    comparison.newerFinishedAt = at.adding(-60);
    comparison.olderGapCount = 2;
    comparison.newerGapCount = 1;
    comparison.resolvedCount = 1;
    comparison.persistingCount = 1;
    comparison.resolvedSamples = {path("/home/alice/Projects/locked")};
    comparison.notes = {sentence("Fewer unreadable folders under ", "/home/alice", ".")};
    r.coverageComparison = comparison;
    r.scannedPurgeableBytes = 0;
    r.scannedPurgeableFiles = 0;

    DiscoveredDirectory directory;
    directory.nodeID = 300;
    directory.path = path("/home/alice/Downloads/isos");
    directory.title = text("isos");
    // Equal to the size of the one file listed under this folder below.
    directory.allocatedBytes = 12'288;
    directory.attribution.ownerDisplayName = text("alice");
    directory.attribution.storageType = StorageContentType::personalDocument;
    directory.attribution.ownershipConfidence = AttributionConfidence::weak;
    r.discovery.directories = {directory};
    DiscoveredFile largest;
    largest.nodeID = 301;
    largest.path = path("/home/alice/Downloads/isos/debian.iso");
    largest.allocatedBytes = 12'288;
    r.discovery.largestFiles = {largest};

    RecoveryOpportunity opportunity;
    // Built from the rule name and the path of the thumbnails item; the rule identifier, path and
    // upper recovery figure of 4,096 bytes repeat that item as well.
    opportunity.id = "rule:thumbnails:" + text("/home/alice/.cache/thumbnails");
    opportunity.title = "Thumbnails: " + text("alice");
    opportunity.category = SystemDataCategory::caches;
    opportunity.paths = {path("/home/alice/.cache/thumbnails")};
    opportunity.estimatedRecovery.minimumRecoverableBytes = 0;
    opportunity.estimatedRecovery.maximumRecoverableBytes = 4'096;
    opportunity.estimatedRecovery.confidence = EvidenceConfidence::estimated;
    opportunity.disposition = CleanupDisposition::rebuildable;
    opportunity.confidence = EvidenceConfidence::measured;
    opportunity.explanation = sentence("Made again by the file manager in ", "/home/alice", ".");
    opportunity.removalConsequences =
        sentence("Folders under ", "/home/alice", " show plain icons for a moment.");
    opportunity.cleanupRuleID = "thumbnails";
    opportunity.cleanupRuleVersion = 2;
    r.opportunities = {opportunity};

    ProviderStorageReport docker;
    docker.providerID = "docker";
    docker.title = "Docker";
    // The provider is blocked and yet lists a resource below, so one report exercises both the
    // reason for a refusal and the resource members.
    docker.availability =
        ProviderAvailability::blocked(sentence("The active Docker context \u201C", "alice",
                                               "\u201D is not a verified local context; remote contexts are "
                                               "never inspected."));
    docker.notes = {sentence("Asked as \u201C", "alice", "\u201D")};
    docker.observedAt = at;
    ManagedStorageResource volume;
    volume.id = "docker:volume:" + text("alice-data");
    // Repeats the provider's own identifier, since the resource carries it separately from the
    // report that contains it.
    volume.providerID = "docker";
    volume.title = text("alice-data");
    volume.resourceType = "volume";
    volume.path = path("/home/alice/.local/share/docker/volumes/alice-data");
    volume.reportedSize = 2'048;
    volume.isInUse = true;
    volume.removalConsequences =
        sentence("The data in ", "/home/alice/.local/share/docker/volumes/alice-data", " is lost.");
    // The volume's name sits inside a command shown to the user, so the mark has to surround just
    // the name and leave the command words outside it.
    volume.supportedManagementAction =
        sentence("Review it with \u201Cdocker volume rm ", "alice-data", "\u201D");
    docker.resources = {volume};
    f.providers = {docker};

    f.temporary.observedAt = at;
    TemporaryStorageInspector::Root tmp;
    tmp.path = path("/tmp");
    tmp.isReadable = true;
    TemporaryStorageInspector::Entry entry;
    // A bare name, not a path; the folder it belongs to is given by the root's path.
    entry.name = text("runtime-alice");
    entry.allocatedBytes = 512;
    entry.disposition = TemporaryStorageInspector::TemporaryDisposition::inUse;
    tmp.entries = {entry};
    f.temporary.roots = {tmp};
    // With an empty first part the marked value opens the sentence, a case the other sentences
    // here do not cover.
    f.temporary.notes = {sentence("", "/var/tmp/alice", " was not readable")};
    return f;
}

} // namespace brevanto::test
