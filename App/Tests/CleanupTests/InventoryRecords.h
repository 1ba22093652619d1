#pragma once
// The application inventory's records as the cleanup tests make them: each field set by
// name, and an item's share given as the share it is to have, through the evidence
// that gives it.

#include "StorageDomain/AppInventoryRecords.h"

#include <string>
#include <utility>
#include <vector>

namespace brevanto::test {

inline InstalledApplication application(RawPath path, std::string name) {
    InstalledApplication made;
    made.path = std::move(path);
    made.name = std::move(name);
    return made;
}

inline FootprintItem footprintItem(RawPath path, AssociatedItemKind kind, FootprintItem::Share share) {
    FootprintItem item;
    item.path = std::move(path);
    item.kind = kind;
    // The record derives its share: weak ties are uncertain, strong ones exclusive unless
    // a rule declares the item shared.
    if (share != FootprintItem::Share::uncertain)
        item.evidence.push_back(
            {OwnershipEvidence::Source::exactBundleIdentifier, EvidenceStrength::strong, {}});
    item.declaredShared = share == FootprintItem::Share::shared;
    return item;
}

inline UninstallStep step(FootprintItem item, UninstallStep::Proposal proposal, bool selectedByDefault,
                          std::string reason) {
    UninstallStep made;
    made.item = std::move(item);
    made.proposal = proposal;
    made.selectedByDefault = selectedByDefault;
    made.reason = std::move(reason);
    return made;
}

inline UninstallPlan uninstallPlan(InstalledApplication application, UninstallPlan::Verdict verdict,
                                   std::vector<UninstallStep> steps) {
    UninstallPlan plan;
    plan.application = std::move(application);
    plan.verdict = verdict;
    plan.steps = std::move(steps);
    return plan;
}

inline OrphanCandidate leftover(RawPath path, AssociatedItemKind kind, std::string bundleIdentifier,
                                std::vector<std::string> reasons, std::vector<std::string> caveats) {
    OrphanCandidate candidate;
    candidate.path = std::move(path);
    candidate.kind = kind;
    candidate.bundleIdentifier = std::move(bundleIdentifier);
    candidate.reasons = std::move(reasons);
    candidate.caveats = std::move(caveats);
    return candidate;
}

} // namespace brevanto::test
