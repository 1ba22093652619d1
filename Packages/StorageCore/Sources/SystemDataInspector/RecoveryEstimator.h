#pragma once
// How many bytes moving a path to the Trash would give back, stated honestly: no figure
// without a measurement, nothing counted that hard links or clones keep, and nothing
// presented as recoverable that no verified cleanup rule covers. Pure functions over
// values.

#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/RecoveryModels.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::RecoveryEstimator {

/// What sort of location a candidate is.
struct Kind {
    enum class Case {
        item,            // an ordinary file or folder
        profileChild,    // a folder inside a per-profile location (a browser profile)
        projectArtifact, // a generated artifact inside a project folder
    };

    Case kase = Case::item;
    /// The profile folder that holds a `profileChild`; empty for the other cases.
    RawPath profilePath{};

    static Kind item() { return {}; }
    static Kind profileChild(RawPath profile) { return {Case::profileChild, std::move(profile)}; }
    static Kind projectArtifact() { return {Case::projectArtifact, {}}; }

    bool operator==(const Kind& other) const {
        return kase == other.kase && (kase != Case::profileChild || profilePath == other.profilePath);
    }
};

/// A path considered for recovery, with what is known of it. Byte counts are never
/// negative; a figure that was not measured is absent, not 0.
struct Candidate {
    RawPath path{};
    /// The verified cleanup rule that covers the path.
    std::optional<CleanupRule> rule{};
    std::optional<std::int64_t> allocatedBytes{};
    std::optional<std::int64_t> logicalBytes{};
    /// Everything below the path was measured (nothing unreadable or left unscanned).
    bool isComplete = false;
    std::optional<FileIdentity> identity{};
    std::uint32_t linkCount = 1;
    /// Bytes other files share with this path (clone blocks).
    std::optional<std::int64_t> sharedBytes{};
    /// Bytes only this path holds.
    std::optional<std::int64_t> privateBytes{};
    /// A component of the path is protected by the rule; such a path is never offered.
    bool isProtectedDescendant = false;
    /// An application must quit before the path can be moved.
    bool requiresQuit = false;
    Kind kind{};
    std::optional<Date> modificationTime{};

    bool operator==(const Candidate&) const = default;
};

/// The reasons an estimate gives for the limits of its figures.
namespace Reason {
inline constexpr std::string_view unmeasured =
    "No scan measurement for this candidate; nothing is estimated.";
inline constexpr std::string_view protectedDescendant =
    "A protected descendant is inside this folder; it is never removed, so the folder is not offered.";
inline constexpr std::string_view noRule =
    "No verified cleanup rule covers this path, so it is not an automatic recommendation.";
inline constexpr std::string_view partial =
    "The measurement is a lower bound (unreadable or partially scanned); the estimate is partial.";
inline constexpr std::string_view trash =
    "Moved to the Trash, the space is released only when the Trash is emptied.";
inline constexpr std::string_view allShared =
    "All measured blocks are shared; removing this path alone releases none.";
/// "Hard-linked (N links): …".
std::string hardLink(std::uint32_t links);
/// "<bytes, decimal units> is shared with other files (clones) and is not counted."
std::string shared(std::int64_t bytes);
} // namespace Reason

/// The recoverable bytes of one candidate, as bounds with a confidence and reasons.
RecoveryEstimate estimate(const Candidate& candidate);

/// The candidates left once paths inside other candidates and further hard links of
/// one file are dropped: fewest components first, then by path bytes.
std::vector<Candidate> collapse(const std::vector<Candidate>& candidates);

/// One estimate for moving all the candidates: their collapsed set, each file once. The
/// sums stop at the largest figure rather than overflow.
RecoveryEstimate combined(const std::vector<Candidate>& candidates);

} // namespace brevanto::RecoveryEstimator

template <>
struct std::hash<brevanto::RecoveryEstimator::Kind> {
    size_t operator()(const brevanto::RecoveryEstimator::Kind& k) const noexcept {
        using Case = brevanto::RecoveryEstimator::Kind::Case;
        return k.kase == Case::profileChild ? brevanto::hashValues(k.kase, k.profilePath)
                                            : brevanto::hashValues(k.kase);
    }
};
template <>
struct std::hash<brevanto::RecoveryEstimator::Candidate> {
    size_t operator()(const brevanto::RecoveryEstimator::Candidate& c) const noexcept {
        return brevanto::hashValues(c.path, c.rule, c.allocatedBytes, c.logicalBytes, c.isComplete,
                                    c.identity, c.linkCount, c.sharedBytes, c.privateBytes,
                                    c.isProtectedDescendant, c.requiresQuit, c.kind, c.modificationTime);
    }
};
