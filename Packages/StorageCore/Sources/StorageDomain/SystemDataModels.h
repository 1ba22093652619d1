#pragma once
// The vocabulary of the System Data explanation (how sure a figure is, where it came
// from, the cleanup verdict, the System Settings category hint and the 19 System Data
// categories) and the readings it is built from: independent volume readings and the
// per-volume physical ledger, the extent analysis of large files, APFS snapshots, swap
// and the capacity estimate.

#include "StorageDomain/Date.h"
#include "StorageDomain/Int64Range.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SpaceCategory.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

// MARK: - Vocabulary

/// How sure a figure is.
enum class EvidenceConfidence {
    measured,
    bounded,
    estimated,
    inferred,
    unknown,
};

template <>
struct EnumNames<EvidenceConfidence> {
    static constexpr std::array<std::pair<EvidenceConfidence, std::string_view>, 5> values{{
        {EvidenceConfidence::measured, "measured"},
        {EvidenceConfidence::bounded, "bounded"},
        {EvidenceConfidence::estimated, "estimated"},
        {EvidenceConfidence::inferred, "inferred"},
        {EvidenceConfidence::unknown, "unknown"},
    }};
};

std::string_view title(EvidenceConfidence confidence);

/// Where a figure came from; the title names the interface, tool or rule.
enum class MeasurementSource {
    volumeSpaceUsed,
    diskutil,
    scan,
    extentMap,
    processDescriptors,
    lsof,
    swapUsage,
    capacityEstimate,
    locationRule,
    appInventory,
    manualEntry,
    derived,
};

template <>
struct EnumNames<MeasurementSource> {
    static constexpr std::array<std::pair<MeasurementSource, std::string_view>, 12> values{{
        {MeasurementSource::volumeSpaceUsed, "volumeSpaceUsed"},
        {MeasurementSource::diskutil, "diskutil"},
        {MeasurementSource::scan, "scan"},
        {MeasurementSource::extentMap, "extentMap"},
        {MeasurementSource::processDescriptors, "processDescriptors"},
        {MeasurementSource::lsof, "lsof"},
        {MeasurementSource::swapUsage, "swapUsage"},
        {MeasurementSource::capacityEstimate, "capacityEstimate"},
        {MeasurementSource::locationRule, "locationRule"},
        {MeasurementSource::appInventory, "appInventory"},
        {MeasurementSource::manualEntry, "manualEntry"},
        {MeasurementSource::derived, "derived"},
    }};
};

/// The title the running platform shows: it names the interface that really produced
/// the figure here.
std::string_view title(MeasurementSource source);
/// The title that names the other desktop platform's interface.
std::string_view darwinTitle(MeasurementSource source);

/// One piece of evidence behind a figure of the System Data explanation.
struct StorageEvidence {
    MeasurementSource source = MeasurementSource::derived;
    EvidenceConfidence confidence = EvidenceConfidence::unknown;
    std::string summary{};
    std::optional<std::int64_t> bytes{};
    std::optional<Date> observedAt{};

    bool operator==(const StorageEvidence&) const = default;
};

void to_json(Json& j, const StorageEvidence& evidence);
void from_json(const Json& j, StorageEvidence& evidence);

/// The verdict on removing an item; it decides whether cleanup may be offered at all.
enum class CleanupDisposition {
    rebuildable,
    reviewRequired,
    appManaged,
    systemManaged,
    blockedByPermissions,
    protected_,
    unknown,
};

template <>
struct EnumNames<CleanupDisposition> {
    static constexpr std::array<std::pair<CleanupDisposition, std::string_view>, 7> values{{
        {CleanupDisposition::rebuildable, "rebuildable"},
        {CleanupDisposition::reviewRequired, "reviewRequired"},
        {CleanupDisposition::appManaged, "appManaged"},
        {CleanupDisposition::systemManaged, "systemManaged"},
        {CleanupDisposition::blockedByPermissions, "blockedByPermissions"},
        {CleanupDisposition::protected_, "protected"},
        {CleanupDisposition::unknown, "unknown"},
    }};
};

std::string_view title(CleanupDisposition disposition);
std::string_view darwinTitle(CleanupDisposition disposition);
/// True exactly for `rebuildable` and `reviewRequired`.
bool mayOfferCleanup(CleanupDisposition disposition);

/// The category of the operating system's own storage settings an item most likely
/// falls in.
enum class AppleCategoryHint {
    systemData,
    macOS,
    applications,
    documents,
    developer,
    iOSFiles,
    mailAndMessages,
    photosAndMedia,
    iCloudDrive,
    trash,
};

