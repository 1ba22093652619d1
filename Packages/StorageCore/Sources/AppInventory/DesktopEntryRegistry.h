#pragma once
// Which applications the system knows under a bundle identifier, wherever they are: what
// tells a leftover of a removed application from the data of one that is merely
// elsewhere. On Linux the desktop's menus are that knowledge: the bundles of the entries
// named "<id>.desktop", and the Flatpak installations' "app/<id>" folders.

#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/RawPath.h"

#include <memory>
#include <string_view>
#include <vector>

namespace brevanto {

class BundleRegistry {
public:
    virtual ~BundleRegistry() = default;
    /// The locations of every application known under this identifier, possibly none.
    /// Never fails.
    virtual std::vector<RawPath> applicationPaths(std::string_view bundleIdentifier) const = 0;
    /// The registry one inventory run asks, once that run has found its applications; null
    /// when this registry needs none of them and answers itself.
    virtual std::shared_ptr<const BundleRegistry>
    knowing(const std::vector<InstalledApplication>& /*applications*/) const {
        return nullptr;
    }
};

class DesktopEntryRegistry final : public BundleRegistry {
public:
    /// `installations` are the Flatpak installations (each holding "app/<id>"), in order.
    explicit DesktopEntryRegistry(std::vector<RawPath> installations,
                                  std::vector<InstalledApplication> applications = {})
        : installations_(std::move(installations))
        , applications_(std::move(applications)) {}

    /// The bundle of each application, in the given order, whose desktop entry (its own or
    /// another of its entries) is "<id>.desktop", then each installation's "app/<id>" that
    /// is a folder (not a link); each path once.
    std::vector<RawPath> applicationPaths(std::string_view bundleIdentifier) const override;
    /// The same installations with the run's applications.
    std::shared_ptr<const BundleRegistry>
    knowing(const std::vector<InstalledApplication>& applications) const override;

private:
    std::vector<RawPath> installations_;
    std::vector<InstalledApplication> applications_;
};

} // namespace brevanto
