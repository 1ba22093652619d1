/*
 * Builds a review from what a page already holds: an uninstall plan, a leftover candidate, a list
 * of paths or an application's footprint. The builders work alike, turning each accepted input
 * into a request with its path, origin, risk and notes, then adding the title and guidance.
 * Uninstall and cache reviews take the risk from the item's kind, while leftovers and manual
 * selections are rated for review throughout. Only the uninstall review can be absent, can start
 * items deselected and closes by itself. No state passes from one call to the next.
 */
#include "Cleanup/CleanupReviews.h"

#include "StorageAccounting/NumberText.h"
#include "StorageDomain/RawPath.h"

namespace brevanto::CleanupReviews {

namespace {

std::string trashTitle(const RawPath& path) {
    return "Move " + DisplayName::render(path.lastComponent()) + " to the Trash";
}

} // namespace

// A kind without a case of its own falls to the default, so a newly added kind asks for the user's
// review until it is listed here.
RiskLevel risk(AssociatedItemKind kind) {
    switch (kind) {
    case AssociatedItemKind::caches:
    case AssociatedItemKind::savedState:
    case AssociatedItemKind::httpStorage:
    case AssociatedItemKind::webKitData:
    case AssociatedItemKind::cookies:
    case AssociatedItemKind::logs:
        return RiskLevel::rebuildable;
    default:
        return RiskLevel::reviewRequired;
    }
}

// Each kind in this set is also one that `risk` rates as rebuildable; a kind added here alone
// would appear in a cache review rated as needing review. The set is built on the first call and
// lives until the program ends, so callers may keep the reference.
const std::set<AssociatedItemKind>& cacheKinds() {
    static const std::set<AssociatedItemKind> kinds{
        AssociatedItemKind::caches, AssociatedItemKind::httpStorage, AssociatedItemKind::webKitData,
        AssociatedItemKind::savedState, AssociatedItemKind::logs};
    return kinds;
}

std::optional<CleanupReview> uninstall(const UninstallPlan& plan) {
    if (plan.verdict != UninstallPlan::Verdict::reviewable)
        return std::nullopt;
    const RawPath& application = plan.application.path;
    CleanupReview review;
    for (const UninstallStep& step : plan.steps) {
        const FootprintItem::Share share = step.item.share();
        // This test comes before the default selection is looked at, so a shared item is dropped
        // even when its step is selected by default.
        if (step.proposal == UninstallStep::Proposal::reportOnly || share == FootprintItem::Share::shared)
            continue;
        CleanupOrigin origin;
        if (step.item.kind == AssociatedItemKind::bundle)
            origin.value = CleanupOrigin::ApplicationBundle{application};
        else
            origin.value = CleanupOrigin::ApplicationData{application, step.item.kind};
        review.requests.push_back(CleanupRequest{
            step.item.path, std::move(origin), risk(step.item.kind), application, {step.reason}});
        // Uncertain ownership overrides the step's own default: a step selected by default whose
        // share is uncertain is still listed, but starts deselected.
        if (!step.selectedByDefault || share == FootprintItem::Share::uncertain)
            review.optIn.insert(step.item.path);
    }
    review.title = "Uninstall " + plan.application.name;
    review.guidance = {
        QStringLiteral("The app and the data you keep selected are moved to the Trash. Quit the app first."),
        QStringLiteral(
            "Data shared with other apps is not listed. Items with uncertain ownership start deselected."),
        QStringLiteral("Restore everything from Cleanup History while it is still in the Trash."),
    };
    review.closesWhenDone = true;
    // A reviewable plan whose steps were all skipped still gives a review, with an empty request
    // list.
    return review;
}

CleanupReview leftover(const OrphanCandidate& candidate) {
    // Reasons come first, then caveats: two reasons and one caveat give three notes in that order.
    std::vector<std::string> notes = candidate.reasons;
    notes.insert(notes.end(), candidate.caveats.begin(), candidate.caveats.end());
    CleanupReview review;
    review.requests.push_back(
        CleanupRequest{candidate.path, CleanupOrigin{CleanupOrigin::Leftover{candidate.bundleIdentifier}},
                       RiskLevel::reviewRequired, std::nullopt, std::move(notes)});
    review.title = trashTitle(candidate.path);
    review.guidance = {
        QStringLiteral("It is named after ") + QString::fromStdString(candidate.bundleIdentifier) +
            QStringLiteral(", which is not installed. Check the notes before moving it."),
        QStringLiteral("It goes to the Trash and can be restored from Cleanup History."),
    };
    return review;
}

CleanupReview manualSelection(const std::vector<RawPath>& paths) {
    CleanupReview review;
    for (const RawPath& path : paths)
        review.requests.push_back(
            CleanupRequest{path, CleanupOrigin{}, RiskLevel::reviewRequired, std::nullopt, {}});
    // The single-path case is the only one that reads `front()`, so an empty selection is not
    // dereferenced and gets the title for 0 items.
    review.title =
        paths.size() == 1
            ? trashTitle(paths.front())
            : "Move " + NumberText::grouped(static_cast<std::int64_t>(paths.size())) + " items to the Trash";
    review.guidance = {
        QStringLiteral(
            "Selected items are moved to the Trash, not deleted. Their space is freed when the Trash "
            "is emptied."),
        QStringLiteral("Items in use by an app may make it misbehave; quit apps that use them first."),
    };
    return review;
}

CleanupReview caches(const InstalledApplication& application, const ApplicationFootprint& footprint) {
    CleanupReview review;
    for (const FootprintItem& item : footprint.items) {
        // Stricter than the uninstall review: an item of uncertain ownership is left out here, not
        // offered deselected. If nothing passes, the review has no requests.
        if (!cacheKinds().contains(item.kind) || item.share() != FootprintItem::Share::exclusive)
            continue;
        review.requests.push_back(
            CleanupRequest{item.path,
                           CleanupOrigin{CleanupOrigin::ApplicationData{application.path, item.kind}},
                           risk(item.kind),
                           application.path,
                           {}});
    }
    review.title = "Clean caches of " + application.name;
    review.guidance = {
        QStringLiteral(
            "Caches are rebuilt by the app when needed; the app may be slower the first time and may "
            "sign you out of websites."),
        QStringLiteral("Quit the app first. Items go to the Trash and can be restored from Cleanup History."),
    };
    return review;
}

} // namespace brevanto::CleanupReviews