template <>
struct EnumNames<AppleCategoryHint> {
    static constexpr std::array<std::pair<AppleCategoryHint, std::string_view>, 10> values{{
        {AppleCategoryHint::systemData, "systemData"},
        {AppleCategoryHint::macOS, "macOS"},
        {AppleCategoryHint::applications, "applications"},
        {AppleCategoryHint::documents, "documents"},
        {AppleCategoryHint::developer, "developer"},
        {AppleCategoryHint::iOSFiles, "iOSFiles"},
        {AppleCategoryHint::mailAndMessages, "mailAndMessages"},
        {AppleCategoryHint::photosAndMedia, "photosAndMedia"},
        {AppleCategoryHint::iCloudDrive, "iCloudDrive"},
        {AppleCategoryHint::trash, "trash"},
    }};
};

std::string_view title(AppleCategoryHint hint);
/// The value an export gives a hint: its raw value, except where that names the other
/// platform: on Linux the system's own files are "system", as the storage bar calls them.
std::string_view exportedValue(AppleCategoryHint hint);

/// How sure the category hint beside it is.
enum class AppleCategoryConfidence {
    observed,
    likely,
    uncertain,
    unknown,
};

template <>
struct EnumNames<AppleCategoryConfidence> {
    static constexpr std::array<std::pair<AppleCategoryConfidence, std::string_view>, 4> values{{
        {AppleCategoryConfidence::observed, "observed"},
        {AppleCategoryConfidence::likely, "likely"},
        {AppleCategoryConfidence::uncertain, "uncertain"},
        {AppleCategoryConfidence::unknown, "unknown"},
    }};
};

std::string_view title(AppleCategoryConfidence confidence);

/// The 19 groups of the System Data explanation.
enum class SystemDataCategory {
    applicationData,
    caches,
    logs,
    developer,
    aiModels,
    virtualMachines,
    deviceBackups,
    mailAndMessages,
    appLeftovers,
    systemManaged,
    temporary,
    userContent,
    snapshots,
    virtualMemory,
    protectedVolumes,
    unlinkedOpenFiles,
    restricted,
    unidentified,
    discovered,
};

template <>
struct EnumNames<SystemDataCategory> {
    static constexpr std::array<std::pair<SystemDataCategory, std::string_view>, 19> values{{
        {SystemDataCategory::applicationData, "applicationData"},
        {SystemDataCategory::caches, "caches"},
        {SystemDataCategory::logs, "logs"},
        {SystemDataCategory::developer, "developer"},
        {SystemDataCategory::aiModels, "aiModels"},
        {SystemDataCategory::virtualMachines, "virtualMachines"},
        {SystemDataCategory::deviceBackups, "deviceBackups"},
        {SystemDataCategory::mailAndMessages, "mailAndMessages"},
        {SystemDataCategory::appLeftovers, "appLeftovers"},
        {SystemDataCategory::systemManaged, "systemManaged"},
        {SystemDataCategory::temporary, "temporary"},
        {SystemDataCategory::userContent, "userContent"},
        {SystemDataCategory::snapshots, "snapshots"},
        {SystemDataCategory::virtualMemory, "virtualMemory"},
        {SystemDataCategory::protectedVolumes, "protectedVolumes"},
        {SystemDataCategory::unlinkedOpenFiles, "unlinkedOpenFiles"},
        {SystemDataCategory::restricted, "restricted"},
        {SystemDataCategory::unidentified, "unidentified"},
        {SystemDataCategory::discovered, "discovered"},
    }};
};

std::string_view title(SystemDataCategory category);
std::string_view darwinTitle(SystemDataCategory category);
/// The name of the symbol image drawn beside the category.
std::string_view symbol(SystemDataCategory category);
/// True for the groups whose items are evidence of allocated space rather than
/// removable items; cleanup refuses them.
bool isAllocationEvidence(SystemDataCategory category);
/// The group a scanned location of this space category is placed under; total over
/// every space category. It never yields a group that other evidence fills (leftovers,
/// snapshots, swap, protected volumes, open files, restricted, unidentified, discovered).
SystemDataCategory systemDataCategory(SpaceCategory category);

// MARK: - Volume readings and the physical ledger

/// One independent reading of a mounted volume's own space attributes.
struct VolumeUsageMeasurement {
    RawPath mountPath{};
    std::optional<std::string> uuid{};
    std::uint64_t device = 0;
    std::optional<std::string> fileSystem{};
    std::optional<std::string> deviceNode{};
    std::int64_t sizeBytes = 0;
    std::int64_t freeBytes = 0;
    std::int64_t availableBytes = 0;
    std::int64_t usedBytes = 0;
    Date observedAt{};

    /// Shares of `sizeBytes`, unclamped; absent when the size is not positive.
    std::optional<double> usedFraction() const;
    std::optional<double> freeFraction() const;
    std::optional<double> availableFraction() const;

