/*
 * Runs the application inventory from end to end: discovery, receipts, jobs, rules and running
 * processes go into one snapshot, from which applications, leftovers and uninstall plans are read.
 * Most tests build a fake home in a temporary tree and replace the providers with fixed ones, so
 * that the machine's own state stays out. inventoryOf gives the basic wiring, and tests then
 * overwrite members of the inventory before they call snapshot. Files and providers have to be in
 * place by then; a test that changes them afterwards takes a new snapshot. Two tests use the real
 * machine's configuration or dpkg database and skip themselves where it does not fit.
 */
#include "AppInventory/ApplicationInventory.h"
#include "AppInventory/DesktopApplicationDiscovery.h"
#include "AppInventory/DpkgDatabase.h"
#include "AppInventory/DpkgReceiptInventory.h"
#include "AppInventory/FileProbe.h"
#include "AppInventoryTests/InventoryFixtures.h"
#include "StorageDomain/Sentence.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;
using test::FakeHome;
using Verdict = UninstallPlan::Verdict;

namespace {

// A fixed time handed to every snapshot and plan, so that takenAt can be compared exactly.
const Date now = Date::fromSecondsSince1970(1'800'000'000);

// Gives back a preset list whatever roots it is asked about, so an application can be in the
// inventory without existing on disk.
class FixedDiscovery final : public ApplicationInventoryProviding {
public:
    std::vector<InstalledApplication> applications;
    // One entry for each call, so its size counts the discoveries made and its last element holds
    // the roots of the latest one.
    std::vector<std::vector<RawPath>> asked;
    std::expected<std::vector<InstalledApplication>, InterfaceError>
    discoverApplications(const std::vector<RawPath>& roots) override {
        asked.push_back(roots);
        return applications;
    }
};

class FixedReceipts final : public ReceiptReading {
public:
    ReceiptReadResult result;
    ReceiptReadResult read() const override { return result; }
};

class FixedProcesses final : public ProcessListing {
public:
    // The default is an empty list, meaning that nothing runs. No value at all means that the
    // processes could not be listed, which the snapshot reports as a problem.
    std::optional<ProcessSnapshot> snapshot = ProcessSnapshot{};
    std::optional<ProcessSnapshot> runningProcesses() const override { return snapshot; }
};

// An inventory of a fake home that reads no job folder of the system.
ApplicationInventory
inventoryOf(const FakeHome& h, std::shared_ptr<ApplicationInventoryProviding> discovery,
            std::shared_ptr<const ProcessListing> processes = std::make_shared<FixedProcesses>()) {
    // The rule set is given although it is empty, which keeps loadRules from being called. The
    // null arguments leave out providers that a test can set later through the members.
    ApplicationInventory inventory({h.path("apps")}, h.xdg(), std::move(discovery), nullptr,
                                   std::move(processes), nullptr, AppOwnershipRuleSet{});
    // Captured by value below, because the reader lives on in the returned inventory after this
    // local is gone.
    const RawPath autostart = h.home().appending(".config").appending("autostart");
    // Ignores the locations it is handed and reads the one folder of the fake home, so units
    // installed on the machine cannot change the number of jobs.
    inventory.readJobs = [autostart](const LibraryLocations&) {
        return LaunchdJob::read(
            {{autostart, LaunchdJob::Domain::userAgent, LaunchdJob::Format::autostartEntry}}, {});
    };
    return inventory;
}

} // namespace

TEST(ApplicationInventory, TheWholeRunOnAFakeHome) {
    FakeHome h;
    // A user Flatpak with its sandbox and cache, an AppImage, the leftovers of a removed
    // Flatpak and an autostart entry whose program is gone.
    const RawPath flatpak(h.tree.makeDirectory("home/.local/share/flatpak/app/org.flat.App"));
    h.file(".local/share/flatpak/exports/share/applications/org.flat.App.desktop",
           "[Desktop Entry]\nType=Application\nName=Flat\nExec=/usr/bin/flatpak run org.flat.App\n"
           "X-Flatpak=org.flat.App\n");
    // Lies inside the sandbox of an installed Flatpak. It must not count as a leftover, but the
    // plan for that Flatpak has to offer it.
    const RawPath flatCache = h.folder(".var/app/org.flat.App/cache");
    // The literal is split because E is a hexadecimal digit: written in one piece, the escape
    // would take it in as part of the number.
    const RawPath appImage = h.file("Applications/Tool.AppImage", "\x7f"
                                                                  "ELF");
    // No installed application has this id, so the sandbox and the cache folder of the same name
    // are both expected among the leftovers.
    const RawPath goneSandbox = h.folder(".var/app/org.gone.App");
    const RawPath goneCache = h.folder(".cache/org.gone.App");
    // Resembles the removed id but is one part shorter. The expected list of leftovers does not
    // contain it, so a name that is merely the start of an id is not enough.
    h.folder(".cache/org.gone");
    // The program's path lies in the tree but is never created, which is what makes the entry a
    // dead one.
    const RawPath autostart =
        h.file(".config/autostart/tray.desktop",
               "[Desktop Entry]\nType=Application\nName=Tray\nExec=" + h.path("gone/tray").bytes() + "\n");

    // Answers for a single variable, so the other folders take their defaults below the fake home
    // and the machine's own desktop entries are not listed.
    auto locations = DesktopApplicationDiscovery::Locations::forHome(
        h.home(), [&](std::string_view name) -> std::optional<std::string> {
            if (name == "XDG_DATA_DIRS")
                return h.path("share").bytes();
            return std::nullopt;
        });
    // Moves the system-wide installation into the tree too, to a folder that is never made. This
    // has to come before the registry is built from the same locations below.
    locations.systemFlatpak = h.path("system-flatpak");
    const std::vector<RawPath> roots = {locations.userFlatpak.appending("exports/share/applications"),
                                        h.home().appending("Applications")};
    auto registry = std::make_shared<const DesktopEntryRegistry>(
        std::vector<RawPath>{locations.userFlatpak, locations.systemFlatpak});
    auto processes = std::make_shared<FixedProcesses>();
    // Process 7 runs the AppImage itself, which later gives its plan the Running blocker.
    processes->snapshot->all = {{7, appImage}};
    ApplicationInventory inventory =
        inventoryOf(h, std::make_shared<DesktopApplicationDiscovery>(locations, nullptr, nullptr), processes);
    // Replaces the root that inventoryOf set, since this test's applications lie elsewhere.
    inventory.roots = roots;
    inventory.registry = registry;
    const InventorySnapshot snapshot = inventory.snapshot(now);

    EXPECT_EQ(snapshot.problems, std::vector<std::string>{});
    EXPECT_EQ(snapshot.takenAt, now);
    EXPECT_TRUE(snapshot.receipts.empty());
    // Has to stop the test when it fails, because the next lines index both elements. The Flatpak
    // is expected first and the AppImage second.
    ASSERT_EQ(snapshot.applications.size(), 2u);
    const InstalledApplication& flat = snapshot.applications[0];
    const InstalledApplication& tool = snapshot.applications[1];
    EXPECT_EQ(flat.path, flatpak);
    EXPECT_EQ(tool.path, appImage);
    ASSERT_EQ(snapshot.jobs.size(), 1u);

    std::vector<RawPath> leftovers;
    for (const OrphanCandidate& orphan : snapshot.orphans)
        leftovers.push_back(orphan.path);
    // The order is that of the paths: .cache comes before .config, and .config before .var. The
    // installed Flatpak's sandbox must be missing here.
    EXPECT_EQ(leftovers, (std::vector<RawPath>{goneCache, autostart, goneSandbox}));

    const UninstallPlan flatPlan = snapshot.plan(flat, now);
    EXPECT_EQ(flatPlan.verdict, Verdict::vendorWorkflow);
    ASSERT_FALSE(flatPlan.blockers.empty());
    // Looks at the last blocker alone, as others may come before it. The command names --user
    // because the Flatpak was found in the home's installation.
    EXPECT_EQ(flatPlan.blockers.back(),
              (UninstallBlocker{UninstallBlocker::VendorWorkflowRequired{
                  "It is a Flatpak; remove it with flatpak uninstall --user org.flat.App."}}));
    // Without this flag the loop would also pass when the plan has no step for the cache at all.
    bool sawCache = false;
    for (const UninstallStep& step : flatPlan.steps) {
        // The Flatpak's own folder is left to the flatpak tool, so the plan merely reports it. Its
        // cache may go to the trash, but the user has to choose that.
        if (step.item.path == flat.path) {
            EXPECT_EQ(step.proposal, UninstallStep::Proposal::reportOnly);
        }
        if (step.item.path == flatCache) {
            sawCache = true;
            EXPECT_EQ(step.proposal, UninstallStep::Proposal::moveToTrash);
            EXPECT_FALSE(step.selectedByDefault);
        }
    }
    EXPECT_TRUE(sawCache);

    const UninstallPlan toolPlan = snapshot.plan(tool, now);
    // A running program does not change the verdict. It adds a blocker and a reason to the step,
    // both of which go away once the app has quit.
    EXPECT_EQ(toolPlan.verdict, Verdict::reviewable);
    ASSERT_EQ(toolPlan.blockers.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<UninstallBlocker::Running>(toolPlan.blockers[0].value));
    ASSERT_EQ(toolPlan.steps.size(), 1u);
    EXPECT_EQ(toolPlan.steps[0].reason, "Quit the app first.");
}

// One inventory passes through three states: rules set beforehand, a loader that fails, and the
// loader of the bundled rules. The counters run on across all three.
TEST(ApplicationInventory, RulesPresetLoadedOrMissing) {
    FakeHome h;
    auto discovery = std::make_shared<FixedDiscovery>();
    ApplicationInventory inventory = inventoryOf(h, discovery);
    int loads = 0;
    inventory.loadRules = [&]() -> std::expected<AppOwnershipRuleSet, AppOwnershipRuleSet::LoadError> {
        ++loads;
        return std::unexpected(
            AppOwnershipRuleSet::LoadError{AppOwnershipRuleSet::ValidationError::duplicateID("x")});
    };
    // Nothing but the id is filled in, yet the rule is expected back unchanged: a preset set is
    // used as it is.
    AppOwnershipRule rule;
    rule.id = "preset";
    inventory.rules = AppOwnershipRuleSet{1, {rule}};
    EXPECT_EQ(inventory.snapshot(now).rules, std::vector<AppOwnershipRule>{rule});
    EXPECT_EQ(loads, 0);

    // Clearing the optional is what makes the next snapshot call the loader. An empty set would
    // still count as preset.
    inventory.rules.reset();
    auto receipts = std::make_shared<FixedReceipts>();
    receipts->result.problems = {"A receipt could not be read."};
    inventory.receipts = receipts;
    const InventorySnapshot missing = inventory.snapshot(now);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(missing.rules.empty());
    // A failure of either source leaves a usable snapshot and adds a sentence to its problems, the
    // one about the rules before those of the receipts.
    ASSERT_EQ(missing.problems.size(), 2u);
    EXPECT_EQ(missing.problems[0],
              "The ownership rules could not be loaded (" +
                  AppOwnershipRuleSet::LoadError{AppOwnershipRuleSet::ValidationError::duplicateID("x")}
                      .description() +
                  "); only identifier evidence is used.");
    EXPECT_EQ(missing.problems[1], "A receipt could not be read.");

    inventory.loadRules = [] { return AppOwnershipRuleSet::bundled(); };
    EXPECT_FALSE(inventory.snapshot(now).rules.empty()) << "the rules compiled in";
    // Three snapshots give three discoveries, so the failed loading of the rules did not cut the
    // second one short.
    EXPECT_EQ(discovery->asked.size(), 3u);
    EXPECT_EQ(discovery->asked.back(), std::vector<RawPath>{h.path("apps")});
}

TEST(ApplicationInventory, NoApplicationsStillGivesJobsLeftoversAndProcesses) {
    FakeHome h;
    h.folder(".var/app/org.gone.App");
    h.file(".config/autostart/tray.desktop",
           "[Desktop Entry]\nType=Application\nName=Tray\nExec=/nonexistent/tray\n");
    auto processes = std::make_shared<FixedProcesses>();
    processes->snapshot->all = {{1, RawPath("/usr/bin/init")}};
    const InventorySnapshot snapshot =
        inventoryOf(h, std::make_shared<FixedDiscovery>(), processes).snapshot(now);
    EXPECT_TRUE(snapshot.applications.empty());
    EXPECT_EQ(snapshot.jobs.size(), 1u);
    // The two are the sandbox of the removed Flatpak and the autostart entry whose program does
    // not exist. An empty list of applications must not end the run early.
    EXPECT_EQ(snapshot.orphans.size(), 2u);
    EXPECT_EQ(snapshot.processes.all.size(), 1u);
    EXPECT_TRUE(snapshot.problems.empty());

    // The inventory shares this object through its pointer, so clearing the value here reaches the
    // next inventory. The snapshot taken earlier is not looked at again.
    processes->snapshot.reset();
    const InventorySnapshot unlisted =
        inventoryOf(h, std::make_shared<FixedDiscovery>(), processes).snapshot(now);
    EXPECT_EQ(unlisted.problems, std::vector<std::string>{std::string(ProcessListing::unavailableProblem)});
}

TEST(ApplicationInventory, DuplicateInstallationsAndPlansOfUnknownApplications) {
    FakeHome h;
    auto discovery = std::make_shared<FixedDiscovery>();
    // The first two share an identifier at different paths, the third differs in case alone, and
    // the fourth has none.
    const auto a = test::bundleApp(h.path("apps/one/X"), "org.x.App");
    const auto b = test::bundleApp(h.path("apps/two/X"), "org.x.App");
    const auto c = test::bundleApp(h.path("apps/Y"), "org.x.app");
    const auto d = test::bundleApp(h.path("apps/Z"), std::nullopt);
    // The third stands between the two duplicates, so grouping must not depend on equal
    // identifiers being neighbours.
    discovery->applications = {a, c, b, d};
    const InventorySnapshot snapshot = inventoryOf(h, discovery).snapshot(now);
    const auto duplicates = snapshot.duplicateInstallations();
    // A single group is expected: an identifier found once is no duplicate, letter case keeps
    // "org.x.app" apart, and an application without an identifier joins no group.
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(duplicates.at("org.x.App"), (std::vector<InstalledApplication>{a, b}));

    // This application is not in the snapshot. Its plan still names it but has no steps, so asking
    // about an unknown one is allowed.
    const auto stranger = test::bundleApp(h.path("elsewhere/S"), std::nullopt);
    const UninstallPlan plan = snapshot.plan(stranger, now);
    EXPECT_TRUE(plan.steps.empty());
    EXPECT_EQ(plan.application, stranger);
    // Lists the other copy and leaves out the application the plan is for, as well as the one
    // whose identifier differs in case.
    EXPECT_EQ(snapshot.plan(a, now).otherInstallations, std::vector<RawPath>{b.path});
}

TEST(ApplicationInventory, TheLiveConfiguration) {
    // The default roots differ between machines, so the test takes them from this inventory and
    // does not spell them out.
    const std::optional<ApplicationInventory> plain = ApplicationInventory::live({});
    if (!plain)
        GTEST_SKIP() << "no absolute home folder";
    test::TempTree tree;
    const RawPath extra(tree.root());
    // The same folder is passed twice on purpose: extra roots go behind the defaults in the order
    // given, and repeats are kept.
    const std::optional<ApplicationInventory> live = ApplicationInventory::live({extra, extra});
    ASSERT_TRUE(live);
    std::vector<RawPath> expected = plain->roots;
    expected.push_back(extra);
    expected.push_back(extra);
    EXPECT_EQ(live->roots, expected);
    EXPECT_EQ(live->locations.layout(), LibraryLocations::Layout::xdg);
    // The rules are not loaded yet at this point; an unset value leaves that to the first
    // snapshot.
    EXPECT_FALSE(live->rules);
    EXPECT_TRUE(live->discovery && live->processes && live->registry);

    // Another user's home: its folders; a relative one gives none.
    const RawPath other(tree.makeDirectory("other"));
    const std::optional<ApplicationInventory> theirs = ApplicationInventory::live({}, other);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->locations.home, other);
    EXPECT_EQ(theirs->locations, LibraryLocations::forHome(other));
    // A home that is not absolute gives no inventory at all, not one with paths relative to the
    // current folder.
    EXPECT_FALSE(ApplicationInventory::live({}, RawPath("relative/home")));
}

