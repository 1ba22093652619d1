#pragma once
// A provider whose report is fixed when it is made: for callers that already hold a
// report and need it in a provider's shape.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ProviderStorageReport.h"

#include <string>

namespace brevanto {

class StaticStorageProvider final : public ManagedStorageProvider {
public:
    StaticStorageProvider(std::string identifier, std::string title, ProviderStorageReport report);

    std::string identifier() const override { return identifier_; }
    std::string title() const override { return title_; }
    /// The report's availability.
    ProviderAvailability detect() override;
    /// The report, unchanged; never fails.
    std::expected<ProviderStorageReport, InterfaceError> inspect() override;
    /// The report's first note as the explanation (empty without notes); whether the
    /// resource is rebuilt is not known.
    StorageExplanation explain(const ManagedStorageResource& resource) override;
    /// The present estimates summed (0 when none is), no steps and no notes; never fails.
    std::expected<ManagedRecoveryPlan, InterfaceError>
    previewRecovery(const std::vector<ManagedStorageResource>& resources) override;

    const ProviderStorageReport& report() const { return report_; }

private:
    std::string identifier_;
    std::string title_;
    ProviderStorageReport report_;
};

} // namespace brevanto
