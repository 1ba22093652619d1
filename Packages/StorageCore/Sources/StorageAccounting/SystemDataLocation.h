#pragma once
// One well-known location of the space the system counts as System Data: where it is,
// what it is called and grouped under, who owns it, on what basis it may be cleaned,
// and what the user is told about it.

#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/ValueHash.h"

#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

struct SystemDataLocation {
    /// Why a location may or may not be cleaned.
    struct Basis {
        enum class Kind { cleanupRule, personal, appManaged, systemManaged, protected_, review };

        Kind kind = Kind::review;
        /// For `cleanupRule` only: the rule and its risk.
        std::string_view ruleID{};
        RiskLevel risk = RiskLevel::lowRiskTransient;

        static constexpr Basis rule(std::string_view id, RiskLevel risk) {
            return {Kind::cleanupRule, id, risk};
        }
        static constexpr Basis of(Kind kind) { return {kind, {}, RiskLevel::lowRiskTransient}; }

        constexpr bool operator==(const Basis& other) const {
            return kind == other.kind &&
                   (kind != Kind::cleanupRule || (ruleID == other.ruleID && risk == other.risk));
        }
    };

    /// Components separated by "/", without a leading "/". A first component "~", or a
    /// first pair "Users/*", stands for the user's home folder.
    std::string_view path;
    /// The path is relative to the data volume's root rather than to "/".
    bool dataRoot = false;
    std::string_view title;
    SystemDataCategory category = SystemDataCategory::unidentified;
    std::optional<std::string_view> ownerBundleIdentifier{};
    std::optional<std::string_view> ownerName{};
    Basis basis{};
    AppleCategoryHint appleCategory = AppleCategoryHint::systemData;
    /// Several applications or accounts share it.
    bool isShared = false;
    std::string_view explanation;
    /// What removing it costs; absent where it costs nothing particular.
    std::optional<std::string_view> consequences{};
    /// What the user should do instead.
    std::optional<std::string_view> action{};

    /// Where the data volume's root is mounted.
    static constexpr std::string_view dataVolumeRoot = "/System/Volumes/Data";

    /// The rule id when the basis is a cleanup rule.
    std::optional<std::string> cleanupRuleID() const;
    /// The absolute path of the location for this home folder.
    RawPath resolved(const RawPath& homeFolder) const;

    bool operator==(const SystemDataLocation&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::SystemDataLocation::Basis> {
    size_t operator()(const brevanto::SystemDataLocation::Basis& b) const noexcept {
        using Kind = brevanto::SystemDataLocation::Basis::Kind;
        if (b.kind == Kind::cleanupRule)
            return brevanto::hashValues(static_cast<int>(b.kind), b.ruleID, b.risk);
        return brevanto::hashValues(static_cast<int>(b.kind));
    }
};
template <>
struct std::hash<brevanto::SystemDataLocation> {
    size_t operator()(const brevanto::SystemDataLocation& l) const noexcept {
        return brevanto::hashValues(l.path, l.dataRoot, l.title, l.category, l.ownerBundleIdentifier,
                                    l.ownerName, l.basis, l.appleCategory, l.isShared, l.explanation,
                                    l.consequences, l.action);
    }
};