namespace {

// A dpkg database in the tree: each package installed, with its file list.
std::shared_ptr<const DpkgDatabase>
fakeDpkg(const FakeHome& h, const std::vector<std::pair<std::string, std::vector<std::string>>>& packages) {
    // Collects one paragraph for each package, ended by the blank line that separates entries in
    // dpkg's status file. With no packages the file is written empty, which stands for a system
    // where everything has been removed.
    std::string status;
    for (const auto& [name, files] : packages) {
        status +=
            "Package: " + name + "\nStatus: install ok installed\nArchitecture: amd64\nVersion: 1.0\n\n";
        std::string list;
        for (const std::string& file : files)
            list += file + "\n";
        // dpkg keeps each package's file list in a file named after the package, one path to a
        // line. All of them have to be written before the database is loaded below.
        h.tree.writeFile("dpkg/info/" + name + ".list", list);
    }
    h.tree.writeFile("dpkg/status", status);
    return DpkgDatabase::load(h.path("dpkg"));
}

// Every folder from "/" down to `path`, as a package lists the folders it puts files in.
std::vector<std::string> withFolders(const RawPath& path) {
    // The first entry is the way dpkg lists the root folder. For /a/b the result is "/.", "/a" and
    // "/a/b", so the path itself is included.
    std::vector<std::string> listed{"/."};
    std::string at;
    for (std::string_view component : path.components()) {
        at += "/" + std::string(component);
        listed.push_back(at);
    }
    return listed;
}

// Keeps the order of the snapshot, so comparing the result also checks how the leftovers are
// sorted.
std::vector<RawPath> paths(const std::vector<OrphanCandidate>& orphans) {
    std::vector<RawPath> out;
    for (const OrphanCandidate& orphan : orphans)
        out.push_back(orphan.path);
    return out;
}

} // namespace

