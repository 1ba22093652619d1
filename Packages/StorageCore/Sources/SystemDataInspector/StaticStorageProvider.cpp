/*
 * Answers the provider calls from the report stored at construction, without looking at the
 * machine, so repeated calls to `detect` and `inspect` give the same result.
 */
#include "SystemDataInspector/StaticStorageProvider.h"

#include "SystemDataInspector/ProviderShape.h"

namespace brevanto {

StaticStorageProvider::StaticStorageProvider(std::string identifier, std::string title,
                                             ProviderStorageReport report)
    : identifier_(std::move(identifier))
    , title_(std::move(title))
    , report_(std::move(report)) {}

ProviderAvailability StaticStorageProvider::detect() {
    return report_.availability;
}

std::expected<ProviderStorageReport, InterfaceError> StaticStorageProvider::inspect() {
    return report_;
}

// The text comes from the report, so it is the same for every resource; the identifier and
// consequences come from the resource passed in.
StorageExplanation StaticStorageProvider::explain(const ManagedStorageResource& resource) {
    return StorageExplanation{resource.id, report_.notes.empty() ? std::string() : report_.notes.front(),
                              resource.removalConsequences, std::nullopt, false};
}

// Plans for the resources as given, without looking them up in the stored report.
std::expected<ManagedRecoveryPlan, InterfaceError>
StaticStorageProvider::previewRecovery(const std::vector<ManagedStorageResource>& resources) {
    return ManagedRecoveryPlan{
        identifier_, ProviderShape::resourceIDs(resources), ProviderShape::estimateSum(resources), {}, false,
        {}};
}

} // namespace brevanto
