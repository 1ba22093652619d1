#pragma once
// The managed-storage providers of one pass in a fixed order, asked strictly one after
// another, so that at most one outside command of the whole pass runs at a time.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "SystemDataInspector/ProviderEnvironment.h"
#include "SystemDataInspector/SystemDataSummaryBuilder.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace brevanto {

class ManagedStorageProviderRegistry {
public:
    explicit ManagedStorageProviderRegistry(std::vector<std::unique_ptr<ManagedStorageProvider>> providers);
    /// The providers of the platform, each with its own copy of the environment: on
    /// macOS the six of Docker, Xcode, local models, developer tools, creative
    /// applications and browsers; on Linux the same without Xcode, which it lacks.
    explicit ManagedStorageProviderRegistry(
        const ProviderEnvironment& environment,
        SystemDataSummaryBuilder::Platform platform = SystemDataSummaryBuilder::runningPlatform);

    /// Each provider's report, in order; a provider that fails is left out and the pass
    /// goes on.
    std::vector<ProviderStorageReport> reports();
    /// The report of the first provider of exactly this identifier (compared as written);
    /// absent when none has it or it fails. Only that provider is asked.
    std::optional<ProviderStorageReport> report(std::string_view identifier);

    std::vector<std::unique_ptr<ManagedStorageProvider>> providers;
};

} // namespace brevanto