TEST(ApplicationInventory, ADeadAutostartEntryIsALeftoverWhateverPackageListsTheFoldersAboveTheHome) {
    FakeHome h;
    // The program is never created. Its argument --tray must not become part of the path, and the
    // reason expected below names the program alone.
    const RawPath gone =
        h.file(".config/autostart/gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=" +
                                                     h.path("opt/gone/gone").bytes() + " --tray\n");
    // A unit an installed package ships, whose program is optional and missing.
    const RawPath units(h.tree.makeDirectory("lib/systemd/system"));
    // A template unit with systemd's leading "-", which makes a failed start acceptable. Its
    // program is missing just like that of the autostart entry, so the package that lists the unit
    // has to make the difference.
    const RawPath modprobe =
        RawPath(h.tree.writeFile("lib/systemd/system/modprobe@.service",
                                 "[Service]\nExecStart=-" + h.path("sbin/modprobe").bytes() + " -abq %i\n"));
    // base-files lists the folders every system has, each alone: here every folder above
    // the home, as it lists /home and /tmp.
    std::vector<std::string> baseFiles = withFolders(h.home());
    // Top-level folders are added by name, so they are listed wherever the temporary tree lies.
    // Some may already be there from the folders above the home.
    for (const char* folder : {"/home", "/tmp", "/root", "/proc", "/sys", "/dev", "/run"})
        baseFiles.emplace_back(folder);
    std::vector<std::string> systemd = withFolders(units);
    systemd.push_back(modprobe.bytes());
    const std::shared_ptr<const DpkgDatabase> packages =
        fakeDpkg(h, {{"base-files", baseFiles}, {"systemd", systemd}});
    ASSERT_TRUE(packages);

    ApplicationInventory inventory = inventoryOf(h, std::make_shared<FixedDiscovery>());
    inventory.receipts = std::make_shared<DpkgReceiptInventory>(packages);
    inventory.packages = packages;
    const RawPath autostart = h.home().appending(".config").appending("autostart");
    // Replaces the reader of inventoryOf with one that also reads the folder of units, again with
    // both paths captured by value.
    inventory.readJobs = [autostart, units](const LibraryLocations&) {
        return LaunchdJob::read(
            {{autostart, LaunchdJob::Domain::userAgent, LaunchdJob::Format::autostartEntry},
             {units, LaunchdJob::Domain::systemDaemon, LaunchdJob::Format::systemdUnit}},
            {});
    };
    const InventorySnapshot snapshot = inventory.snapshot(now);
    ASSERT_EQ(snapshot.jobs.size(), 2u);
    // An item that contained the dead entry would claim it for a package. The folders from
    // base-files, which lie above the home, must therefore not turn up as items of a receipt.
    for (const PackageReceipt& receipt : snapshot.receipts)
        for (const RawPath& item : receipt.items)
            EXPECT_FALSE(item.isPrefix(gone)) << item.bytes() << " of " << receipt.packageIdentifier;
    // Two jobs have a missing program, but one leftover is expected: the unit belongs to an
    // installed package, the autostart entry to none.
    ASSERT_EQ(paths(snapshot.orphans), std::vector<RawPath>{gone});
    const OrphanCandidate& leftover = snapshot.orphans.front();
    EXPECT_EQ(leftover.kind, AssociatedItemKind::launchAgent);
    EXPECT_EQ(leftover.confidence, OrphanCandidate::Confidence::high);
    EXPECT_EQ(leftover.reasons,
              std::vector<std::string>{"The job runs " + Sentence::value(h.path("opt/gone/gone")) +
                                       ", which no longer exists."});

    // Without the package database, the receipts' items tell, and the same holds.
    inventory.packages = nullptr;
    EXPECT_EQ(paths(inventory.snapshot(now).orphans), std::vector<RawPath>{gone});
}

