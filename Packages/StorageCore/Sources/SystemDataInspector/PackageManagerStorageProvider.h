#pragma once
// The download caches, package stores and installed toolchains of package managers and
// language toolchains, from their fixed folders under the home folder: what removing one
// means and the tool's own documented way of cleaning it. Caches the tools fetch again
// carry an estimate; toolchains and device images are for review only. Runs no command:
// the commands are text for the user.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "SystemDataInspector/ProviderEnvironment.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace brevanto {

class PackageManagerStorageProvider final : public ManagedStorageProvider {
public:
    static constexpr std::string_view providerIdentifier = "packages";
    static constexpr std::string_view providerTitle = "Developer tools";

    /// One tool and its folders.
    struct Tool {
        std::string_view name;
        /// Relative to the home folder, in the order they are examined; an empty second
        /// one is none.
        std::array<std::string_view, 2> relativePaths;
        std::string_view consequence;
        std::string_view action;
        /// A download cache the tool fetches again, rather than an installed toolchain.
        bool rebuildable = false;

        /// The folders that are set, in order.
        std::span<const std::string_view> paths() const {
            return std::span(relativePaths).first(relativePaths[1].empty() ? 1 : 2);
        }
    };

    /// The tools as macOS lays their folders out, and as Linux does.
    static std::span<const Tool> darwinTools();
    static std::span<const Tool> linuxTools();
    static std::span<const Tool> platformTools();

    explicit PackageManagerStorageProvider(ProviderEnvironment environment,
                                           std::span<const Tool> tools = platformTools());

    std::string identifier() const override { return std::string(providerIdentifier); }
    std::string title() const override { return std::string(providerTitle); }
    /// Available when any folder of the table exists; nothing is measured.
    ProviderAvailability detect() override;
    /// One resource each folder that exists, in table order; the notes always. Never fails.
    std::expected<ProviderStorageReport, InterfaceError> inspect() override;
    StorageExplanation explain(const ManagedStorageResource& resource) override;
    /// The estimates summed: toolchains add nothing. Never fails.
    std::expected<ManagedRecoveryPlan, InterfaceError>
    previewRecovery(const std::vector<ManagedStorageResource>& resources) override;

    ProviderEnvironment environment;

private:
    std::span<const Tool> tools_;
};

} // namespace brevanto
