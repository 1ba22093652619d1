#pragma once
// Whether an item of the System Data explanation may be offered for cleanup, and how:
// through the one rule that covers exactly its path, only for manual review with a
// warning, as a plain reviewable item, or not at all. It only judges; the planner and
// the executor check everything again.

#include "CleanupEngine/ProtectedPathPolicy.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SystemDataItem.h"
#include "StorageDomain/ValueHash.h"

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace brevanto::SystemDataCleanupEligibility {

struct Context {
    std::set<std::string> runningBundleIdentifiers;
    std::optional<FileIdentity> scanIdentity;    // as the scan recorded it
    std::optional<FileIdentity> currentIdentity; // read now
    bool isExplicitlySelected = false;           // the user picked this very item

    bool operator==(const Context&) const = default;
};

struct Verdict {
    /// Offered through the cleanup rule with this identifier.
    struct Rule {
        std::string id;
        bool operator==(const Rule&) const = default;
    };
    struct Reviewable {
        bool operator==(const Reviewable&) const = default;
    };
    /// Only items the user confirms one by one, with this warning.
    struct ManualReview {
        std::string reason;
        bool operator==(const ManualReview&) const = default;
    };
    struct Refused {
        std::string reason;
        bool operator==(const Refused&) const = default;
    };

    std::variant<Rule, Reviewable, ManualReview, Refused> value;

    bool isOffered() const { return !std::holds_alternative<Refused>(value); }
    bool isManualOnly() const { return std::holds_alternative<ManualReview>(value); }
    bool operator==(const Verdict&) const = default;
};

Verdict evaluate(const SystemDataItem& item, const RawPath& home, const std::vector<CleanupRule>& rules,
                 const ProtectedPathPolicy& policy, const Context& context);

/// Whether the rule covers exactly this path below `home`, compared on folded names.
bool applies(const CleanupRule& rule, const RawPath& path, const RawPath& home);

} // namespace brevanto::SystemDataCleanupEligibility

template <>
struct std::hash<brevanto::SystemDataCleanupEligibility::Context> {
    size_t operator()(const brevanto::SystemDataCleanupEligibility::Context& c) const noexcept {
        return brevanto::hashValues(c.runningBundleIdentifiers, c.scanIdentity, c.currentIdentity,
                                    c.isExplicitlySelected);
    }
};
template <>
struct std::hash<brevanto::SystemDataCleanupEligibility::Verdict> {
    size_t operator()(const brevanto::SystemDataCleanupEligibility::Verdict& v) const noexcept {
        using namespace brevanto::SystemDataCleanupEligibility;
        if (const auto* r = std::get_if<Verdict::Rule>(&v.value))
            return brevanto::hashValues(v.value.index(), r->id);
        if (const auto* r = std::get_if<Verdict::ManualReview>(&v.value))
            return brevanto::hashValues(v.value.index(), r->reason);
        if (const auto* r = std::get_if<Verdict::Refused>(&v.value))
            return brevanto::hashValues(v.value.index(), r->reason);
        return brevanto::hashValues(v.value.index());
    }
};