namespace {

// The inventory of a fake home whose desktop lists the entries of `share` and finds
// programs in the home's ~/.local/bin, with the packages of `packages`.
ApplicationInventory desktopInventory(const FakeHome& h, const RawPath& share,
                                      std::shared_ptr<const DpkgDatabase> packages) {
    // Makes `share` the one system folder for desktop entries, in place of those of the machine.
    auto locations = DesktopApplicationDiscovery::Locations::forHome(
        h.home(), [&](std::string_view name) -> std::optional<std::string> {
            if (name == "XDG_DATA_DIRS")
                return share.bytes();
            return std::nullopt;
        });
    locations.systemFlatpak = h.path("system-flatpak");
    ApplicationInventory inventory =
        inventoryOf(h, std::make_shared<DesktopApplicationDiscovery>(locations, packages, nullptr));
    // Both places where entries are looked for: the user's own folder and the shared one. A test
    // that needs a single one overwrites this.
    inventory.roots = {locations.dataHome.appending("applications"), share.appending("applications")};
    // Receipts and packages come from the same database. Without one, both are null, which is
    // different from a database that lists no packages.
    inventory.receipts = packages ? std::make_shared<DpkgReceiptInventory>(packages) : nullptr;
    inventory.packages = packages;
    return inventory;
}

} // namespace

