#pragma once
// The facts that decide whether a System Data location may be offered for cleanup.

#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/ValueHash.h"

#include <optional>
#include <string>

namespace brevanto {

struct DispositionFacts {
    bool hasPath = false;
    /// The item stands for space no location explains.
    bool isResidual = false;
    bool isProtected = false;
    bool isSystemManaged = false;
    bool hasResolvedOwner = false;
    bool isInaccessible = false;
    bool isAppManaged = false;
    /// Absent when unknown.
    std::optional<bool> isInUse{};
    bool containsPersonalData = false;
    bool isSharedByApps = false;
    std::optional<std::string> cleanupRuleID{};
    std::optional<RiskLevel> cleanupRuleRisk{};
    /// The cleanup policy refuses the location.
    bool policyDenies = false;

    bool operator==(const DispositionFacts&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::DispositionFacts> {
    size_t operator()(const brevanto::DispositionFacts& f) const noexcept {
        return brevanto::hashValues(f.hasPath, f.isResidual, f.isProtected, f.isSystemManaged,
                                    f.hasResolvedOwner, f.isInaccessible, f.isAppManaged, f.isInUse,
                                    f.containsPersonalData, f.isSharedByApps, f.cleanupRuleID,
                                    f.cleanupRuleRisk, f.policyDenies);
    }
};
