#pragma once
// The space a removal would give back and the reclaimable items offered to the user
// (estimates, opportunities and the headings they are listed under), and the
// before-and-after reading of a volume around one cleanup.

#include "StorageDomain/Date.h"
#include "StorageDomain/Int64Range.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/StorageAttribution.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/Uuid.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

// MARK: - Recovery estimates and opportunities

/// The space that removing a set of paths would give back. An absent figure was not
/// established; it is not 0.
struct RecoveryEstimate {
    std::optional<std::int64_t> logicalBytes{};
    std::optional<std::int64_t> allocatedBytes{};
    std::optional<std::int64_t> minimumRecoverableBytes{};
    std::optional<std::int64_t> maximumRecoverableBytes{};
    /// Shared with other files (clones, other hard links); a removal does not give it back.
    std::optional<std::int64_t> knownSharedBytes{};
    std::optional<std::int64_t> knownPrivateBytes{};
    /// Measured only in part, so the figures are lower bounds.
    bool isPartial = false;
    EvidenceConfidence confidence = EvidenceConfidence::unknown;
    std::vector<std::string> reasons{};

    /// From the minimum to the maximum; absent unless both are present and the maximum
    /// is not below the minimum. Nothing is reordered or clamped.
    std::optional<Int64Range> range() const;

    bool operator==(const RecoveryEstimate&) const = default;
};

void to_json(Json& j, const RecoveryEstimate& estimate);
void from_json(const Json& j, RecoveryEstimate& estimate);

/// One reclaimable item offered to the user: what it is, who owns it, which paths a
/// cleanup would remove, how much that would give back and what must hold first.
struct RecoveryOpportunity {
    /// Composed by the recommendation engine.
    std::string id{};
    std::string title{};
    std::optional<std::string> ownerDisplayName{};
    std::optional<std::string> ownerBundleIdentifier{};
    SystemDataCategory category = SystemDataCategory::unidentified;
    /// The locations that carrying the opportunity out would remove.
    std::vector<RawPath> paths{};
    RecoveryEstimate estimatedRecovery{};
    CleanupDisposition disposition = CleanupDisposition::unknown;
    EvidenceConfidence confidence = EvidenceConfidence::unknown;
    std::string explanation{};
    std::optional<std::string> removalConsequences{};
    bool requiresApplicationQuit = false;
    bool requiresManualReview = false;
    /// The managed-storage provider that reported the item, when it comes from one.
    std::optional<std::string> providerID{};
    std::optional<std::string> cleanupRuleID{};
    std::optional<std::int64_t> cleanupRuleVersion{};
    std::optional<RiskLevel> ruleRisk{};
    std::optional<AppleCategoryHint> appleCategoryHint{};
    std::optional<AppleCategoryConfidence> appleCategoryConfidence{};
    std::optional<StorageContentType> contentType{};
    /// Starts ticked when the user reviews opportunities.
    bool isDefaultSelected = false;
    /// Bundle identifiers of applications that must not run while the paths are removed.
    std::vector<std::string> requiresInactiveApps{};
    std::optional<std::string> mustNotBeRunning{};

    bool operator==(const RecoveryOpportunity&) const = default;
};

void to_json(Json& j, const RecoveryOpportunity& opportunity);
void from_json(const Json& j, RecoveryOpportunity& opportunity);

/// The heading under which the System Data page lists an opportunity, in the order the
/// page shows the headings.
enum class RecoveryOpportunityGroup {
    safeToReview,
    requiresApplicationQuit,
    requiresPersonalReview,
    managedByApplication,
    requiresPermissions,
    protected_,
    unidentified,
};

template <>
struct EnumNames<RecoveryOpportunityGroup> {
    static constexpr std::array<std::pair<RecoveryOpportunityGroup, std::string_view>, 7> values{{
        {RecoveryOpportunityGroup::safeToReview, "safeToReview"},
        {RecoveryOpportunityGroup::requiresApplicationQuit, "requiresApplicationQuit"},
        {RecoveryOpportunityGroup::requiresPersonalReview, "requiresPersonalReview"},
        {RecoveryOpportunityGroup::managedByApplication, "managedByApplication"},
        {RecoveryOpportunityGroup::requiresPermissions, "requiresPermissions"},
        {RecoveryOpportunityGroup::protected_, "protected"},
        {RecoveryOpportunityGroup::unidentified, "unidentified"},
    }};
};

std::string_view title(RecoveryOpportunityGroup group);

// MARK: - Recovery measurement