    bool operator==(const VolumeUsageMeasurement&) const = default;
};

void to_json(Json& j, const VolumeUsageMeasurement& measurement);
void from_json(const Json& j, VolumeUsageMeasurement& measurement);

/// The reconciliation of one APFS volume: what the layout reports in use, the
/// independent reading, what a scan measured, and the remainder no measurement explains.
struct PhysicalLedger {
    std::string deviceIdentifier{};
    std::string volumeUUID{};
    std::string volumeName{};
    bool isStartupData = false;
    std::int64_t reportedBytes = 0;
    std::optional<std::int64_t> independentReportedBytes{};
    std::optional<std::int64_t> volumeSizeBytes{};
    std::optional<std::int64_t> independentFreeBytes{};
    std::optional<std::int64_t> independentAvailableBytes{};
    std::optional<std::int64_t> measuredLowerBytes{};
    std::optional<std::int64_t> measuredUpperBytes{};
    std::optional<Int64Range> residualRange{};
    std::optional<std::int64_t> overcountBytes{};
    std::int64_t unreadableItems = 0;
    bool isScanComplete = false;
    std::optional<Date> scanFinishedAt{};
    Date observedAt{};
    std::vector<std::string> notes{};

    const std::string& id() const { return deviceIdentifier; }

    /// Shares of `volumeSizeBytes`, unclamped; absent without a positive size or
    /// without the numerator.
    std::optional<double> reportedFraction() const;
    std::optional<double> independentFreeFraction() const;
    std::optional<double> independentAvailableFraction() const;

    bool operator==(const PhysicalLedger&) const = default;
};

void to_json(Json& j, const PhysicalLedger& ledger);
void from_json(const Json& j, PhysicalLedger& ledger);

// MARK: - Extent analysis

/// How much of the space several large files take, added up one by one, they really
/// share on disk.
struct ExtentAnalysisSummary {
    /// The analysis of one file. `state` is "complete", "partial: " + reason or
    /// "unavailable: " + reason.
    struct File {
        RawPath path{};
        std::int64_t allocatedBytes = 0;
        std::int64_t mappedBytes = 0;
        std::int64_t uniquePhysicalBytes = 0;
        std::string state{};

        bool operator==(const File&) const = default;
    };

    std::vector<File> files{};
    std::int64_t separateBytes = 0;
    std::int64_t combinedBytes = 0;
    std::int64_t incompleteFiles = 0;
    double elapsedSeconds = 0;
    Date observedAt{};

    /// Bytes counted more than once when each file is added up on its own; unclamped.
    std::int64_t sharedBytes() const;

    bool operator==(const ExtentAnalysisSummary&) const = default;
};

void to_json(Json& j, const ExtentAnalysisSummary::File& file);
void from_json(const Json& j, ExtentAnalysisSummary::File& file);
void to_json(Json& j, const ExtentAnalysisSummary& summary);
void from_json(const Json& j, ExtentAnalysisSummary& summary);

// MARK: - Snapshots, swap and capacity

/// The kind of an APFS snapshot, decided from the beginning of its name.
enum class SnapshotKind {
    timeMachine,
    osUpdate,
    thirdPartyBackup,
    other,
};

template <>
struct EnumNames<SnapshotKind> {
    static constexpr std::array<std::pair<SnapshotKind, std::string_view>, 4> values{{
        {SnapshotKind::timeMachine, "timeMachine"},
        {SnapshotKind::osUpdate, "osUpdate"},
        {SnapshotKind::thirdPartyBackup, "thirdPartyBackup"},
        {SnapshotKind::other, "other"},
    }};
};

std::string_view title(SnapshotKind kind);
/// Name prefixes of backup applications of other makers, in the order they are tried.
inline constexpr std::array<std::string_view, 4> snapshotThirdPartyPrefixes{
    "com.bombich.ccc", "com.shirt-pocket.", "com.arqbackup.", "com.carbonite."};
/// The kind of a snapshot from its name (case-sensitive prefix tests, first match wins).
SnapshotKind snapshotKind(std::string_view name);

/// What is known of one APFS snapshot of one volume.
struct SnapshotMeasurement {
    std::string volumeIdentifier{};
    std::optional<std::string> volumeUUID{};
    std::optional<std::string> snapshotUUID{};
    std::string name{};
    std::optional<std::int64_t> transactionID{};
    std::optional<std::int64_t> privateBytes{};
    /// Overlaps `privateBytes`; the two are never added together.
    std::optional<std::int64_t> cumulativeBytes{};
    std::optional<bool> isPurgeable{};
    SnapshotKind kind = SnapshotKind::other;
    MeasurementSource source = MeasurementSource::diskutil;
    Date observedAt{};
    EvidenceConfidence confidence = EvidenceConfidence::unknown;
    std::string sizeNote{};

