#pragma once
// What Apple's developer tools keep: build products, archives, device support files,
// documentation caches and simulators under the user's Library folder, sized from what
// the pass already knows, and the simulator runtimes their command dispatcher lists.
// Build data is in use while the tools run; archives, simulator devices and runtimes
// never carry an estimate. Nothing is removed. On Linux the tools are never installed,
// so nothing is looked at and nothing is run.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "StorageDomain/ValueHash.h"
#include "SystemDataInspector/ProviderEnvironment.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class XcodeStorageProvider final : public ManagedStorageProvider {
public:
    static constexpr std::string_view providerIdentifier = "xcode";
    static constexpr std::string_view providerTitle = "Xcode";
    /// The tools count as installed exactly when something is here.
    static constexpr std::string_view applicationPath = "/Applications/Xcode.app";
    static constexpr std::string_view runningIdentifier = "com.apple.dt.Xcode";
    static constexpr double runtimeListingTimeout = 6.0;

    /// One simulator runtime as the listing gives it.
    struct SimulatorRuntime {
        std::string identifier{};
        /// The identifier when the listing gives no name.
        std::string name{};
        bool isAvailable = false;
        std::optional<std::int64_t> sizeBytes{};

        bool operator==(const SimulatorRuntime&) const = default;
    };

    /// One known folder of the tools.
    struct Folder {
        RawPath path{};
        std::string title{};
        std::string type{};
        std::string consequence{};
        std::optional<std::string> action{};
        bool recoverable = false;

        bool operator==(const Folder&) const = default;
    };

    explicit XcodeStorageProvider(ProviderEnvironment environment);

    std::string identifier() const override { return std::string(providerIdentifier); }
    std::string title() const override { return std::string(providerTitle); }
    /// Runs nothing.
    ProviderAvailability detect() override;
    /// Never fails; a failed runtime listing is a note beside the folders.
    std::expected<ProviderStorageReport, InterfaceError> inspect() override;
    StorageExplanation explain(const ManagedStorageResource& resource) override;
    std::expected<ManagedRecoveryPlan, InterfaceError>
    previewRecovery(const std::vector<ManagedStorageResource>& resources) override;

    /// The nine known folders below `home`, in the order they are reported.
    static std::vector<Folder> folders(const RawPath& home);
    /// Whether the tools make a resource of this type again by themselves.
    static bool isRebuildable(std::string_view resourceType);
    /// The runtimes of a listing, possibly none; absent when the command failed or its
    /// output is not the listing's JSON form. Elements without an identifier are skipped;
    /// a size that is no count of bytes (negative, beyond 64 bits) is absent.
    static std::optional<std::vector<SimulatorRuntime>> parseRuntimes(const ProviderCommandOutput& output);

    ProviderEnvironment environment;

private:
    bool isInstalled() const;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::XcodeStorageProvider::SimulatorRuntime> {
    size_t operator()(const brevanto::XcodeStorageProvider::SimulatorRuntime& r) const noexcept {
        return brevanto::hashValues(r.identifier, r.name, r.isAvailable, r.sizeBytes);
    }
};
