#pragma once
// What each page's review asks the planner for: the title, the requests, the items that
// start deselected, the lines shown above the review and whether the sheet closes by
// itself once everything selected was moved. Pure: nothing here reads the disk.

#include "CleanupEngine/CleanupPlanner.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"

#include <QStringList>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

struct CleanupReview {
    std::string title{};
    std::vector<CleanupRequest> requests{};
    /// Paths whose items start deselected.
    std::set<RawPath> optIn{};
    QStringList guidance{};
    bool closesWhenDone = false;

    bool operator==(const CleanupReview&) const = default;
};

namespace CleanupReviews {

/// The risk of an application's item by its kind: data the application rebuilds, or data
/// the user reviews.
RiskLevel risk(AssociatedItemKind kind);
/// The kinds an application's cache cleanup offers (cookies are not among them).
const std::set<AssociatedItemKind>& cacheKinds();

/// The removal of an application: every step that is not report-only and whose item is
/// not shared with other software; absent unless the plan is reviewable.
std::optional<CleanupReview> uninstall(const UninstallPlan& plan);
/// One leftover of an application that is no longer installed.
CleanupReview leftover(const OrphanCandidate& candidate);
/// Paths the user picked, in their order.
CleanupReview manualSelection(const std::vector<RawPath>& paths);
/// The rebuildable caches that belong to the application alone.
CleanupReview caches(const InstalledApplication& application, const ApplicationFootprint& footprint);

} // namespace CleanupReviews

} // namespace brevanto
