#pragma once
// What one System Data pass found that the user may win back or must leave alone, as one
// JSON document: the opportunities with their savings, the large locations found, what
// other tools report they manage, the temporary folders, the protected items, the
// folders the scan could not read, and what stays unidentified. Built as a record first
// (redacted where asked), then written.

#include "StorageDomain/Date.h"
#include "StorageDomain/Int64Range.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SystemDataReport.h"
#include "SystemDataInspector/SystemDataExport.h"
#include "SystemDataInspector/TemporaryStorageInspector.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace brevanto::RecoveryExport {

/// The most protected items and the most restrictions the document lists.
inline constexpr std::size_t listLimit = 200;

struct Unidentified {
    std::optional<Int64Range> residualRange{};
    std::int64_t restrictedFolderCount = 0;
    std::int64_t snapshotCount = 0;
    std::optional<std::int64_t> unlinkedOpenBytes{};
    std::optional<std::int64_t> scannedPurgeableBytes{};
    bool operator==(const Unidentified&) const = default;
};

struct Opportunity {
    std::string id{};
    std::string title{};
    SystemDataCategory category = SystemDataCategory::unidentified;
    std::vector<std::string> paths{};
    CleanupDisposition disposition = CleanupDisposition::unknown;
    std::optional<std::string> cleanupRuleID{};
    std::optional<std::int64_t> cleanupRuleVersion{};
    EvidenceConfidence confidence = EvidenceConfidence::unknown;
    std::optional<std::int64_t> minimumRecoverableBytes{};
    std::optional<std::int64_t> maximumRecoverableBytes{};
    bool isPartial = false;
    bool requiresApplicationQuit = false;
    bool isDefaultSelected = false;
    std::string explanation{};
    std::optional<std::string> removalConsequences{};
    bool operator==(const Opportunity&) const = default;
};

struct DiscoveryItem {
    std::int64_t nodeID = 0;
    std::string path{};
    std::int64_t allocatedBytes = 0;
    bool isPartial = false;
    std::optional<std::string> owner{};
    std::optional<std::string> cleanupRuleID{};
    StorageContentType storageType = StorageContentType::unknown;
    AttributionConfidence ownershipConfidence = AttributionConfidence::unknown;
    bool operator==(const DiscoveryItem&) const = default;
};

struct DiscoveryFile {
    std::string path{};
    std::int64_t allocatedBytes = 0;
    bool isInCatalog = false;
    bool operator==(const DiscoveryFile&) const = default;
};

struct Discovery {
    std::int64_t directoryCount = 0;
    std::int64_t fileCount = 0;
    std::vector<DiscoveryItem> directories{};
    std::vector<DiscoveryFile> largestFiles{};
    bool operator==(const Discovery&) const = default;
};

struct ProviderResource {
    std::string id{};
    std::string title{};
    std::string resourceType{};
    std::optional<std::string> path{};
    std::optional<std::int64_t> reportedSize{};
    std::optional<std::int64_t> estimatedRecoverableSize{};
    std::optional<bool> isInUse{};
    std::optional<bool> isShared{};
    bool canExecute = false;
    std::string removalConsequences{};
    std::optional<std::string> supportedManagementAction{};
    bool operator==(const ProviderResource&) const = default;
};

struct Provider {
    std::string providerID{};
    std::string title{};
    std::string availability{};
    Date observedAt{};
    std::vector<std::string> notes{};
    std::vector<ProviderResource> resources{};
    bool operator==(const Provider&) const = default;
};

struct TemporaryEntry {
    std::string name{};
    std::optional<std::int64_t> allocatedBytes{};
    TemporaryStorageInspector::TemporaryDisposition disposition =
        TemporaryStorageInspector::TemporaryDisposition::candidate;
    bool operator==(const TemporaryEntry&) const = default;
};

struct TemporaryRoot {
    std::string path{};
    bool isReadable = false;
    std::vector<TemporaryEntry> entries{};
    bool operator==(const TemporaryRoot&) const = default;
};

struct Temporary {
    Date observedAt{};
    std::vector<TemporaryRoot> roots{};
    std::vector<std::string> notes{};
    bool operator==(const Temporary&) const = default;
};

struct ProtectedItem {
    std::string id{};
    std::string title{};
    SystemDataCategory category = SystemDataCategory::unidentified;
    std::optional<std::string> path{};
    /// The disposition's title, not its name.
    std::string disposition{};
    std::optional<bool> isInUse{};
    std::string explanation{};
    bool operator==(const ProtectedItem&) const = default;
};

struct Restriction {
    std::string path{};
    CoverageReason reason = CoverageReason::accessRefused;
    CoverageAction action = CoverageAction::noneAvailable;
    bool isProtected = false;
    bool operator==(const Restriction&) const = default;
};

struct Output {
    std::int64_t schemaVersion = 0;
    std::string reportID{};
    Date createdAt{};
    std::optional<std::int64_t> scanID{};
    std::optional<Date> scanFinishedAt{};
    std::vector<std::string> volumeIDs{};
    Date measuredAt{};
    std::optional<std::int64_t> identifiedSystemDataBytes{};
    /// Absent when the report has no ledger of the startup data volume.
    std::optional<Unidentified> unidentifiedAllocation{};
    std::vector<Opportunity> opportunities{};
    Discovery discovery{};
    std::vector<Provider> providers{};
    std::optional<Temporary> temporary{};
    std::vector<ProtectedItem> protectedItems{};
    std::vector<Restriction> permissionRestrictions{};
    std::vector<std::string> problems{};
    bool operator==(const Output&) const = default;
};

/// Whether a coverage gap counts as a folder the scan could not read (not one it was
/// told to skip or that holds no data here).
bool isRestriction(const StorageCoverageGap& gap);

/// The record of a report, the provider reports and the temporary folders, with every
/// text passed through `redactor`. Never fails.
Output build(const SystemDataReport& report, const std::vector<ProviderStorageReport>& providers,
             const std::optional<TemporaryStorageInspector::Report>& temporary,
             const SystemDataExport::Redactor& redactor);
/// The same with one redactor made for `home` and the running account, on when `redact`.
Output build(const SystemDataReport& report, const std::vector<ProviderStorageReport>& providers,
             const std::optional<TemporaryStorageInspector::Report>& temporary, const RawPath& home,
             bool redact);

/// The document's bytes, written as the report export is.
std::expected<std::string, SystemDataExport::ExportError> json(const Output& output);

} // namespace brevanto::RecoveryExport
