#pragma once
// The named cache folders inside browser profiles (the Chromium family, and Firefox on
// Linux) and inside the data folders of Electron applications: never a profile database,
// never a profile as a whole. A cache of an application that runs is in use and carries
// no estimate until the application is quit. Runs no command and removes nothing.

#include "StorageAccounting/StorageAttributionResolver.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "SystemDataInspector/ProviderEnvironment.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace brevanto {

class BrowserStorageProvider final : public ManagedStorageProvider {
public:
    static constexpr std::string_view providerIdentifier = "browsers";
    static constexpr std::string_view providerTitle = "Browsers";

    /// The names an application of the attribution tables runs under, by its identifier
    /// there.
    struct ProcessNames {
        std::string_view bundleIdentifier;
        std::array<std::string_view, 2> names;
    };

    /// A browser outside the Chromium family whose profiles hold caches of its own names.
    struct ProfileBrowser {
        /// Its profiles' cache folder, relative to the home folder.
        std::string_view root;
        /// Where its profiles themselves may be, relative to the home folder: a browser
        /// with a profile is installed, whether or not it has made caches yet.
        std::array<std::string_view, 2> profileRoots;
        std::string_view displayName;
        std::array<std::string_view, 2> processNames;
        std::array<std::string_view, 3> cacheFolders;
    };

    /// Where one platform's browsers and Electron applications keep their caches, what
    /// they run under, and the texts that name the platform's cleanup rules.
    struct Layout {
        const StorageAttributionResolver::Tables* tables = nullptr;
        /// Empty: an application runs under its identifier itself.
        std::span<const ProcessNames> processNames;
        std::span<const ProfileBrowser> profileBrowsers;
        std::string_view browserAction;
        std::string_view electronAction;
        std::string_view electronNote;
    };

    static const Layout& darwinLayout();
    static const Layout& linuxLayout();
    static const Layout& platformLayout();

    explicit BrowserStorageProvider(ProviderEnvironment environment, const Layout& layout = platformLayout());

    std::string identifier() const override { return std::string(providerIdentifier); }
    std::string title() const override { return std::string(providerTitle); }
    /// Available at the first browser whose folder exists; Electron applications do not
    /// count.
    ProviderAvailability detect() override;
    /// One resource each named cache folder, browsers first; the notes always. Never fails.
    std::expected<ProviderStorageReport, InterfaceError> inspect() override;
    StorageExplanation explain(const ManagedStorageResource& resource) override;
    /// The estimates summed: caches of running applications add nothing. Never fails.
    std::expected<ManagedRecoveryPlan, InterfaceError>
    previewRecovery(const std::vector<ManagedStorageResource>& resources) override;

    ProviderEnvironment environment;

private:
    const Layout* layout_;
};

} // namespace brevanto