/// Free and available space of the cleaned volume before and after one cleanup, and
/// optionally at a later recheck. Each optional figure is absent when its reading failed.
struct RecoveryMeasurement {
    Uuid id{};
    Uuid cleanupReceiptID{};
    std::optional<std::string> volumeID{};
    RawPath mountPath{};
    Date observedBeforeAt{};
    Date observedAfterAt{};
    std::optional<std::int64_t> freeBefore{};
    std::optional<std::int64_t> freeAfter{};
    std::optional<std::int64_t> availableBefore{};
    std::optional<std::int64_t> availableAfter{};
    std::int64_t bytesMovedToTrash = 0;
    std::optional<Date> recheckedAt{};
    std::optional<std::int64_t> freeAfterRecheck{};
    std::optional<std::int64_t> availableAfterRecheck{};
    EvidenceConfidence confidence = EvidenceConfidence::unknown;
    /// Other activity may have changed the free space between the readings.
    bool possibleConcurrentChanges = false;

    /// How far before-and-after figures can be trusted: `measured` only when both free
    /// figures were read, `estimated` when only some figures were, `unknown` when none
    /// was. A reading that failed must not be presented as measured.
    static EvidenceConfidence confidenceOfFigures(std::optional<std::int64_t> freeBefore,
                                                  std::optional<std::int64_t> freeAfter,
                                                  std::optional<std::int64_t> availableBefore,
                                                  std::optional<std::int64_t> availableAfter);

    /// The measurement recorded after a finished cleanup: no volume identifier, no
    /// recheck, the confidence its figures support, and concurrent changes possible.
    static RecoveryMeasurement
    afterCleanup(Uuid id, Uuid cleanupReceiptID, RawPath mountPath, Date observedBeforeAt,
                 Date observedAfterAt, std::optional<std::int64_t> freeBefore,
                 std::optional<std::int64_t> freeAfter, std::optional<std::int64_t> availableBefore,
                 std::optional<std::int64_t> availableAfter, std::int64_t bytesMovedToTrash);

    /// This measurement with a recheck recorded; every other field stays.
    RecoveryMeasurement rechecked(Date at, std::optional<std::int64_t> freeAfterRecheck,
                                  std::optional<std::int64_t> availableAfterRecheck) const;

    /// `freeAfter` − `freeBefore`; positive when the volume gained free space.
    std::optional<std::int64_t> observedPhysicalFreeChange() const;
    /// `freeAfterRecheck` − `freeBefore`: measured from before the cleanup.
    std::optional<std::int64_t> observedChangeSinceRecheck() const;

    bool operator==(const RecoveryMeasurement&) const = default;
};

void to_json(Json& j, const RecoveryMeasurement& measurement);
void from_json(const Json& j, RecoveryMeasurement& measurement);

} // namespace brevanto

template <>
struct std::hash<brevanto::RecoveryEstimate> {
    size_t operator()(const brevanto::RecoveryEstimate& e) const noexcept {
        return brevanto::hashValues(e.logicalBytes, e.allocatedBytes, e.minimumRecoverableBytes,
                                    e.maximumRecoverableBytes, e.knownSharedBytes, e.knownPrivateBytes,
                                    e.isPartial, e.confidence, e.reasons);
    }
};
template <>
struct std::hash<brevanto::RecoveryOpportunity> {
    size_t operator()(const brevanto::RecoveryOpportunity& o) const noexcept {
        return brevanto::hashValues(o.id, o.title, o.ownerDisplayName, o.ownerBundleIdentifier, o.category,
                                    o.paths, o.estimatedRecovery, o.disposition, o.confidence, o.explanation,
                                    o.removalConsequences, o.requiresApplicationQuit, o.requiresManualReview,
                                    o.providerID, o.cleanupRuleID, o.cleanupRuleVersion, o.ruleRisk,
                                    o.appleCategoryHint, o.appleCategoryConfidence, o.contentType,
                                    o.isDefaultSelected, o.requiresInactiveApps, o.mustNotBeRunning);
    }
};
template <>
struct std::hash<brevanto::RecoveryMeasurement> {
    size_t operator()(const brevanto::RecoveryMeasurement& m) const noexcept {
        return brevanto::hashValues(m.id, m.cleanupReceiptID, m.volumeID, m.mountPath, m.observedBeforeAt,
                                    m.observedAfterAt, m.freeBefore, m.freeAfter, m.availableBefore,
                                    m.availableAfter, m.bytesMovedToTrash, m.recheckedAt, m.freeAfterRecheck,
                                    m.availableAfterRecheck, m.confidence, m.possibleConcurrentChanges);
    }
};
