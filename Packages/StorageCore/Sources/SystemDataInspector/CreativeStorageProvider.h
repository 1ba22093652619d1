#pragma once
// The known data folders of video, audio and game applications (Adobe's media cache,
// DaVinci Resolve, Final Cut Pro, Logic Pro, Steam), each for review only: generated
// caches and the user's own media can share a folder, so nothing here is counted as
// recoverable. Runs no command and removes nothing.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "SystemDataInspector/ProviderEnvironment.h"

#include <span>
#include <string>
#include <string_view>

namespace brevanto {

class CreativeStorageProvider final : public ManagedStorageProvider {
public:
    static constexpr std::string_view providerIdentifier = "creative";
    static constexpr std::string_view providerTitle = "Creative applications";

    /// One folder of an application.
    struct Item {
        std::string_view title;
        /// Relative to the home folder.
        std::string_view relativePath;
        std::string_view consequence;
        std::string_view action;
        bool reviewOnly = true;
    };

    /// The folders as macOS lays them out, and as Linux does. Some lie inside others; each
    /// is reported by itself, so their sizes overlap.
    static std::span<const Item> darwinItems();
    static std::span<const Item> linuxItems();
    static std::span<const Item> platformItems();

    explicit CreativeStorageProvider(ProviderEnvironment environment,
                                     std::span<const Item> items = platformItems());

    std::string identifier() const override { return std::string(providerIdentifier); }
    std::string title() const override { return std::string(providerTitle); }
    /// Available at the first folder of the table that exists.
    ProviderAvailability detect() override;
    /// One resource each folder that exists, in table order; the notes always. Never fails.
    std::expected<ProviderStorageReport, InterfaceError> inspect() override;
    StorageExplanation explain(const ManagedStorageResource& resource) override;
    /// Guidance without an estimate. Never fails.
    std::expected<ManagedRecoveryPlan, InterfaceError>
    previewRecovery(const std::vector<ManagedStorageResource>& resources) override;

    ProviderEnvironment environment;

private:
    std::span<const Item> items_;
};

} // namespace brevanto
