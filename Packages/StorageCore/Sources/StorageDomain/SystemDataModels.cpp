/*
 * Turns the enumerations of the storage explanation into display text and decisions, and converts
 * the readings behind it to and from JSON. Constant tables at the top hold the wording. The title
 * functions look their value up there, so text changes in a table and not in a function. A second
 * kind of table maps scanned space categories to explanation groups by position, which a
 * compile-time check protects. The readings store raw figures, and shares, shared bytes and
 * purgeable space are computed from those on request. Nothing here keeps mutable state, so the
 * functions can be called in any order.
 */
#include "StorageDomain/SystemDataModels.h"

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageDomain/SystemDataTitles.h"

namespace brevanto {

namespace {

// Shared by the fraction methods below. Both parameters are optional so that absent figures and
// plain integers go through the same path; a plain integer converts to a filled optional. The
// result is not clamped: 250 of 1000 gives 0.25, 1200 of 1000 gives 1.2, and a negative numerator
// gives a negative share.
std::optional<double> fraction(std::optional<std::int64_t> numerator, std::optional<std::int64_t> size) {
    // The size test must come after the presence test, because it dereferences the optional. It
    // also keeps a zero size from reaching the division.
    if (!numerator || !size || *size <= 0)
        return std::nullopt;
    // Both sides become double before dividing; integer division would turn every share below 1
    // into 0.
    return static_cast<double>(*numerator) / static_cast<double>(*size);
}

// Display wording only, separate from the raw names in EnumNames: `bounded` reads "Range" on
// screen while its raw name stays "bounded".
constexpr std::array<TitleRow<EvidenceConfidence>, 5> evidenceConfidenceTitles{{
    {EvidenceConfidence::measured, "Measured"},
    {EvidenceConfidence::bounded, "Range"},
    {EvidenceConfidence::estimated, "Estimate"},
    {EvidenceConfidence::inferred, "Inferred"},
    {EvidenceConfidence::unknown, "Unknown"},
}};

// The macOS titles name that system's interfaces; here the figures come from the Linux
// interface named beside each.
constexpr std::array<TitleRow<MeasurementSource>, 12> measurementSourceTitles{{
    {MeasurementSource::volumeSpaceUsed, "Volume attributes (ATTR_VOL_SPACEUSED)",
     "File-system statistics (statvfs)"},
    {MeasurementSource::diskutil, "diskutil", "Block devices (sysfs, lsblk)"},
    {MeasurementSource::scan, "Brevanto scan"},
    {MeasurementSource::extentMap, "Physical extent map (F_LOG2PHYS_EXT)", "Physical extent map (FIEMAP)"},
    {MeasurementSource::processDescriptors, "Process descriptors (proc_pidfdinfo)",
     "Process descriptors (/proc/<pid>/fd)"},
    {MeasurementSource::lsof, "lsof"},
    {MeasurementSource::swapUsage, "sysctl vm.swapusage", "Kernel swap figures (/proc)"},
    {MeasurementSource::capacityEstimate, "macOS capacity estimate", "File-system capacity estimate"},
    {MeasurementSource::locationRule, "Location rule"},
    {MeasurementSource::appInventory, "Application inventory"},
    {MeasurementSource::manualEntry, "Entered by you"},
    {MeasurementSource::derived, "Derived by subtraction"},
}};

// Only the system-managed row needs a second, Linux wording. `blockedByPermissions` is shown as
// "Not readable", which tells the user the effect and not the cause.
constexpr std::array<TitleRow<CleanupDisposition>, 7> cleanupDispositionTitles{{
    {CleanupDisposition::rebuildable, "Usually rebuildable"},
    {CleanupDisposition::reviewRequired, "Review required"},
    {CleanupDisposition::appManaged, "Managed by its app"},
    {CleanupDisposition::systemManaged, "Managed by macOS", "Managed by the system"},
    {CleanupDisposition::blockedByPermissions, "Not readable"},
    {CleanupDisposition::protected_, "Protected"},
    {CleanupDisposition::unknown, "Unknown"},
}};

// These are titles for people. The value written to an export comes from exportedValue, so a new
// wording here does not alter exported data.
constexpr std::array<TitleRow<AppleCategoryHint>, 10> appleCategoryHintTitles{{
    {AppleCategoryHint::systemData, "System Data"},
    // What the storage bar calls the system's own files on Linux.
    {AppleCategoryHint::macOS, "macOS", "System"},
    {AppleCategoryHint::applications, "Applications"},
    {AppleCategoryHint::documents, "Documents"},
    {AppleCategoryHint::developer, "Developer"},
    {AppleCategoryHint::iOSFiles, "iOS Files"},
    {AppleCategoryHint::mailAndMessages, "Mail and Messages"},
    {AppleCategoryHint::photosAndMedia, "Photos, Music and TV"},
    {AppleCategoryHint::iCloudDrive, "iCloud Drive"},
    {AppleCategoryHint::trash, "Trash"},
}};

constexpr std::array<TitleRow<AppleCategoryConfidence>, 4> appleCategoryConfidenceTitles{{
    {AppleCategoryConfidence::observed, "Observed"},
    {AppleCategoryConfidence::likely, "Likely"},
    {AppleCategoryConfidence::uncertain, "Uncertain"},
    {AppleCategoryConfidence::unknown, "Unknown"},
}};

// Keeps everything fixed about one group in a single record, so its title, symbol and evidence
// flag are edited together. `linuxTitle` comes last with an empty default, which lets rows leave
// it out.
struct SystemDataCategoryRow {
    SystemDataCategory category;
    std::string_view title;
    std::string_view symbol;
    bool isAllocationEvidence;
    /// Where the title names a facility Linux lacks; empty where it stands on both.
    std::string_view linuxTitle = {};
};

// Rows are found by their category and not by position, so their order is free except for the last
// one: rowOf falls back to it. A row added at the end would therefore become the new fallback. The
// boolean column is what isAllocationEvidence returns, so it needs a deliberate choice for each
// new group.
constexpr std::array<SystemDataCategoryRow, 19> systemDataCategoryRows{{
    {SystemDataCategory::applicationData, "Application data", "app.badge", false},
    {SystemDataCategory::caches, "Caches", "tray.full", false},
    {SystemDataCategory::logs, "Logs", "doc.text", false},
    {SystemDataCategory::developer, "Developer storage", "hammer", false},
    {SystemDataCategory::aiModels, "AI models", "cpu", false},
    {SystemDataCategory::virtualMachines, "Virtual machines and containers", "shippingbox", false},
    {SystemDataCategory::deviceBackups, "iPhone and iPad backups", "iphone", false},
    {SystemDataCategory::mailAndMessages, "Mail and Messages", "envelope", false},
    {SystemDataCategory::appLeftovers, "Data of uninstalled apps", "trash.slash", false},
    {SystemDataCategory::systemManaged, "System-managed storage", "gearshape.2", false},
    {SystemDataCategory::temporary, "Temporary files", "clock.arrow.circlepath", false},
    {SystemDataCategory::userContent, "Your files and apps", "person.crop.square", false},
    {SystemDataCategory::snapshots, "APFS snapshots", "camera.on.rectangle", true, "Snapshots"},
    {SystemDataCategory::virtualMemory, "Virtual memory", "memorychip", true},
    {SystemDataCategory::protectedVolumes, "Protected system volumes", "lock.shield", true},
    {SystemDataCategory::unlinkedOpenFiles, "Deleted files still in use", "doc.badge.clock", true},
    {SystemDataCategory::restricted, "Restricted locations", "hand.raised", true},
    {SystemDataCategory::unidentified, "Unidentified storage", "questionmark.circle", true},
    {SystemDataCategory::discovered, "Discovered beyond the catalog", "sparkle.magnifyingglass", false},
}};

// Linear search over a small constant table. The table has static storage, so the returned
// reference, and the string views read through it, stay valid for the whole run.
const SystemDataCategoryRow& rowOf(SystemDataCategory category) {
    for (const auto& row : systemDataCategoryRows)
        if (row.category == category)
            return row;
    // Reached only for a value that has no row, such as an integer cast to the enumeration. It
    // then gets the `discovered` row, so callers always receive a real row and need no null check.
    return systemDataCategoryRows.back();
}

// One row per space category, in that enumeration's declaration order.
constexpr std::array<std::pair<SpaceCategory, SystemDataCategory>, 26> spaceCategoryMapping{{
    {SpaceCategory::macOS, SystemDataCategory::systemManaged},
    {SpaceCategory::downloadedSystemAssets, SystemDataCategory::systemManaged},
    {SpaceCategory::osManaged, SystemDataCategory::systemManaged},
    {SpaceCategory::systemIndexes, SystemDataCategory::systemManaged},
    {SpaceCategory::documentVersions, SystemDataCategory::systemManaged},
    {SpaceCategory::systemServiceData, SystemDataCategory::systemManaged},
    {SpaceCategory::updateStaging, SystemDataCategory::systemManaged},
    {SpaceCategory::temporary, SystemDataCategory::temporary},
    {SpaceCategory::userCaches, SystemDataCategory::caches},
    {SpaceCategory::logs, SystemDataCategory::logs},
    {SpaceCategory::applications, SystemDataCategory::userContent},
    {SpaceCategory::appData, SystemDataCategory::applicationData},
    {SpaceCategory::appContainers, SystemDataCategory::applicationData},
    {SpaceCategory::developer, SystemDataCategory::developer},
    {SpaceCategory::virtualMachines, SystemDataCategory::virtualMachines},
    {SpaceCategory::aiModels, SystemDataCategory::aiModels},
    {SpaceCategory::deviceBackups, SystemDataCategory::deviceBackups},
    {SpaceCategory::mailMessages, SystemDataCategory::mailAndMessages},
    {SpaceCategory::documents, SystemDataCategory::userContent},
    {SpaceCategory::media, SystemDataCategory::userContent},
    {SpaceCategory::cloudStorage, SystemDataCategory::userContent},
    {SpaceCategory::trash, SystemDataCategory::userContent},
    {SpaceCategory::userLibraryOther, SystemDataCategory::applicationData},
    {SpaceCategory::homeOther, SystemDataCategory::userContent},
    {SpaceCategory::libraryOther, SystemDataCategory::applicationData},
    {SpaceCategory::other, SystemDataCategory::userContent},
}};

// Compares each row's position with the numeric value of its space category. With the first two
// rows swapped, position 0 would hold `downloadedSystemAssets`, whose value is 1, and the result
// would be false.
constexpr bool mappingFollowsDeclarationOrder() {
    for (std::size_t i = 0; i < spaceCategoryMapping.size(); ++i)
        if (static_cast<std::size_t>(spaceCategoryMapping[i].first) != i)
            return false;
    // Matching positions alone would miss categories added at the end of the enumeration.
    // Comparing with the number of listed names catches one that was given a name but no mapping
    // row.
    return spaceCategoryMapping.size() == EnumNames<SpaceCategory>::values.size();
}
// Lets systemDataCategory use the enumeration value directly as an index. Without this check, a
// reordered enumeration would silently place locations under the wrong group.
static_assert(mappingFollowsDeclarationOrder(), "one mapping row per space category, in declaration order");

// No row carries a Linux wording, unlike the tables above where a title names a macOS facility.
constexpr std::array<TitleRow<SnapshotKind>, 4> snapshotKindTitles{{
    {SnapshotKind::timeMachine, "Time Machine"},
    {SnapshotKind::osUpdate, "macOS update (protected)"},
    {SnapshotKind::thirdPartyBackup, "Backup app"},
    {SnapshotKind::other, "Other snapshot"},
}};

} // namespace

// MARK: - Vocabulary

std::string_view title(EvidenceConfidence confidence) {
    return platformTitle(evidenceConfidenceTitles, confidence);
}
// Takes the wording for the platform the program is built for, whereas the darwinTitle overload
// below reads the same table for the macOS wording.
std::string_view title(MeasurementSource source) {
    return platformTitle(measurementSourceTitles, source);
}
std::string_view darwinTitle(MeasurementSource source) {
    // Not a recursion: the two arguments select the helper that takes a table, while this overload
    // takes only the source.
    return darwinTitle(measurementSourceTitles, source);
}
std::string_view title(CleanupDisposition disposition) {
    return platformTitle(cleanupDispositionTitles, disposition);
}
std::string_view darwinTitle(CleanupDisposition disposition) {
    return darwinTitle(cleanupDispositionTitles, disposition);
}
// Written as a list of what is allowed, so a disposition added later is refused until someone
// names it here. `unknown` and `blockedByPermissions` are refused as well, so missing knowledge
// never leads to an offer.
bool mayOfferCleanup(CleanupDisposition disposition) {
    return disposition == CleanupDisposition::rebuildable ||
           disposition == CleanupDisposition::reviewRequired;
}
std::string_view title(AppleCategoryHint hint) {
    return platformTitle(appleCategoryHintTitles, hint);
}
// Differs from the raw value in a single case: on Linux the `macOS` hint is exported as "system".
// That word is not among the raw names in EnumNames, so an exported value cannot in general be
// matched against those names again.
std::string_view exportedValue(AppleCategoryHint hint) {
#ifdef __linux__
    if (hint == AppleCategoryHint::macOS)
        return "system";
#endif
    // Every other hint, and on other platforms `macOS` too, keeps its raw name.
    return rawValue(hint);
}
std::string_view title(AppleCategoryConfidence confidence) {
    return platformTitle(appleCategoryConfidenceTitles, confidence);
}
// The choice is made when compiling. For `snapshots` a Linux build returns "Snapshots" and other
// builds return "APFS snapshots"; the remaining groups have one title for both.
std::string_view title(SystemDataCategory category) {
#ifdef __linux__
    // An empty Linux title means the common title applies, so the emptiness test has to come
    // before returning it.
    if (!rowOf(category).linuxTitle.empty())
        return rowOf(category).linuxTitle;
#endif
    return rowOf(category).title;
}
// Skips the Linux wording even in a Linux build, so `snapshots` gives "APFS snapshots" everywhere.
std::string_view darwinTitle(SystemDataCategory category) {
    return rowOf(category).title;
}
std::string_view symbol(SystemDataCategory category) {
    return rowOf(category).symbol;
}
// Reads the flag from the row: true for `virtualMemory` or `restricted`, for instance, and false
// for `discovered`. As `discovered` is also the fallback row, a value without a row counts as not
// being evidence.
bool isAllocationEvidence(SystemDataCategory category) {
    return rowOf(category).isAllocationEvidence;
}

// Replaces whatever the target held with a fresh object before adding keys. The key strings here
// and in the reader below form the stored format and must change together.
void to_json(Json& j, const StorageEvidence& e) {
    j = Json::object();
    json::put(j, "source", e.source);
    json::put(j, "confidence", e.confidence);
    json::put(j, "summary", e.summary);
    json::put(j, "bytes", e.bytes);
    json::put(j, "observedAt", e.observedAt);
}

// The helper follows the member's type, here and in the other readers: std::optional members are
// read with json::optional, the rest with json::require. A member that changes between the two
// kinds needs its read call changed too.
void from_json(const Json& j, StorageEvidence& e) {
    json::require(j, "source", e.source);
    json::require(j, "confidence", e.confidence);
    json::require(j, "summary", e.summary);
    json::optional(j, "bytes", e.bytes);
    json::optional(j, "observedAt", e.observedAt);
}

// Uses the category's numeric value as the position in the mapping table, which the static
// assertion above makes valid. Several categories share a group: `documents`, `media` and `trash`
// all become `userContent`.
SystemDataCategory systemDataCategory(SpaceCategory category) {
    auto index = static_cast<std::size_t>(category);
    // Guards against values outside the enumeration. A negative one turns into a very large
    // unsigned index, so this one comparison covers both ends.
    if (index < spaceCategoryMapping.size())
        return spaceCategoryMapping[index].second;
    // The same group the `other` category maps to, so an unexpected value is treated like an
    // unclassified location.
    return SystemDataCategory::userContent;
}

// MARK: - Volume readings and the physical ledger

std::optional<double> VolumeUsageMeasurement::usedFraction() const {
    // Both members are plain integers, so only a size of zero or less makes this absent. With 600
    // used of 1000 the result is 0.6.
    return fraction(usedBytes, sizeBytes);
}
std::optional<double> VolumeUsageMeasurement::freeFraction() const {
    // Divides its own stored figure and is not computed as 1 minus the used share, so the two need
    // not add up to 1.
    return fraction(freeBytes, sizeBytes);
}
std::optional<double> VolumeUsageMeasurement::availableFraction() const {
    return fraction(availableBytes, sizeBytes);
}

// Writes the raw byte counts and leaves out the fractions, which can be recomputed from them after
// reading.
void to_json(Json& j, const VolumeUsageMeasurement& m) {
    j = Json::object();
    json::put(j, "mountPath", m.mountPath);
    json::put(j, "uuid", m.uuid);
    json::put(j, "device", m.device);
    json::put(j, "fileSystem", m.fileSystem);
    json::put(j, "deviceNode", m.deviceNode);
    json::put(j, "sizeBytes", m.sizeBytes);
    json::put(j, "freeBytes", m.freeBytes);
    json::put(j, "availableBytes", m.availableBytes);
    json::put(j, "usedBytes", m.usedBytes);
    json::put(j, "observedAt", m.observedAt);
}

// The identifying details `uuid`, `fileSystem` and `deviceNode` may be absent, while the four byte
// counts and the time of observation are required for a usable reading.
void from_json(const Json& j, VolumeUsageMeasurement& m) {
    json::require(j, "mountPath", m.mountPath);
    json::optional(j, "uuid", m.uuid);
    json::require(j, "device", m.device);
    json::optional(j, "fileSystem", m.fileSystem);
    json::optional(j, "deviceNode", m.deviceNode);
    json::require(j, "sizeBytes", m.sizeBytes);
    json::require(j, "freeBytes", m.freeBytes);
    json::require(j, "availableBytes", m.availableBytes);
    json::require(j, "usedBytes", m.usedBytes);
    json::require(j, "observedAt", m.observedAt);
}

std::optional<double> PhysicalLedger::reportedFraction() const {
    // `reportedBytes` always has a value, so this is absent only when the volume size is missing
    // or not positive.
    return fraction(reportedBytes, volumeSizeBytes);
}
std::optional<double> PhysicalLedger::independentFreeFraction() const {
    // Here the numerator can be missing as well. A failed independent reading yields no share at
    // all, which stays distinct from a real share of 0.
    return fraction(independentFreeBytes, volumeSizeBytes);
}
std::optional<double> PhysicalLedger::independentAvailableFraction() const {
    return fraction(independentAvailableBytes, volumeSizeBytes);
}

// Neither the shares nor id() get a key of their own: the shares follow from the byte counts, and
// id() is just `deviceIdentifier`.
void to_json(Json& j, const PhysicalLedger& l) {
    j = Json::object();
    json::put(j, "deviceIdentifier", l.deviceIdentifier);
    json::put(j, "volumeUUID", l.volumeUUID);
    json::put(j, "volumeName", l.volumeName);
    json::put(j, "isStartupData", l.isStartupData);
    json::put(j, "reportedBytes", l.reportedBytes);
    json::put(j, "independentReportedBytes", l.independentReportedBytes);
    json::put(j, "volumeSizeBytes", l.volumeSizeBytes);
    json::put(j, "independentFreeBytes", l.independentFreeBytes);
    json::put(j, "independentAvailableBytes", l.independentAvailableBytes);
    json::put(j, "measuredLowerBytes", l.measuredLowerBytes);
    json::put(j, "measuredUpperBytes", l.measuredUpperBytes);
    json::put(j, "residualRange", l.residualRange);
    json::put(j, "overcountBytes", l.overcountBytes);
    json::put(j, "unreadableItems", l.unreadableItems);
    json::put(j, "isScanComplete", l.isScanComplete);
    json::put(j, "scanFinishedAt", l.scanFinishedAt);
    json::put(j, "observedAt", l.observedAt);
    json::put(j, "notes", l.notes);
}

// A ledger without scan or independent figures can still be read, since those members are
// optional. The reported bytes, the unreadable count and the completeness flag are required.
void from_json(const Json& j, PhysicalLedger& l) {
    json::require(j, "deviceIdentifier", l.deviceIdentifier);
    json::require(j, "volumeUUID", l.volumeUUID);
    json::require(j, "volumeName", l.volumeName);
    json::require(j, "isStartupData", l.isStartupData);
    json::require(j, "reportedBytes", l.reportedBytes);
    json::optional(j, "independentReportedBytes", l.independentReportedBytes);
    json::optional(j, "volumeSizeBytes", l.volumeSizeBytes);
    json::optional(j, "independentFreeBytes", l.independentFreeBytes);
    json::optional(j, "independentAvailableBytes", l.independentAvailableBytes);
    // The bounds, the residual range and the overcount are each taken as stored. None is
    // recomputed from the others, so whoever builds a ledger has to keep them consistent.
    json::optional(j, "measuredLowerBytes", l.measuredLowerBytes);
    json::optional(j, "measuredUpperBytes", l.measuredUpperBytes);
    json::optional(j, "residualRange", l.residualRange);
    json::optional(j, "overcountBytes", l.overcountBytes);
    json::require(j, "unreadableItems", l.unreadableItems);
    json::require(j, "isScanComplete", l.isScanComplete);
    json::optional(j, "scanFinishedAt", l.scanFinishedAt);
    json::require(j, "observedAt", l.observedAt);
    json::require(j, "notes", l.notes);
}

// MARK: - Extent analysis

std::int64_t ExtentAnalysisSummary::sharedBytes() const {
    // Files that take 900 bytes added up one by one but 700 together share 200. The result turns
    // negative if the combined figure is the larger one, and the saturating subtraction stops at
    // the integer limits where a plain one would overflow.
    return saturatingSubtract(separateBytes, combinedBytes);
}

// The file's state is written as plain text, including any reason that follows "partial: " or
// "unavailable: ".
void to_json(Json& j, const ExtentAnalysisSummary::File& f) {
    j = Json::object();
    json::put(j, "path", f.path);
    json::put(j, "allocatedBytes", f.allocatedBytes);
    json::put(j, "mappedBytes", f.mappedBytes);
    json::put(j, "uniquePhysicalBytes", f.uniquePhysicalBytes);
    json::put(j, "state", f.state);
}

void from_json(const Json& j, ExtentAnalysisSummary::File& f) {
    json::require(j, "path", f.path);
    json::require(j, "allocatedBytes", f.allocatedBytes);
    json::require(j, "mappedBytes", f.mappedBytes);
    json::require(j, "uniquePhysicalBytes", f.uniquePhysicalBytes);
    json::require(j, "state", f.state);
}

// Stores the two totals but not the shared bytes, which sharedBytes() derives from them. The
// totals are kept in their own right and are not summed again from `files`.
void to_json(Json& j, const ExtentAnalysisSummary& s) {
    j = Json::object();
    json::put(j, "files", s.files);
    json::put(j, "separateBytes", s.separateBytes);
    json::put(j, "combinedBytes", s.combinedBytes);
    json::put(j, "incompleteFiles", s.incompleteFiles);
    json::put(j, "elapsedSeconds", s.elapsedSeconds);
    json::put(j, "observedAt", s.observedAt);
}

// Every key is required, because the summary has no optional members; an analysis without files
// still needs its `files` key.
void from_json(const Json& j, ExtentAnalysisSummary& s) {
    json::require(j, "files", s.files);
    json::require(j, "separateBytes", s.separateBytes);
    json::require(j, "combinedBytes", s.combinedBytes);
    json::require(j, "incompleteFiles", s.incompleteFiles);
    json::require(j, "elapsedSeconds", s.elapsedSeconds);
    json::require(j, "observedAt", s.observedAt);
}

// MARK: - Snapshots, swap and capacity

std::string_view title(SnapshotKind kind) {
    return platformTitle(snapshotKindTitles, kind);
}

// Goes by the beginning of the name alone. "com.apple.TimeMachine.x" gives `timeMachine`, while
// the same text without the dot after "TimeMachine", in another letter case, or empty falls
// through to `other`.
SnapshotKind snapshotKind(std::string_view name) {
    if (name.starts_with("com.apple.TimeMachine."))
        return SnapshotKind::timeMachine;
    // The hyphen is part of the prefix, so a name that continues differently after "update" is not
    // taken for a system update.
    if (name.starts_with("com.apple.os.update-"))
        return SnapshotKind::osUpdate;
    // The first entry in the list has no closing dot and so also matches names that continue
    // directly with a digit or letter; the other three require the dot.
    for (auto prefix : snapshotThirdPartyPrefixes)
        if (name.starts_with(prefix))
            return SnapshotKind::thirdPartyBackup;
    return SnapshotKind::other;
}

std::string SnapshotMeasurement::id() const {
    // Tests whether a UUID is present, not whether it has text. Volume "v1" with UUID "A" gives
    // "v1/A"; without one, a snapshot named "s" gives "v1/s". The volume comes first so that equal
    // snapshot names on two volumes stay apart.
    return volumeIdentifier + "/" + (snapshotUUID ? *snapshotUUID : name);
}

// The private and cumulative sizes get separate keys because they overlap, and a sum of them would
// have no meaning.
void to_json(Json& j, const SnapshotMeasurement& s) {
    j = Json::object();
    json::put(j, "volumeIdentifier", s.volumeIdentifier);
    json::put(j, "volumeUUID", s.volumeUUID);
    json::put(j, "snapshotUUID", s.snapshotUUID);
    json::put(j, "name", s.name);
    json::put(j, "transactionID", s.transactionID);
    json::put(j, "privateBytes", s.privateBytes);
    json::put(j, "cumulativeBytes", s.cumulativeBytes);
    json::put(j, "isPurgeable", s.isPurgeable);
    json::put(j, "kind", s.kind);
    json::put(j, "source", s.source);
    json::put(j, "observedAt", s.observedAt);
    json::put(j, "confidence", s.confidence);
    json::put(j, "sizeNote", s.sizeNote);
}

void from_json(const Json& j, SnapshotMeasurement& s) {
    json::require(j, "volumeIdentifier", s.volumeIdentifier);
    json::optional(j, "volumeUUID", s.volumeUUID);
    json::optional(j, "snapshotUUID", s.snapshotUUID);
    json::require(j, "name", s.name);
    json::optional(j, "transactionID", s.transactionID);
    json::optional(j, "privateBytes", s.privateBytes);
    json::optional(j, "cumulativeBytes", s.cumulativeBytes);
    json::optional(j, "isPurgeable", s.isPurgeable);
    // The kind is restored from its own key and not worked out again from the name, so a later
    // change to the prefix rules leaves stored snapshots with their old kind.
    json::require(j, "kind", s.kind);
    json::require(j, "source", s.source);
    json::require(j, "observedAt", s.observedAt);
    json::require(j, "confidence", s.confidence);
    json::require(j, "sizeNote", s.sizeNote);
}

// All three sizes are written, although they are related, so a reader sees the figures as they
// were observed.
void to_json(Json& j, const SwapUsage& s) {
    j = Json::object();
    json::put(j, "totalBytes", s.totalBytes);
    json::put(j, "usedBytes", s.usedBytes);
    json::put(j, "availableBytes", s.availableBytes);
    json::put(j, "isEncrypted", s.isEncrypted);
    json::put(j, "observedAt", s.observedAt);
}

// Requires every key. The available bytes are read as given and are not derived from total minus
// used.
void from_json(const Json& j, SwapUsage& s) {
    json::require(j, "totalBytes", s.totalBytes);
    json::require(j, "usedBytes", s.usedBytes);
    json::require(j, "availableBytes", s.availableBytes);
    json::require(j, "isEncrypted", s.isEncrypted);
    json::require(j, "observedAt", s.observedAt);
}

// With 120 bytes available for important use and 100 free, the estimate is 20. With 90 and 100 it
// is 0, since a negative amount of purgeable space makes no sense.
std::optional<std::int64_t> CapacityEstimate::estimatedPurgeableBytes() const {
    // A missing figure gives no estimate instead of 0, so callers can tell "not known" from
    // "nothing to purge".
    if (!availableForImportantUsage || !freeBytes)
        return std::nullopt;
    // Saturates so that extreme inputs of opposite sign cannot overflow before the sign is tested.
    std::int64_t difference = saturatingSubtract(*availableForImportantUsage, *freeBytes);
    return difference > 0 ? difference : 0;
}

// The purgeable estimate is left out because it follows from two of the stored figures.
void to_json(Json& j, const CapacityEstimate& c) {
    j = Json::object();
    json::put(j, "volumePath", c.volumePath);
    json::put(j, "freeBytes", c.freeBytes);
    json::put(j, "availableBytes", c.availableBytes);
    json::put(j, "availableForImportantUsage", c.availableForImportantUsage);
    json::put(j, "availableForOpportunisticUsage", c.availableForOpportunisticUsage);
    json::put(j, "observedAt", c.observedAt);
}

// Only the volume path and the observation time are required, so a reading in which every capacity
// figure failed can still be stored and loaded.
void from_json(const Json& j, CapacityEstimate& c) {
    json::require(j, "volumePath", c.volumePath);
    json::optional(j, "freeBytes", c.freeBytes);
    json::optional(j, "availableBytes", c.availableBytes);
    json::optional(j, "availableForImportantUsage", c.availableForImportantUsage);
    json::optional(j, "availableForOpportunisticUsage", c.availableForOpportunisticUsage);
    json::require(j, "observedAt", c.observedAt);
}

} // namespace brevanto