// Takes two snapshots of the same home data. Between them the packages and the desktop entries go,
// so a change in the leftovers can come from nothing else.
TEST(ApplicationInventory, DataOfInstalledProgramsIsNoLeftoverUntilTheirPackagesGo) {
    FakeHome h;
    // Debian's firefox-esr and a code editor's package, with their entries and programs.
    const RawPath share(h.tree.makeDirectory("usr/share"));
    const RawPath firefox(h.tree.writeFile("usr/lib/firefox-esr/firefox-esr", "\x7f"
                                                                              "ELF"));
    const RawPath code(h.tree.writeFile("usr/share/code/code", "\x7f"
                                                               "ELF"));
    const RawPath firefoxEntry(
        h.tree.writeFile("usr/share/applications/firefox-esr.desktop",
                         "[Desktop Entry]\nType=Application\nName=Firefox ESR\nExec=" + firefox.bytes() +
                             " %u\nIcon=firefox-esr\nStartupWMClass=Firefox-esr\n"));
    const RawPath codeEntry(
        h.tree.writeFile("usr/share/applications/code.desktop",
                         "[Desktop Entry]\nType=Application\nName=Visual Studio Code\nExec=" + code.bytes() +
                             " --unity-launch %F\nStartupWMClass=Code\n"));
    // Puts each file together with the folders above it. Folders shared by two files appear twice,
    // as nothing removes the repeats.
    auto listOf = [](const std::vector<RawPath>& files) {
        std::vector<std::string> listed;
        for (const RawPath& file : files) {
            std::vector<std::string> folders = withFolders(file);
            listed.insert(listed.end(), folders.begin(), folders.end());
        }
        return listed;
    };
    // The profiles and settings these programs keep in the home.
    const std::vector<RawPath> data{h.folder(".mozilla/firefox/abc.default-esr"),
                                    h.folder(".cache/mozilla/firefox/abc.default-esr"),
                                    h.folder(".config/Code"), h.folder(".vscode")};

    // Builds a new inventory for each state, with the package database as its one parameter, so
    // that both snapshots use the same rules and roots.
    auto inventoryWith = [&](std::shared_ptr<const DpkgDatabase> packages) {
        ApplicationInventory inventory = desktopInventory(h, share, std::move(packages));
        inventory.roots = {share.appending("applications")};
        // The bundled rules tie names such as .vscode to their programs. inventoryOf's empty set
        // would leave this test without those claims.
        inventory.rules = AppOwnershipRuleSet::bundledXdg().value();
        inventory.registry = std::make_shared<const DesktopEntryRegistry>(
            std::vector<RawPath>{h.home().appending(".local/share/flatpak"), h.path("system-flatpak")});
        return inventory;
    };

    const InventorySnapshot installed =
        inventoryWith(fakeDpkg(h, {{"firefox-esr", listOf({firefox, firefoxEntry})},
                                   {"code", listOf({code, codeEntry})}}))
            .snapshot(now);
    ASSERT_EQ(installed.applications.size(), 2u);
    EXPECT_EQ(paths(installed.orphans), std::vector<RawPath>{});
    // The rules' items: ~/.mozilla/firefox, ~/.cache/mozilla/firefox, ~/.config/Code, ~/.vscode.
    const std::vector<RawPath> items{*data[0].parent(), *data[1].parent(), data[2], data[3]};
    // An empty list of leftovers could also mean that the folders were never noticed. That each is
    // claimed shows they were assigned to an application.
    for (const RawPath& path : items)
        EXPECT_TRUE(installed.graph.claimedPaths.contains(path)) << path.bytes() << " belongs to its program";

    // Removed: the packages go, and their entries with them.
    ASSERT_EQ(::unlink(firefoxEntry.bytes().c_str()), 0);
    ASSERT_EQ(::unlink(codeEntry.bytes().c_str()), 0);
    const InventorySnapshot removed = inventoryWith(fakeDpkg(h, {})).snapshot(now);
    EXPECT_TRUE(removed.applications.empty());
    // The leftovers come sorted by path, while the items are in the order of the rules: .mozilla,
    // listed first here, moves behind .cache and .config.
    std::vector<RawPath> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(paths(removed.orphans), sorted);
    for (const OrphanCandidate& orphan : removed.orphans)
        EXPECT_EQ(orphan.confidence, OrphanCandidate::Confidence::high) << orphan.path.bytes();
}

