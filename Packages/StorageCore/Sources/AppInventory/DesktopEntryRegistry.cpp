/*
 * Finds an application's locations from two sources: the application list given at construction,
 * which stays as it was, and the "app/<id>" folders of the Flatpak installations, which are probed
 * on disk at each call. `knowing` therefore builds a new registry around a run's list instead of
 * changing this one.
 */
#include "AppInventory/DesktopEntryRegistry.h"

#include "AppInventory/BundleDiscovery.h"
#include "AppInventory/FileProbe.h"

#include <algorithm>

namespace brevanto {

std::vector<RawPath> DesktopEntryRegistry::applicationPaths(std::string_view bundleIdentifier) const {
    std::vector<RawPath> paths;
    // The identifier becomes a file name: nothing that is no identifier is looked up.
    if (!BundleDiscovery::bundleIdentifier(bundleIdentifier))
        return paths;
    const std::string entry = std::string(bundleIdentifier) + ".desktop";
    // Keeps the order of first discovery, so a Flatpak folder that an application already
    // contributed stays in its earlier place and is not repeated.
    auto add = [&](const RawPath& path) {
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    };
    for (const InstalledApplication& app : applications_) {
        bool named = app.desktop && app.desktop->desktopID == entry;
        for (const NestedBundle& nested : app.nestedBundles)
            named = named || nested.path.lastComponent() == entry;
        if (named)
            add(app.path);
    }
    for (const RawPath& installation : installations_) {
        RawPath folder = installation.appending("app").appending(bundleIdentifier);
        if (FileProbe::kind(folder) == FileProbe::Kind::directory)
            add(folder);
    }
    return paths;
}

std::shared_ptr<const BundleRegistry>
DesktopEntryRegistry::knowing(const std::vector<InstalledApplication>& applications) const {
    return std::make_shared<const DesktopEntryRegistry>(installations_, applications);
}

} // namespace brevanto
