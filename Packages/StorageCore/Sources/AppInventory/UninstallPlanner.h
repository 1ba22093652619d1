#pragma once
// Whether one installed application may be removed by moving its items to the Trash,
// what stands in the way, and what to do with each item of its footprint. It changes
// nothing: it lists the folder beside the application once and looks at a few paths.
// On Linux an application a package manager installed is removed with that manager,
// one installed outside the home the way it was installed; only an unmanaged one in the
// home can be reviewed for the Trash.

#include "AppInventory/AppOwnershipRules.h"
#include "AppInventory/ProcessListing.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class UninstallPlanner {
public:
    /// What blocks an application no package manager names that lies outside the home.
    static constexpr std::string_view outsideHomeText =
        "It was installed outside your home folder; remove it the way it was installed.";

    /// `systemLibrary`: launch agents below it are system-wide. `home`: given for the XDG
    /// layout, where package managers own applications and where launch agents below /usr
    /// are system-wide too.
    explicit UninstallPlanner(RawPath systemLibrary, std::optional<RawPath> home = std::nullopt)
        : systemLibrary(std::move(systemLibrary))
        , home(std::move(home)) {}

    RawPath systemLibrary;
    std::optional<RawPath> home;

    /// The plan for `application`, of which only `footprint.items` are read. Never fails.
    UninstallPlan plan(const InstalledApplication& application, const ApplicationFootprint& footprint,
                       const std::vector<InstalledApplication>& allApplications,
                       const ProcessSnapshot& processes, const std::vector<AppOwnershipRule>& rules,
                       Date now) const;

    /// What to propose for one item; the item is copied unchanged.
    UninstallStep step(const FootprintItem& item, UninstallPlan::Verdict verdict, bool blocked) const;

    /// An uninstaller the vendor put beside the application: in the application's folder,
    /// unless that is the folder discovery searched, a folder whose name begins with
    /// "uninstall" or holds "uninstaller" (letter case aside); one whose name, without
    /// ".app", ends with the application's name first, else the first by name.
    static std::optional<RawPath> vendorUninstaller(const InstalledApplication& application);

    /// How the package manager that installed an application removes it; absent for an
    /// application no manager names.
    static std::optional<std::string> packageManagerText(const InstalledApplication& application);
    /// The command that removes it: "apt remove vim", "flatpak uninstall org.gnome.Maps",
    /// "flatpak uninstall --user …", "snap remove …"; absent for an application no
    /// manager names.
    static std::optional<std::string> packageManagerCommand(const InstalledApplication& application);
};

} // namespace brevanto