// An entry may start a launcher and name a document as its argument. Were the document taken for
// the program, a plan to uninstall the entry would offer the user's own file for removal.
TEST(ApplicationInventory, ADocumentALauncherOpensIsNoPartOfAnyApplication) {
    FakeHome h;
    const RawPath share(h.tree.makeDirectory("share"));
    // Puts the launchers and wrappers where the desktop looks for programs in this fake home, and
    // marks them executable, so the result does not depend on what the machine has installed.
    for (const char* program : {"gio", "xdg-open", "nohup", "timeout", "brv-x"}) {
        const RawPath path = h.file(std::string(".local/bin/") + program, "#!/bin/sh\n");
        ::chmod(path.bytes().c_str(), 0755);
    }
    const RawPath report = h.file("Documents/report.pdf", "%PDF");
    const RawPath a = h.file("Documents/a.pdf", "%PDF");
    // Names the document as a plain path behind the launcher's own subcommand.
    const RawPath report_ =
        h.file(".local/share/applications/report.desktop",
               "[Desktop Entry]\nType=Application\nName=Report\nExec=gio open " + report.bytes() + "\n");
    // Names the document as a file URL. The path begins with a slash, so three slashes follow the
    // colon.
    h.file(".local/share/applications/a.desktop",
           "[Desktop Entry]\nType=Application\nName=A\nExec=xdg-open file://" + a.bytes() + "\n");
    // Two wrappers in a row, the second with an argument of its own. Both, and the 5, have to be
    // passed over to reach brv-x.
    h.file(".local/share/applications/x.desktop",
           "[Desktop Entry]\nType=Application\nName=X\nExec=nohup timeout 5 brv-x\n");

    const InventorySnapshot snapshot = desktopInventory(h, share, nullptr).snapshot(now);
    ASSERT_EQ(snapshot.applications.size(), 3u);
    for (const InstalledApplication& app : snapshot.applications) {
        SCOPED_TRACE(app.name);
        EXPECT_NE(app.path, report);
        EXPECT_NE(app.path, a);
        for (const FootprintItem& item : snapshot.graph.footprint(app.path).items) {
            // The first check refuses an item that is a document or a folder above one; the second
            // refuses whatever lies inside Documents.
            EXPECT_FALSE(item.path.isPrefix(report) || item.path.isPrefix(a)) << item.path.bytes();
            EXPECT_FALSE(h.path("home/Documents").isPrefix(item.path)) << item.path.bytes();
        }
        const UninstallPlan plan = snapshot.plan(app, now);
        for (const UninstallStep& step : plan.steps)
            EXPECT_FALSE(h.path("home/Documents").isPrefix(step.item.path)) << step.item.path.bytes();
    }
    // The entry alone is the application of a document; the wrappers' program is X's.
    const auto byName = [&](std::string_view name) {
        // The name has to be present, as the result of the search is used without comparing it to
        // the end. The count checked above and the three entries' names provide for that.
        return *std::find_if(snapshot.applications.begin(), snapshot.applications.end(),
                             [&](const InstalledApplication& app) { return app.name == name; });
    };
    EXPECT_EQ(byName("Report").path, report_);
    EXPECT_EQ(byName("X").path, h.path("home/.local/bin/brv-x"));
    // The plan for a document's entry holds a single step, the entry itself, so neither the
    // launcher nor the file it opens is touched.
    const UninstallPlan plan = snapshot.plan(byName("Report"), now);
    ASSERT_EQ(plan.steps.size(), 1u);
    EXPECT_EQ(plan.steps[0].item.path, report_);
}

