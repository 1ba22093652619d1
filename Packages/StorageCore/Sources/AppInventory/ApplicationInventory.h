#pragma once
// The one entry point of the application inventory: finds the installed applications,
// reads the package receipts and the background jobs, loads the ownership rules, resolves
// every application's footprint, finds the leftovers of removed applications and lists
// the running processes, all as one snapshot with the problems met on the way. Nothing
// is thrown: what goes wrong is a problem text and the run goes on.

#include "AppInventory/AppOwnershipRules.h"
#include "AppInventory/DesktopEntryRegistry.h"
#include "AppInventory/LaunchdJob.h"
#include "AppInventory/LibraryLocations.h"
#include "AppInventory/OwnershipResolver.h"
#include "AppInventory/PackageOwnership.h"
#include "AppInventory/ProcessListing.h"
#include "AppInventory/ReceiptReading.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/Interfaces.h"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

/// What one inventory run found; a value, never updated.
struct InventorySnapshot {
    std::vector<InstalledApplication> applications{}; // in discovery order
    std::vector<PackageReceipt> receipts{};           // empty when receipts are not read
    std::vector<LaunchdJob> jobs{};
    OwnershipGraph graph{};
    std::vector<OrphanCandidate> orphans{};
    std::vector<AppOwnershipRule> rules{}; // the rules used; empty when none could be loaded
    ProcessSnapshot processes{};           // at the end of the run; empty when they could not be listed
    LibraryLocations locations;
    std::vector<std::string> problems{}; // in the order met
    Date takenAt{};

    /// By bundle identifier (letter case matters), the applications that share it, in
    /// snapshot order; only identifiers more than one application has.
    std::map<std::string, std::vector<InstalledApplication>> duplicateInstallations() const;
    /// The uninstall plan of one application, with its footprint from the graph (an empty
    /// one when the graph has none), all applications, the processes and the rules.
    UninstallPlan plan(const InstalledApplication& application, Date now) const;
};

struct ApplicationInventory {
    using RuleLoader = std::function<std::expected<AppOwnershipRuleSet, AppOwnershipRuleSet::LoadError>()>;
    using JobReader = std::function<std::vector<LaunchdJob>(const LibraryLocations&)>;

    std::vector<RawPath> roots; // where applications are looked for
    LibraryLocations locations; // the home and the Library (or XDG) folders
    std::shared_ptr<ApplicationInventoryProviding> discovery;
    std::shared_ptr<const ReceiptReading> receipts; // null: receipts are not read
    std::shared_ptr<const ProcessListing> processes;
    std::shared_ptr<const BundleRegistry> registry; // null: no application is known elsewhere
    std::optional<AppOwnershipRuleSet> rules;       // absent: `loadRules` on every run
    /// Which files the installed packages list, for telling a package's own job files
    /// from leftovers; null: the receipts' items tell.
    std::shared_ptr<const PackageOwnership> packages{};
    /// Where programs installed outside any package are looked for, so that the data of
    /// one named by a rule is no leftover; empty: nowhere.
    std::vector<RawPath> programFolders{};
    /// Where absent `rules` come from: the rules compiled in for this platform.
    RuleLoader loadRules = [] { return AppOwnershipRuleSet::bundled(); };
    /// How the background jobs of `locations` are read: the layout's job folders.
    JobReader readJobs = [](const LibraryLocations& l) { return LaunchdJob::read(l); };

    ApplicationInventory(std::vector<RawPath> roots, LibraryLocations locations,
                         std::shared_ptr<ApplicationInventoryProviding> discovery,
                         std::shared_ptr<const ReceiptReading> receipts,
                         std::shared_ptr<const ProcessListing> processes,
                         std::shared_ptr<const BundleRegistry> registry,
                         std::optional<AppOwnershipRuleSet> rules)
        : roots(std::move(roots))
        , locations(std::move(locations))
        , discovery(std::move(discovery))
        , receipts(std::move(receipts))
        , processes(std::move(processes))
        , registry(std::move(registry))
        , rules(std::move(rules)) {}

    /// This user's inventory: the desktop's application folders that exist, then
    /// `extraRoots` in their order (a root given twice is searched twice); the XDG
    /// folders; desktop discovery with dpkg's database (as loaded now) telling which
    /// package installed a program; dpkg's receipts when the system has dpkg; the
    /// processes of /proc; the desktop entries and Flatpak installations as the register
    /// of known applications; programs outside packages in the folders of
    /// `OrphanDetector::programFoldersOf`; the rules compiled in. `home` absent: the current user's.
    /// Absent without an absolute home.
    static std::optional<ApplicationInventory> live(const std::vector<RawPath>& extraRoots,
                                                    const std::optional<RawPath>& home = std::nullopt);

    /// One whole run, on the calling thread: rules, applications, receipts, jobs, the
    /// ownership graph, processes, leftovers (which tell what runs). Never fails.
    InventorySnapshot snapshot(Date now) const;
};

} // namespace brevanto
