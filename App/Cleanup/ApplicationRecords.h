#pragma once
// The application inventory's records as far as the cleanup reviews read them, until the
// inventory's own records take their place: an item of an application's footprint, the
// footprint, an uninstall plan with its steps, and a leftover of a removed application.
// Each field has the name, type and meaning of the inventory field it stands for;
// nothing else of those records is here. The application itself is the domain's
// `InstalledApplication`.

#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/RawPath.h"

#include <string>
#include <vector>

namespace brevanto {

/// One item of an application's footprint.
struct FootprintItem {
    /// How much of the item can be charged to the application alone.
    enum class Share { exclusive, shared, uncertain };

    RawPath path{};
    AssociatedItemKind kind = AssociatedItemKind::bundle;
    /// The inventory derives it from the item's evidence, its other owners and whether a
    /// rule declares it shared: weak evidence is `uncertain`.
    Share ownership = Share::uncertain;

    Share share() const { return ownership; }
    bool operator==(const FootprintItem&) const = default;
};

/// An application's bundle and the items that belong to it, in the resolver's order.
struct ApplicationFootprint {
    RawPath application{};
    std::vector<FootprintItem> items{};

    bool operator==(const ApplicationFootprint&) const = default;
};

/// What an uninstall plan proposes for one footprint item.
struct UninstallStep {
    enum class Proposal { moveToTrash, preserveByDefault, reportOnly };

    FootprintItem item{};
    Proposal proposal = Proposal::reportOnly;
    bool selectedByDefault = false;
    std::string reason{}; // one sentence for the user

    bool operator==(const UninstallStep&) const = default;
};

/// Whether an application can be removed, and what would happen to each item.
struct UninstallPlan {
    enum class Verdict { reviewable, vendorWorkflow, notRemovable };

    InstalledApplication application{};
    Verdict verdict = Verdict::notRemovable;
    std::vector<UninstallStep> steps{}; // in plan order

    bool operator==(const UninstallPlan&) const = default;
};

/// A leftover of an application that is no longer installed.
struct OrphanCandidate {
    RawPath path{};
    AssociatedItemKind kind = AssociatedItemKind::applicationSupport;
    std::string bundleIdentifier{}; // the identifier the item is named after
    std::vector<std::string> reasons{};
    std::vector<std::string> caveats{};

    bool operator==(const OrphanCandidate&) const = default;
};

} // namespace brevanto
