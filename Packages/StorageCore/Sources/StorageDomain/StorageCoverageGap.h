#pragma once
// Places a scan could not measure completely, explained for the System Data page: why
// each stayed unmeasured, how sure that is, what the user can do about it and what
// little is known of it; and how the gaps of two scans compare.

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/SpaceCategory.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

/// Why a location stayed unmeasured.
enum class CoverageReason {
    privacyRestricted,
    unixPermissions,
    systemProtected,
    otherUser,
    accessRefused,
    lockedVolume,
    ioError,
    timedOut,
    changedDuringScan,
    vanished,
    dataless,
    mountExcluded,
    userExcluded,
};

template <>
struct EnumNames<CoverageReason> {
    static constexpr std::array<std::pair<CoverageReason, std::string_view>, 13> values{{
        {CoverageReason::privacyRestricted, "privacyRestricted"},
        {CoverageReason::unixPermissions, "unixPermissions"},
        {CoverageReason::systemProtected, "systemProtected"},
        {CoverageReason::otherUser, "otherUser"},
        {CoverageReason::accessRefused, "accessRefused"},
        {CoverageReason::lockedVolume, "lockedVolume"},
        {CoverageReason::ioError, "ioError"},
        {CoverageReason::timedOut, "timedOut"},
        {CoverageReason::changedDuringScan, "changedDuringScan"},
        {CoverageReason::vanished, "vanished"},
        {CoverageReason::dataless, "dataless"},
        {CoverageReason::mountExcluded, "mountExcluded"},
        {CoverageReason::userExcluded, "userExcluded"},
    }};
};

std::string_view title(CoverageReason reason);
std::string_view darwinTitle(CoverageReason reason);
/// False for the places a scan leaves out by rule (a cloud placeholder, another
/// volume, the user's exclusion) rather than failing to read them.
bool isGap(CoverageReason reason);

/// What the user can do so that the next scan measures the location.
enum class CoverageAction {
    grantFullDiskAccess,
    scanAgain,
    unlockVolume,
    reviewExclusions,
    noneAvailable,
    noneNeeded,
};

template <>
struct EnumNames<CoverageAction> {
    static constexpr std::array<std::pair<CoverageAction, std::string_view>, 6> values{{
        {CoverageAction::grantFullDiskAccess, "grantFullDiskAccess"},
        {CoverageAction::scanAgain, "scanAgain"},
        {CoverageAction::unlockVolume, "unlockVolume"},
        {CoverageAction::reviewExclusions, "reviewExclusions"},
        {CoverageAction::noneAvailable, "noneAvailable"},
        {CoverageAction::noneNeeded, "noneNeeded"},
    }};
};

std::string_view title(CoverageAction action);
std::string_view darwinTitle(CoverageAction action);

/// One location that stayed unmeasured.
struct StorageCoverageGap {
    RawPath path{};
    CoverageIssueKind kind = CoverageIssueKind::ioError;
    std::optional<std::string> volumeUUID{};
    std::optional<std::int32_t> errorCode{};
    CoverageReason reason = CoverageReason::ioError;
    EvidenceConfidence confidence = EvidenceConfidence::unknown;
    /// The location's directory itself, not its contents.
    std::optional<std::int64_t> measuredDirectoryBytes{};
    std::optional<std::int64_t> estimatedSubtreeBytes{};
    CoverageAction suggestedAction = CoverageAction::scanAgain;
    bool isProtected = false;
    std::optional<std::uint32_t> ownerUID{};
    std::optional<SpaceCategory> category{};
    /// Lines for the user: the error text, owner and mode, a protection mark, ...
    std::vector<std::string> evidence{};
    std::optional<std::int64_t> nodeID{};

    /// The display text of the path, "#", and the raw value of the kind; never stored.
    std::string id() const;

    bool operator==(const StorageCoverageGap&) const = default;
};

void to_json(Json& j, const StorageCoverageGap& gap);
void from_json(const Json& j, StorageCoverageGap& gap);

/// The coverage gaps of an older and a newer scan compared by path.
struct CoverageComparison {
    std::int64_t olderScanID = 0;
    std::int64_t newerScanID = 0;
    std::optional<Date> olderFinishedAt{};
    std::optional<Date> newerFinishedAt{};
    std::int64_t olderGapCount = 0;
    std::int64_t newerGapCount = 0;
    /// Gap paths of the older scan that the newer one no longer reports.
    std::int64_t resolvedCount = 0;
    /// Gap paths of the newer scan that the older one did not report.
    std::int64_t newCount = 0;
    std::int64_t persistingCount = 0;
    std::vector<RawPath> resolvedSamples{};
    std::vector<RawPath> newSamples{};
    std::vector<std::string> notes{};

    bool operator==(const CoverageComparison&) const = default;
};

void to_json(Json& j, const CoverageComparison& comparison);
void from_json(const Json& j, CoverageComparison& comparison);

} // namespace brevanto

template <>
struct std::hash<brevanto::StorageCoverageGap> {
    size_t operator()(const brevanto::StorageCoverageGap& g) const noexcept {
        return brevanto::hashValues(g.path, g.kind, g.volumeUUID, g.errorCode, g.reason, g.confidence,
                                    g.measuredDirectoryBytes, g.estimatedSubtreeBytes, g.suggestedAction,
                                    g.isProtected, g.ownerUID, g.category, g.evidence, g.nodeID);
    }
};
template <>
struct std::hash<brevanto::CoverageComparison> {
    size_t operator()(const brevanto::CoverageComparison& c) const noexcept {
        return brevanto::hashValues(c.olderScanID, c.newerScanID, c.olderFinishedAt, c.newerFinishedAt,
                                    c.olderGapCount, c.newerGapCount, c.resolvedCount, c.newCount,
                                    c.persistingCount, c.resolvedSamples, c.newSamples, c.notes);
    }
};