// This machine's coreutils and procps, whose programs dpkg lists in either spelling of
// the merged /usr ("/bin/ls" beside "/usr/bin/head"): each package is one item set that
// every listed program of it shares.
TEST(ApplicationInventory, ProgramsOfOnePackageShareItInEitherSpelling) {
    // The test needs /bin to be a link into /usr and both packages to be listed under these names.
    // Elsewhere the paths below would not hold, so it is skipped.
    if (FileProbe::kind(RawPath("/bin")) != FileProbe::Kind::symlink ||
        !FileProbe::exists(RawPath("/var/lib/dpkg/info/coreutils.list")) ||
        !FileProbe::exists(RawPath("/var/lib/dpkg/info/procps.list")))
        GTEST_SKIP() << "no merged /usr with coreutils and procps from dpkg here";
    FakeHome h;
    const RawPath share(h.tree.makeDirectory("share"));
    // Exec holds a bare name, so each program has to be searched for and its spelling comes from
    // that search, not from the entry.
    for (const char* program : {"ls", "head", "top", "ps"})
        h.tree.writeFile(std::string("share/applications/") + program + ".desktop",
                         std::string("[Desktop Entry]\nType=Application\nName=") + program +
                             "\nExec=" + program + "\n");
    const InventorySnapshot snapshot = desktopInventory(h, share, DpkgDatabase::live()).snapshot(now);

    // Holds pointers into the snapshot's list, which is constant and outlives the map.
    std::map<std::string, const InstalledApplication*> byName;
    for (const InstalledApplication& app : snapshot.applications)
        byName[app.name] = &app;
    ASSERT_EQ(byName.size(), 4u);
    // Each pair comes from one package: ls and head from coreutils, ps and top from procps.
    const std::pair<const char*, const char*> pairs[] = {{"ls", "head"}, {"ps", "top"}};
    for (const auto& [one, other] : pairs) {
        SCOPED_TRACE(one);
        const InstalledApplication& a = *byName.at(one);
        const InstalledApplication& b = *byName.at(other);
        EXPECT_EQ(a.path, RawPath(std::string("/usr/bin/") + one));
        ASSERT_TRUE(snapshot.graph.receiptLinks.contains(a.path)) << "linked whatever spelling dpkg lists";
        ASSERT_TRUE(snapshot.graph.receiptLinks.contains(b.path));
        // Both programs must lead to the same package, whichever spelling its file list uses for
        // each of them.
        EXPECT_EQ(snapshot.graph.receiptLinks.at(a.path).front().packageIdentifier,
                  snapshot.graph.receiptLinks.at(b.path).front().packageIdentifier);
        // Sets, because the two footprints need to agree in what they contain and not in the order
        // of their items.
        std::set<RawPath> aItems, bItems;
        for (const FootprintItem& item : snapshot.graph.footprint(a.path).items) {
            aItems.insert(item.path);
            // Other programs need the same files, so no item may count as belonging to this one
            // alone.
            EXPECT_EQ(item.share(), FootprintItem::Share::shared) << item.path.bytes();
            EXPECT_FALSE(RawPath("/bin").isPrefix(item.path)) << "one spelling: " << item.path.bytes();
        }
        for (const FootprintItem& item : snapshot.graph.footprint(b.path).items)
            bItems.insert(item.path);
        EXPECT_EQ(aItems, bItems) << "the footprints agree";
        // Two empty footprints would also be equal. The lower bound shows that the files of the
        // package were really taken in.
        EXPECT_GT(aItems.size(), 10u);
        // Removing what ls shares would break head as well, so no step of the plan may be chosen
        // in advance.
        for (const UninstallStep& step : snapshot.plan(a, now).steps)
            EXPECT_FALSE(step.selectedByDefault) << step.item.path.bytes();
    }
}
