/*
 * Builds the storage providers of a platform and collects their reports. Both the full pass and
 * the request for a single report go through one helper that turns a returned error or a standard
 * exception into an absent result, so that such a failure does not reach the caller. Providers are
 * called in the order of the vector, on the calling thread, each one finishing before the next
 * begins. Null entries in the vector are skipped.
 */
#include "SystemDataInspector/ManagedStorageProviderRegistry.h"

#include "SystemDataInspector/BrowserStorageProvider.h"
#include "SystemDataInspector/CreativeStorageProvider.h"
#include "SystemDataInspector/DockerStorageProvider.h"
#include "SystemDataInspector/LocalModelStorageProvider.h"
#include "SystemDataInspector/PackageManagerStorageProvider.h"
#include "SystemDataInspector/XcodeStorageProvider.h"

#include <exception>

namespace brevanto {

namespace {

/// A provider's report; absent when it fails, by an error or by throwing, which a
/// provider of another module might.
std::optional<ProviderStorageReport> inspected(ManagedStorageProvider& provider) {
    try {
        std::expected<ProviderStorageReport, InterfaceError> report = provider.inspect();
        if (!report)
            return std::nullopt;
        return std::move(*report);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

ManagedStorageProviderRegistry::ManagedStorageProviderRegistry(
    std::vector<std::unique_ptr<ManagedStorageProvider>> providers)
    : providers(std::move(providers)) {}

ManagedStorageProviderRegistry::ManagedStorageProviderRegistry(const ProviderEnvironment& environment,
                                                               SystemDataSummaryBuilder::Platform platform) {
    // The order of these lines is the order of the reports.
    providers.push_back(std::make_unique<DockerStorageProvider>(environment));
    // Xcode and its simulators exist on macOS only: on Linux no such provider is listed.
    if (platform == SystemDataSummaryBuilder::Platform::darwin)
        providers.push_back(std::make_unique<XcodeStorageProvider>(environment));
    providers.push_back(std::make_unique<LocalModelStorageProvider>(environment));
    providers.push_back(std::make_unique<PackageManagerStorageProvider>(environment));
    providers.push_back(std::make_unique<CreativeStorageProvider>(environment));
    providers.push_back(std::make_unique<BrowserStorageProvider>(environment));
}

std::vector<ProviderStorageReport> ManagedStorageProviderRegistry::reports() {
    std::vector<ProviderStorageReport> out;
    // A provider without a report leaves no gap or marker, so positions in the result need not
    // match positions in `providers`.
    for (const std::unique_ptr<ManagedStorageProvider>& provider : providers)
        if (provider)
            if (std::optional<ProviderStorageReport> report = inspected(*provider))
                out.push_back(std::move(*report));
    return out;
}

std::optional<ProviderStorageReport> ManagedStorageProviderRegistry::report(std::string_view identifier) {
    // The first match is final: if it fails, the answer is absent, and a later provider with the
    // same identifier is not tried.
    for (const std::unique_ptr<ManagedStorageProvider>& provider : providers)
        if (provider && provider->identifier() == identifier)
            return inspected(*provider);
    return std::nullopt;
}

} // namespace brevanto