    /// The volume identifier, "/", then the snapshot UUID or, without one, the name.
    std::string id() const;

    bool operator==(const SnapshotMeasurement&) const = default;
};

void to_json(Json& j, const SnapshotMeasurement& snapshot);
void from_json(const Json& j, SnapshotMeasurement& snapshot);

/// One reading of the machine's swap space.
struct SwapUsage {
    std::int64_t totalBytes = 0;
    std::int64_t usedBytes = 0;
    std::int64_t availableBytes = 0;
    bool isEncrypted = false;
    Date observedAt{};

    bool operator==(const SwapUsage&) const = default;
};

void to_json(Json& j, const SwapUsage& swap);
void from_json(const Json& j, SwapUsage& swap);

/// One reading of the capacity figures of a volume; each figure is absent when its
/// reading failed.
struct CapacityEstimate {
    RawPath volumePath{};
    std::optional<std::int64_t> freeBytes{};
    std::optional<std::int64_t> availableBytes{};
    std::optional<std::int64_t> availableForImportantUsage{};
    std::optional<std::int64_t> availableForOpportunisticUsage{};
    Date observedAt{};

    /// The space the system could purge on demand: the capacity for important data
    /// beyond the free bytes, never below 0; absent without either figure.
    std::optional<std::int64_t> estimatedPurgeableBytes() const;

    bool operator==(const CapacityEstimate&) const = default;
};

void to_json(Json& j, const CapacityEstimate& capacity);
void from_json(const Json& j, CapacityEstimate& capacity);

} // namespace brevanto

template <>
struct std::hash<brevanto::StorageEvidence> {
    size_t operator()(const brevanto::StorageEvidence& e) const noexcept {
        return brevanto::hashValues(e.source, e.confidence, e.summary, e.bytes, e.observedAt);
    }
};
template <>
struct std::hash<brevanto::VolumeUsageMeasurement> {
    size_t operator()(const brevanto::VolumeUsageMeasurement& m) const noexcept {
        return brevanto::hashValues(m.mountPath, m.uuid, m.device, m.fileSystem, m.deviceNode, m.sizeBytes,
                                    m.freeBytes, m.availableBytes, m.usedBytes, m.observedAt);
    }
};
template <>
struct std::hash<brevanto::PhysicalLedger> {
    size_t operator()(const brevanto::PhysicalLedger& l) const noexcept {
        return brevanto::hashValues(
            l.deviceIdentifier, l.volumeUUID, l.volumeName, l.isStartupData, l.reportedBytes,
            l.independentReportedBytes, l.volumeSizeBytes, l.independentFreeBytes,
            l.independentAvailableBytes, l.measuredLowerBytes, l.measuredUpperBytes, l.residualRange,
            l.overcountBytes, l.unreadableItems, l.isScanComplete, l.scanFinishedAt, l.observedAt, l.notes);
    }
};
template <>
struct std::hash<brevanto::ExtentAnalysisSummary::File> {
    size_t operator()(const brevanto::ExtentAnalysisSummary::File& f) const noexcept {
        return brevanto::hashValues(f.path, f.allocatedBytes, f.mappedBytes, f.uniquePhysicalBytes, f.state);
    }
};
template <>
struct std::hash<brevanto::ExtentAnalysisSummary> {
    size_t operator()(const brevanto::ExtentAnalysisSummary& s) const noexcept {
        return brevanto::hashValues(s.files, s.separateBytes, s.combinedBytes, s.incompleteFiles,
                                    s.elapsedSeconds, s.observedAt);
    }
};
template <>
struct std::hash<brevanto::SnapshotMeasurement> {
    size_t operator()(const brevanto::SnapshotMeasurement& s) const noexcept {
        return brevanto::hashValues(s.volumeIdentifier, s.volumeUUID, s.snapshotUUID, s.name, s.transactionID,
                                    s.privateBytes, s.cumulativeBytes, s.isPurgeable, s.kind, s.source,
                                    s.observedAt, s.confidence, s.sizeNote);
    }
};
template <>
struct std::hash<brevanto::SwapUsage> {
    size_t operator()(const brevanto::SwapUsage& s) const noexcept {
        return brevanto::hashValues(s.totalBytes, s.usedBytes, s.availableBytes, s.isEncrypted, s.observedAt);
    }
};
template <>
struct std::hash<brevanto::CapacityEstimate> {
    size_t operator()(const brevanto::CapacityEstimate& c) const noexcept {
        return brevanto::hashValues(c.volumePath, c.freeBytes, c.availableBytes, c.availableForImportantUsage,
                                    c.availableForOpportunisticUsage, c.observedAt);
    }
};
