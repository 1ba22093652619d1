/*
 * Builds the current user's inventory from the platform's readers and turns one run of them into a
 * snapshot. The factory wires the parts together once; a run then passes each stage's result on to
 * the next: rules, receipts and jobs feed the ownership graph, and the graph and the processes
 * feed the search for leftovers. A stage that fails adds a problem text and leaves its part of the
 * snapshot empty, so later stages work with less evidence. The snapshot's own methods work from
 * what it stored and read nothing again.
 */
#include "AppInventory/ApplicationInventory.h"

#include "AppInventory/DesktopApplicationDiscovery.h"
#include "AppInventory/DpkgDatabase.h"
#include "AppInventory/FileProbe.h"
#include "AppInventory/OrphanDetector.h"
#include "AppInventory/UninstallPlanner.h"
#include "Scanner/SystemCommandRunner.h"

namespace brevanto {

std::map<std::string, std::vector<InstalledApplication>> InventorySnapshot::duplicateInstallations() const {
    std::map<std::string, std::vector<InstalledApplication>> groups;
    for (const InstalledApplication& app : applications)
        if (app.bundleIdentifier)
            groups[*app.bundleIdentifier].push_back(app);
    // Applications without an identifier were never grouped. Of two copies with "org.example.a"
    // and one with "org.example.b", the second group has size 1 and goes.
    std::erase_if(groups, [](const auto& group) { return group.second.size() < 2; });
    return groups;
}

UninstallPlan InventorySnapshot::plan(const InstalledApplication& application, Date now) const {
    // The planner gets the home folder in the XDG layout alone.
    const UninstallPlanner planner(locations.systemLibrary,
                                   locations.xdg ? std::optional<RawPath>(locations.home) : std::nullopt);
    return planner.plan(application, graph.footprint(application.path), applications, processes, rules, now);
}

std::optional<ApplicationInventory> ApplicationInventory::live(const std::vector<RawPath>& extraRoots,
                                                               const std::optional<RawPath>& givenHome) {
    const std::optional<RawPath> home =
        givenHome ? FileProbe::canonicalHome(givenHome) : FileProbe::currentHomeFolder();
    // Takes the still unchecked optional home; the test below covers both results before either is
    // dereferenced.
    std::optional<LibraryLocations> locations = LibraryLocations::forHome(home);
    if (!home || !locations)
        return std::nullopt;
    std::vector<RawPath> roots = DesktopApplicationDiscovery::defaultRoots(*home);
    roots.insert(roots.end(), extraRoots.begin(), extraRoots.end());

    // One loaded database serves discovery, the receipts and the search for leftovers, so the
    // three agree on what is installed.
    const std::shared_ptr<const DpkgDatabase> packages = DpkgDatabase::live();
    const auto runner = std::make_shared<SystemCommandRunner>(
        DesktopApplicationDiscovery::flatpakTimeout, DesktopApplicationDiscovery::flatpakOutputLimit);
    DesktopApplicationDiscovery::Locations desktop =
        DesktopApplicationDiscovery::Locations::forHome(*home, XdgFolders::processEnvironment());
    // Must come before `desktop` is moved into the discovery below, as it copies two of its
    // folders.
    auto registry = std::make_shared<const DesktopEntryRegistry>(
        std::vector<RawPath>{desktop.userFlatpak, desktop.systemFlatpak});
    auto discovery = std::make_shared<DesktopApplicationDiscovery>(std::move(desktop), packages, runner);
    ApplicationInventory inventory(
        std::move(roots), std::move(*locations), std::move(discovery), ReceiptReading::live(packages),
        std::make_shared<const ProcProcessListing>(), std::move(registry), std::nullopt);
    inventory.packages = packages;
    inventory.programFolders = OrphanDetector::programFoldersOf(*home);
    return inventory;
}

InventorySnapshot ApplicationInventory::snapshot(Date now) const {
    InventorySnapshot snapshot{.locations = locations, .takenAt = now};
    std::vector<std::string>& problems = snapshot.problems;

    // Rules set on the inventory win and are used without a load; an empty `loadRules` falls back
    // to the compiled-in ones.
    if (rules) {
        snapshot.rules = rules->rules;
    } else if (auto loaded = loadRules ? loadRules() : AppOwnershipRuleSet::bundled()) {
        snapshot.rules = std::move(loaded->rules);
    } else {
        problems.push_back("The ownership rules could not be loaded (" + loaded.error().description() +
                           "); only identifier evidence is used.");
    }

    if (discovery) {
        auto found = discovery->discoverApplications(roots);
        if (found)
            snapshot.applications = std::move(*found);
        else
            problems.push_back("Applications could not be listed: " + found.error().description);
    }

    if (receipts) {
        ReceiptReadResult read = receipts->read();
        snapshot.receipts = std::move(read.receipts);
        problems.insert(problems.end(), read.problems.begin(), read.problems.end());
    }

    // Jobs must be read before the graph is resolved, since the resolver takes them along with
    // rules and receipts.
    snapshot.jobs = readJobs ? readJobs(locations) : LaunchdJob::read(locations);
    snapshot.graph = OwnershipResolver(locations, snapshot.rules, snapshot.receipts, snapshot.jobs)
                         .resolve(snapshot.applications);

    // A null `processes` ends in the same problem text as a listing that failed.
    std::optional<ProcessSnapshot> running = processes ? processes->runningProcesses() : std::nullopt;
    if (running)
        snapshot.processes = std::move(*running);
    else
        problems.emplace_back(ProcessListing::unavailableProblem);

    // The register is first extended with the applications just found; when that yields null, the
    // detector gets the plain register, which may be null too.
    std::shared_ptr<const BundleRegistry> known =
        registry ? registry->knowing(snapshot.applications) : nullptr;
    OrphanDetector detector(locations, snapshot.rules, known ? known : registry);
    detector.packages = packages;
    // Copied from the snapshot, so the listing above has to come first; after a failed one the
    // detector sees an empty list.
    detector.processes = snapshot.processes;
    detector.programFolders = programFolders;
    snapshot.orphans =
        detector.detect(snapshot.applications, snapshot.graph, snapshot.receipts, snapshot.jobs);
    return snapshot;
}

} // namespace brevanto
