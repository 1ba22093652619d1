/*
 * Holds the arithmetic, titles and JSON forms for recovery estimates, opportunities and
 * measurements. A measurement starts in `afterCleanup`, which rates its figures, and may pass
 * through `rechecked`, which returns a copy with later readings. The change functions then
 * subtract the free space before the cleanup from one of the later readings. Missing figures stay
 * missing instead of counting as 0. The JSON functions come in pairs that must share their key
 * names.
 */
#include "StorageDomain/RecoveryModels.h"

#include "StorageDomain/SystemDataTitles.h"

#include <limits>

namespace brevanto {

namespace {

// Signed change shared by both change functions of RecoveryMeasurement: 100 before and 120 after
// give 20, the other way round -20. An absent reading gives no result, since treating it as 0
// would report the whole free space as a change.
std::optional<std::int64_t> difference(std::optional<std::int64_t> after,
                                       std::optional<std::int64_t> before) {
    if (!after || !before)
        return std::nullopt;
    std::int64_t out = 0;
    // Signed overflow is undefined in C++, so the subtraction is checked and the result clamped.
    // It can overflow only when exactly one operand is negative, so the sign of `before` tells the
    // direction: the int64 maximum minus -1 becomes the maximum, the minimum minus 1 the minimum.
    if (__builtin_sub_overflow(*after, *before, &out))
        return *before < 0 ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min();
    return out;
}

// The row count is part of the type, so a new group needs both a row and a larger count.
// `protected_` ends in an underscore because `protected` is a C++ keyword.
constexpr std::array<TitleRow<RecoveryOpportunityGroup>, 7> groupTitles{{
    {RecoveryOpportunityGroup::safeToReview, "Verified, ready to review"},
    {RecoveryOpportunityGroup::requiresApplicationQuit, "Requires the app to quit"},
    {RecoveryOpportunityGroup::requiresPersonalReview, "Requires your review"},
    {RecoveryOpportunityGroup::managedByApplication, "Managed by its application"},
    {RecoveryOpportunityGroup::requiresPermissions, "Requires additional permissions"},
    {RecoveryOpportunityGroup::protected_, "Protected"},
    {RecoveryOpportunityGroup::unidentified, "Unidentified allocation"},
}};

} // namespace

// MARK: - Recovery estimates and opportunities

std::optional<Int64Range> RecoveryEstimate::range() const {
    // A maximum below the minimum gives no range instead of a reversed one: 8 and 5 give nothing,
    // while the equal bounds 5 and 5 give Int64Range{5, 5}.
    if (!minimumRecoverableBytes || !maximumRecoverableBytes ||
        *maximumRecoverableBytes < *minimumRecoverableBytes)
        return std::nullopt;
    return Int64Range{*minimumRecoverableBytes, *maximumRecoverableBytes};
}

void to_json(Json& j, const RecoveryEstimate& e) {
    j = Json::object();
    json::put(j, "logicalBytes", e.logicalBytes);
    json::put(j, "allocatedBytes", e.allocatedBytes);
    json::put(j, "minimumRecoverableBytes", e.minimumRecoverableBytes);
    json::put(j, "maximumRecoverableBytes", e.maximumRecoverableBytes);
    json::put(j, "knownSharedBytes", e.knownSharedBytes);
    json::put(j, "knownPrivateBytes", e.knownPrivateBytes);
    json::put(j, "isPartial", e.isPartial);
    json::put(j, "confidence", e.confidence);
    json::put(j, "reasons", e.reasons);
}

void from_json(const Json& j, RecoveryEstimate& e) {
    // The byte figures are read one by one, so one bound can arrive without the other; `range()`
    // is where the pair is checked.
    json::optional(j, "logicalBytes", e.logicalBytes);
    json::optional(j, "allocatedBytes", e.allocatedBytes);
    json::optional(j, "minimumRecoverableBytes", e.minimumRecoverableBytes);
    json::optional(j, "maximumRecoverableBytes", e.maximumRecoverableBytes);
    json::optional(j, "knownSharedBytes", e.knownSharedBytes);
    json::optional(j, "knownPrivateBytes", e.knownPrivateBytes);
    // These three qualify the figures above and are required even when no figure is present.
    json::require(j, "isPartial", e.isPartial);
    json::require(j, "confidence", e.confidence);
    json::require(j, "reasons", e.reasons);
}

// The keys are repeated as literals in the reader below, so a rename or a new field has to be made
// in both functions.
void to_json(Json& j, const RecoveryOpportunity& o) {
    j = Json::object();
    json::put(j, "id", o.id);
    json::put(j, "title", o.title);
    json::put(j, "ownerDisplayName", o.ownerDisplayName);
    json::put(j, "ownerBundleIdentifier", o.ownerBundleIdentifier);
    json::put(j, "category", o.category);
    json::put(j, "paths", o.paths);
    json::put(j, "estimatedRecovery", o.estimatedRecovery);
    json::put(j, "disposition", o.disposition);
    json::put(j, "confidence", o.confidence);
    json::put(j, "explanation", o.explanation);
    json::put(j, "removalConsequences", o.removalConsequences);
    json::put(j, "requiresApplicationQuit", o.requiresApplicationQuit);
    json::put(j, "requiresManualReview", o.requiresManualReview);
    json::put(j, "providerID", o.providerID);
    json::put(j, "cleanupRuleID", o.cleanupRuleID);
    json::put(j, "cleanupRuleVersion", o.cleanupRuleVersion);
    json::put(j, "ruleRisk", o.ruleRisk);
    json::put(j, "appleCategoryHint", o.appleCategoryHint);
    json::put(j, "appleCategoryConfidence", o.appleCategoryConfidence);
    json::put(j, "contentType", o.contentType);
    json::put(j, "isDefaultSelected", o.isDefaultSelected);
    json::put(j, "requiresInactiveApps", o.requiresInactiveApps);
    json::put(j, "mustNotBeRunning", o.mustNotBeRunning);
}

void from_json(const Json& j, RecoveryOpportunity& o) {
    json::require(j, "id", o.id);
    json::require(j, "title", o.title);
    json::optional(j, "ownerDisplayName", o.ownerDisplayName);
    json::optional(j, "ownerBundleIdentifier", o.ownerBundleIdentifier);
    json::require(j, "category", o.category);
    json::require(j, "paths", o.paths);
    json::require(j, "estimatedRecovery", o.estimatedRecovery);
    json::require(j, "disposition", o.disposition);
    json::require(j, "confidence", o.confidence);
    json::require(j, "explanation", o.explanation);
    json::optional(j, "removalConsequences", o.removalConsequences);
    json::require(j, "requiresApplicationQuit", o.requiresApplicationQuit);
    json::require(j, "requiresManualReview", o.requiresManualReview);
    json::optional(j, "providerID", o.providerID);
    // The rule's ID, version and risk are read separately, so the presence of one does not imply
    // the others.
    json::optional(j, "cleanupRuleID", o.cleanupRuleID);
    json::optional(j, "cleanupRuleVersion", o.cleanupRuleVersion);
    json::optional(j, "ruleRisk", o.ruleRisk);
    json::optional(j, "appleCategoryHint", o.appleCategoryHint);
    json::optional(j, "appleCategoryConfidence", o.appleCategoryConfidence);
    json::optional(j, "contentType", o.contentType);
    json::require(j, "isDefaultSelected", o.isDefaultSelected);
    json::require(j, "requiresInactiveApps", o.requiresInactiveApps);
    json::optional(j, "mustNotBeRunning", o.mustNotBeRunning);
}

std::string_view title(RecoveryOpportunityGroup group) {
    return platformTitle(groupTitles, group);
}

// MARK: - Recovery measurement

EvidenceConfidence RecoveryMeasurement::confidenceOfFigures(std::optional<std::int64_t> freeBefore,
                                                            std::optional<std::int64_t> freeAfter,
                                                            std::optional<std::int64_t> availableBefore,
                                                            std::optional<std::int64_t> availableAfter) {
    // The free pair is tested first because it is what `observedPhysicalFreeChange` subtracts; the
    // available figures cannot change this result.
    if (freeBefore && freeAfter)
        return EvidenceConfidence::measured;
    // One figure of the four is enough here, and a full available pair without a full free pair is
    // still only estimated.
    if (freeBefore || freeAfter || availableBefore || availableAfter)
        return EvidenceConfidence::estimated;
    return EvidenceConfidence::unknown;
}

RecoveryMeasurement RecoveryMeasurement::afterCleanup(Uuid id, Uuid cleanupReceiptID, RawPath mountPath,
                                                      Date observedBeforeAt, Date observedAfterAt,
                                                      std::optional<std::int64_t> freeBefore,
                                                      std::optional<std::int64_t> freeAfter,
                                                      std::optional<std::int64_t> availableBefore,
                                                      std::optional<std::int64_t> availableAfter,
                                                      std::int64_t bytesMovedToTrash) {
    // Designated initialisers must follow the declaration order of the fields. The recheck fields
    // stay empty until `rechecked` fills them. `possibleConcurrentChanges` is set without a test,
    // as other processes can change free space between the two readings.
    return RecoveryMeasurement{
        .id = id,
        .cleanupReceiptID = cleanupReceiptID,
        .volumeID = std::nullopt,
        .mountPath = std::move(mountPath),
        .observedBeforeAt = observedBeforeAt,
        .observedAfterAt = observedAfterAt,
        .freeBefore = freeBefore,
        .freeAfter = freeAfter,
        .availableBefore = availableBefore,
        .availableAfter = availableAfter,
        .bytesMovedToTrash = bytesMovedToTrash,
        .recheckedAt = std::nullopt,
        .freeAfterRecheck = std::nullopt,
        .availableAfterRecheck = std::nullopt,
        .confidence = confidenceOfFigures(freeBefore, freeAfter, availableBefore, availableAfter),
        .possibleConcurrentChanges = true,
    };
}

RecoveryMeasurement RecoveryMeasurement::rechecked(Date at, std::optional<std::int64_t> freeAfterRecheck,
                                                   std::optional<std::int64_t> availableAfterRecheck) const {
    // Works on a copy, so the original measurement is unchanged. `confidence` is carried over, not
    // computed again, and `freeAfter` keeps the first reading. A second recheck replaces the
    // earlier one, even with absent figures.
    RecoveryMeasurement copy = *this;
    copy.recheckedAt = at;
    copy.freeAfterRecheck = freeAfterRecheck;
    copy.availableAfterRecheck = availableAfterRecheck;
    return copy;
}

// Positive when free space grew. `bytesMovedToTrash` plays no part in it, since files moved to the
// trash still occupy their volume.
std::optional<std::int64_t> RecoveryMeasurement::observedPhysicalFreeChange() const {
    return difference(freeAfter, freeBefore);
}

// Counted from `freeBefore`, not from `freeAfter`: with 100 before, 120 after and 150 at the
// recheck it gives 50, not 30. Without a recheck there is no result.
std::optional<std::int64_t> RecoveryMeasurement::observedChangeSinceRecheck() const {
    return difference(freeAfterRecheck, freeBefore);
}

// The two changes are derived on demand and not written, so they cannot disagree with the stored
// readings.
void to_json(Json& j, const RecoveryMeasurement& m) {
    j = Json::object();
    json::put(j, "id", m.id);
    json::put(j, "cleanupReceiptID", m.cleanupReceiptID);
    json::put(j, "volumeID", m.volumeID);
    json::put(j, "mountPath", m.mountPath);
    json::put(j, "observedBeforeAt", m.observedBeforeAt);
    json::put(j, "observedAfterAt", m.observedAfterAt);
    json::put(j, "freeBefore", m.freeBefore);
    json::put(j, "freeAfter", m.freeAfter);
    json::put(j, "availableBefore", m.availableBefore);
    json::put(j, "availableAfter", m.availableAfter);
    json::put(j, "bytesMovedToTrash", m.bytesMovedToTrash);
    json::put(j, "recheckedAt", m.recheckedAt);
    json::put(j, "freeAfterRecheck", m.freeAfterRecheck);
    json::put(j, "availableAfterRecheck", m.availableAfterRecheck);
    json::put(j, "confidence", m.confidence);
    json::put(j, "possibleConcurrentChanges", m.possibleConcurrentChanges);
}

void from_json(const Json& j, RecoveryMeasurement& m) {
    json::require(j, "id", m.id);
    json::require(j, "cleanupReceiptID", m.cleanupReceiptID);
    json::optional(j, "volumeID", m.volumeID);
    json::require(j, "mountPath", m.mountPath);
    json::require(j, "observedBeforeAt", m.observedBeforeAt);
    json::require(j, "observedAfterAt", m.observedAfterAt);
    json::optional(j, "freeBefore", m.freeBefore);
    json::optional(j, "freeAfter", m.freeAfter);
    json::optional(j, "availableBefore", m.availableBefore);
    json::optional(j, "availableAfter", m.availableAfter);
    json::require(j, "bytesMovedToTrash", m.bytesMovedToTrash);
    json::optional(j, "recheckedAt", m.recheckedAt);
    json::optional(j, "freeAfterRecheck", m.freeAfterRecheck);
    json::optional(j, "availableAfterRecheck", m.availableAfterRecheck);
    // Taken as stored and not recomputed with `confidenceOfFigures`, so a measurement keeps the
    // rating it was saved with.
    json::require(j, "confidence", m.confidence);
    json::require(j, "possibleConcurrentChanges", m.possibleConcurrentChanges);
}

} // namespace brevanto
