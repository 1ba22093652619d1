/*
 * Flattens the three lists of a breakdown and sums over them, going through disks, disk image
 * containers and other containers in that order; guidance totals descend into each subtree, while
 * sum checks are left to each top-level line.
 */
#include "StorageAccounting/SpaceBreakdown.h"

#include "StorageDomain/SaturatingArithmetic.h"

namespace brevanto {

namespace {

void addGuidance(const SpaceLine& line,
                 std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal>& totals) {
    if (line.kind == SpaceLine::Kind::category && line.category) {
        // The lookup creates a pair of zeros the first time a policy is met, which is why a policy
        // without category lines stays absent from the map.
        auto& [bytes, unreadable] = totals[policy(*line.category)];
        bytes = saturatingAdd(bytes, line.bytes);
        unreadable = saturatingAdd(unreadable, line.unreadableItems);
    }
    // Category lines can sit at any depth, so the walk goes on below every line, whatever its
    // kind.
    for (const SpaceLine& child : line.children)
        addGuidance(child, totals);
}

} // namespace

std::vector<SpaceLine> SpaceBreakdown::allLines() const {
    std::vector<SpaceLine> lines = disks;
    lines.insert(lines.end(), diskImageContainers.begin(), diskImageContainers.end());
    lines.insert(lines.end(), otherContainers.begin(), otherContainers.end());
    return lines;
}

std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal> SpaceBreakdown::guidanceTotals() const {
    std::map<SpaceCategoryPolicy, GuidanceTotal> totals;
    for (const auto* list : {&disks, &diskImageContainers, &otherContainers})
        for (const SpaceLine& line : *list)
            addGuidance(line, totals);
    return totals;
}

std::vector<std::string> SpaceBreakdown::sumViolations() const {
    std::vector<std::string> out;
    for (const auto* list : {&disks, &diskImageContainers, &otherContainers})
        for (const SpaceLine& line : *list) {
            std::vector<std::string> texts = line.sumViolations();
            out.insert(out.end(), texts.begin(), texts.end());
        }
    return out;
}

} // namespace brevanto
