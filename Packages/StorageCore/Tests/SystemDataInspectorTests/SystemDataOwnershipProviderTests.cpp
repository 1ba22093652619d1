/*
 * Checks how an application inventory becomes a list of owned paths: which footprint items are
 * kept, who owns a path claimed twice, and how the shared, running and protected marks are set.
 * Two cases hand the provider a fake inventory through a source callback and compare the snapshot
 * it returns with expected values; its footprints point into a temporary tree. The last case
 * drives a real inventory object with fixed discovery and process answers instead. Items whose
 * path does not exist are dropped, so the folders have to be created before the provider reads.
 */
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/SystemDataOwnershipProvider.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace brevanto {
namespace {

using K = AssociatedItemKind;
using Source = OwnershipEvidence::Source;

// A fixed time, so that a test can tell the inventory's own time in observedAt from the moment of
// the read.
const Date takenAt = Date::fromSecondsSince1970(1'800'000'000);

// Leaving out the protection gives an application that carries no mark of its own, which is how
// Safari is set up below although its paths are expected to have a protected owner.
InstalledApplication application(const char* path, std::optional<std::string> identifier, std::string name,
                                 std::optional<InstalledApplication::Protection> protection = std::nullopt) {
    InstalledApplication app;
    app.path = RawPath(path);
    app.bundleIdentifier = std::move(identifier);
    app.name = std::move(name);
    app.protection = protection;
    return app;
}

// The two helpers differ in strength, and the table of owned paths relies on that: a strong text
// is chosen over a weak one that stands before it.
OwnershipEvidence weak(std::string detail) {
    return {Source::nameMatch, EvidenceStrength::weak, std::move(detail)};
}
OwnershipEvidence strong(std::string detail) {
    return {Source::exactBundleIdentifier, EvidenceStrength::strong, std::move(detail)};
}

// Makes the folder on disk unless create is false; then only the path is formed, which gives a
// claim on something that does not exist. Evidence may stay empty, so that the provider has to
// word its own.
FootprintItem item(const test::TempTree& tree, std::string_view relative, K kind,
                   std::vector<OwnershipEvidence> evidence = {}, bool create = true) {
    FootprintItem out;
    out.path = RawPath(create ? tree.makeDirectory(relative) : tree.path(relative));
    out.kind = kind;
    out.evidence = std::move(evidence);
    return out;
}

// An inventory whose footprints are written out: five applications in inventory order
// (an editor, a viewer, Safari by name only, a marked part of the system, a tool without
// an identifier), claiming folders of a temporary tree.
struct FakeInventory {
    test::TempTree tree;
    // The locations are plain paths outside the temporary tree; what the provider finds here comes
    // from the footprints written out below.
    InventorySnapshot snapshot{.locations =
                                   LibraryLocations(RawPath("/home/u"), std::nullopt, RawPath("/etc"))};

    InstalledApplication editor = application("/apps/editor", "org.example.Editor", "Editor");
    InstalledApplication viewer = application("/apps/viewer", "org.example.Viewer", "Viewer");
    InstalledApplication safari = application("/apps/safari", "com.apple.Safari", "Safari");
    InstalledApplication settings = application("/apps/settings", "org.gnome.Settings", "Settings",
                                                InstalledApplication::Protection::systemVolume);
    InstalledApplication tool = application("/apps/Tool.AppImage", std::nullopt, "tool");

    // The order of the applications matters: when two claim one path, the earlier one becomes its
    // owner, so the editor has to stand before the viewer.
    FakeInventory() {
        snapshot.takenAt = takenAt;
        snapshot.applications = {editor, viewer, safari, settings, tool};
        snapshot.problems = {"Running processes could not be listed."};
        snapshot.orphans = {OrphanCandidate{.path = RawPath("/home/u/.cache/org.gone.App"),
                                            .kind = K::caches,
                                            .bundleIdentifier = "org.gone.App",
                                            .confidence = OrphanCandidate::Confidence::high,
                                            .reasons = {"r"},
                                            .caveats = {}}};
        // The viewer runs from inside its bundle; the tool's bundle is the program itself.
        snapshot.processes.all = {{11, RawPath("/apps/viewer/bin/viewer")},
                                  {12, RawPath("/apps/Tool.AppImage")}};

        // One folder claimed by two applications. The viewer's item is a copy with the same path
        // and kind and only the evidence replaced, so the evidence in the result shows whose claim
        // won.
        FootprintItem sharedCache =
            item(tree, "c/shared", K::caches, {strong("Named by org.example.Editor.")});
        FootprintItem viewerCache = sharedCache;
        viewerCache.evidence = {strong("Named by org.example.Viewer.")};
        // Shared by declaration alone: no other footprint lists this folder and it names no other
        // owner.
        FootprintItem declared =
            item(tree, "d/declared", K::applicationSupport, {strong("Rule says shared.")});
        declared.declaredShared = true;
        // Shared because the item itself names the editor as another owner, although only the
        // viewer's footprint lists it.
        FootprintItem others = item(tree, "d/others", K::groupContainer, {strong("Group of both.")});
        others.otherOwners = {editor.path};

        // The six items below k/ have kinds that are not listed, so they are dropped although
        // their folders exist, and "gone" is dropped because it was never created. The item
        // d/editor has its weak evidence first, so taking simply the first text would fail;
        // logs/deep has two strong ones, of which the first is expected.
        footprint(editor, {
                              item(tree, "d/editor", K::applicationSupport,
                                   {weak("Name resembles Editor."), strong("Named by org.example.Editor.")}),
                              item(tree, "d/editor/logs/deep", K::logs,
                                   {strong("First strong."), strong("Second strong."), weak("Weak last.")}),
                              sharedCache,
                              item(tree, "gone", K::applicationSupport, {strong("Vanished.")}, false),
                              item(tree, "k/bundle", K::bundle),
                              item(tree, "k/preferences", K::preferences),
                              item(tree, "k/agent", K::launchAgent),
                              item(tree, "k/daemon", K::launchDaemon),
                              item(tree, "k/helper", K::privilegedHelper),
                              item(tree, "k/package", K::installedByPackage),
                          });
        // The cookies have nothing but weak evidence, which is then used rather than a generated
        // sentence.
        footprint(viewer,
                  {viewerCache, declared, others, item(tree, "w/cookies", K::cookies, {weak("Only weak.")})});
        // The shallowest path of the whole tree with a protected owner: sorted by depth alone it
        // would come first, so it proves that protection is compared before depth.
        footprint(safari, {item(tree, "s", K::container, {strong("Safari's container.")})});
        footprint(settings, {item(tree, "p/state", K::savedState, {strong("Settings state.")})});
        // No evidence at all, so the expected text is built from the application's name.
        footprint(tool, {item(tree, "t/data", K::toolData)});
    }

    // Keyed by the application's path and not by its identifier, since the tool has none. A second
    // call for the same application would replace its items.
    void footprint(const InstalledApplication& app, std::vector<FootprintItem> items) {
        snapshot.graph.footprints[app.path] =
            ApplicationFootprint{.application = app.path, .items = std::move(items)};
    }

    // The callback ignores the date it is given, so takenAt stays fixed. It holds a pointer to
    // this object and copies the snapshot at each call: the inventory has to outlive it, and
    // changes made before the call are seen.
    SystemDataOwnershipProvider::InventorySource source() const {
        return [this](Date) { return snapshot; };
    }
};

TEST(SystemDataOwnershipProvider, ListedKinds) {
    const std::set<K> listed{K::applicationSupport,
                             K::caches,
                             K::container,
                             K::groupContainer,
                             K::applicationScripts,
                             K::savedState,
                             K::httpStorage,
                             K::webKitData,
                             K::cookies,
                             K::logs,
                             K::toolData};
    EXPECT_EQ(SystemDataOwnershipProvider::listedKinds(), listed);
    // Repeats the comparison kind by kind, so that a failure names the kind that differs.
    for (K kind : allCases<K>())
        EXPECT_EQ(SystemDataOwnershipProvider::listedKinds().contains(kind), listed.contains(kind))
            << rawValue(kind);
}

// The edge cases of attribution as one table: every owned path in its sorted place, with
// its owner, sharing, running and protection marks and the evidence chosen.
TEST(SystemDataOwnershipProvider, OwnedPathsOfAFakeInventory) {
    const FakeInventory inventory;
    const test::TempTree& tree = inventory.tree;
    // No running set is given, so what counts as running comes from the process list alone.
    const AppOwnershipSnapshot snapshot = SystemDataOwnershipProvider::read(inventory.source(), std::nullopt);

    struct Row {
        std::string relative;
        std::string owner;
        K kind;
        bool shared;
        bool running;
        bool protectedOwner;
        std::string evidence;
    };
    // Seventeen items are claimed: six of unlisted kinds, one missing folder and the viewer's
    // second claim on the shared cache fall away, which leaves these nine. The running mark
    // follows the owner, so c/shared is not running although the viewer, which also claims it, is.
    const std::vector<Row> rows{
        // Unprotected owners first, shallow before deep, then by bytes.
        {"c/shared", "Editor", K::caches, true, false, false, "Named by org.example.Editor."},
        {"d/declared", "Viewer", K::applicationSupport, true, true, false, "Rule says shared."},
        {"d/editor", "Editor", K::applicationSupport, false, false, false, "Named by org.example.Editor."},
        {"d/others", "Viewer", K::groupContainer, true, true, false, "Group of both."},
        {"t/data", "tool", K::toolData, false, true, false,
         "Claimed by the installed application " + Sentence::value("tool") + "."},
        {"w/cookies", "Viewer", K::cookies, false, true, false, "Only weak."},
        {"d/editor/logs/deep", "Editor", K::logs, false, false, false, "First strong."},
        // Protected owners last, even the shallowest path of all.
        {"s", "Safari", K::container, false, false, true, "Safari's container."},
        {"p/state", "Settings", K::savedState, false, false, true, "Settings state."},
    };
    // Has to stop the test on a mismatch, because the loop indexes both lists with the same
    // number.
    ASSERT_EQ(snapshot.ownedPaths.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const AppOwnedPath& owned = snapshot.ownedPaths[i];
        EXPECT_EQ(owned.path, RawPath(tree.path(row.relative))) << i;
        EXPECT_EQ(owned.ownerDisplayName, row.owner) << row.relative;
        EXPECT_EQ(owned.kind, row.kind) << row.relative;
        EXPECT_EQ(owned.isShared, row.shared) << row.relative;
        EXPECT_EQ(owned.isRunning, row.running) << row.relative;
        EXPECT_EQ(owned.isProtectedOwner, row.protectedOwner) << row.relative;
        EXPECT_EQ(owned.evidence, row.evidence) << row.relative;
    }
    const AppOwnedPath& first = snapshot.ownedPaths[0];
    EXPECT_EQ(first.ownerBundleIdentifier, "org.example.Editor");
    EXPECT_EQ(first.ownerApplicationPath, RawPath("/apps/editor"));
    // Index 4 is t/data: an owner without an identifier is still named, but its identifier stays
    // unset.
    EXPECT_EQ(snapshot.ownedPaths[4].ownerBundleIdentifier, std::nullopt);

    // The shared cache is owned once but listed as a cache of both applications.
    const RawPath sharedCache(tree.path("c/shared"));
    // Two entries in all, both the same path: the leftover below .cache is of the caches kind too,
    // yet it is not among them.
    EXPECT_EQ(std::ranges::count(snapshot.cachePaths, sharedCache), 2);
    EXPECT_EQ(snapshot.cachePaths.size(), 2u);

    // Running: the viewer's process is inside its bundle; the tool has no identifier to add.
    EXPECT_EQ(snapshot.runningBundleIdentifiers, (std::set<std::string>{"org.example.Viewer"}));
    EXPECT_EQ(snapshot.installedApplications, inventory.snapshot.applications);
    EXPECT_EQ(snapshot.leftovers, inventory.snapshot.orphans);
    EXPECT_EQ(snapshot.problems, inventory.snapshot.problems);
    EXPECT_EQ(snapshot.observedAt, takenAt);
}

TEST(SystemDataOwnershipProvider, GivenRunningSetAndExistence) {
    const FakeInventory inventory;
    // The caller's set names the editor; the set is kept and the viewer is added.
    const AppOwnershipSnapshot snapshot = SystemDataOwnershipProvider::read(
        inventory.source(), std::set<std::string>{"org.example.Editor", "bash"});
    // "bash" matches no installed application and is kept all the same. The editor has no process,
    // so its running mark below can only come from the given set.
    EXPECT_EQ(snapshot.runningBundleIdentifiers,
              (std::set<std::string>{"bash", "org.example.Editor", "org.example.Viewer"}));
    for (const AppOwnedPath& owned : snapshot.ownedPaths)
        if (owned.ownerDisplayName == "Editor") {
            EXPECT_TRUE(owned.isRunning) << owned.path.bytes();
        }

    // An application without an identifier is looked up as the empty text.
    FakeInventory quiet;
    // With no processes left, the viewer and the tool can no longer count as running through their
    // own programs; only the given set decides.
    quiet.snapshot.processes.all.clear();
    const AppOwnershipSnapshot byEmpty =
        SystemDataOwnershipProvider::read(quiet.source(), std::set<std::string>{""});
    for (const AppOwnedPath& owned : byEmpty.ownedPaths)
        EXPECT_EQ(owned.isRunning, owned.ownerDisplayName == "tool") << owned.path.bytes();

    // Only what exists becomes an owned path; the first application still wins.
    const RawPath onlyOne(inventory.tree.path("c/shared"));
    // The predicate takes the place of the look at the disk. Both claims on c/shared pass it, and
    // of the nine owned paths only this one is left.
    const AppOwnershipSnapshot filtered = SystemDataOwnershipProvider::fromSnapshot(
        inventory.snapshot, std::nullopt, [&](const RawPath& path) { return path == onlyOne; });
    ASSERT_EQ(filtered.ownedPaths.size(), 1u);
    EXPECT_EQ(filtered.ownedPaths[0].ownerDisplayName, "Editor");
    EXPECT_EQ(filtered.cachePaths.size(), 2u);
}

TEST(SystemDataOwnershipProvider, EmptyInventory) {
    const AppOwnershipSnapshot snapshot = SystemDataOwnershipProvider::read(
        [](Date now) {
            // Hands back the date it received, so the check on observedAt shows that the provider
            // passes the current time to its source. The 600 seconds leave room for a slow run.
            return InventorySnapshot{
                .locations = LibraryLocations(RawPath("/h"), std::nullopt, RawPath("/etc")), .takenAt = now};
        },
        std::nullopt);
    EXPECT_TRUE(snapshot.ownedPaths.empty());
    EXPECT_TRUE(snapshot.cachePaths.empty());
    EXPECT_TRUE(snapshot.runningBundleIdentifiers.empty());
    EXPECT_NEAR(snapshot.observedAt.secondsSince1970, Date::now().secondsSince1970, 600);
}

// Answers with the list set by the test whatever folders it is asked to search, and never with an
// error.
class FixedDiscovery final : public ApplicationInventoryProviding {
public:
    std::vector<InstalledApplication> applications;
    std::expected<std::vector<InstalledApplication>, InterfaceError>
    discoverApplications(const std::vector<RawPath>&) override {
        return applications;
    }
};

// Always has an answer, even an empty one, so the inventory never meets a process list that could
// not be read.
class FixedProcesses final : public ProcessListing {
public:
    ProcessSnapshot snapshot{};
    std::optional<ProcessSnapshot> runningProcesses() const override { return snapshot; }
};

// The whole road over a real inventory run on a fake home: the resolver finds the
// application's XDG folders by its identifier.
TEST(SystemDataOwnershipProvider, ReadsAnInjectedInventory) {
    test::TempTree tree;
    const RawPath home(tree.makeDirectory("home"));
    const RawPath bundle(tree.makeDirectory("apps/editor"));
    const RawPath cache(tree.makeDirectory("home/.cache/org.example.Editor"));
    const RawPath data(tree.makeDirectory("home/.local/share/org.example.Editor"));
    // All folders lie below the fake home, but only the cache and the data folder get an entry for
    // the editor, so exactly two paths are expected.
    LibraryLocations locations = LibraryLocations::forXdg(
        home,
        XdgFolders{home.appending(".config"), home.appending(".local").appending("share"),
                   home.appending(".cache"), home.appending(".local").appending("state"), std::nullopt});
    // Moves the system-wide location into the temporary tree as well, so that the machine's own
    // /etc does not enter the result.
    locations.systemLibrary = RawPath(tree.path("etc"));
    auto discovery = std::make_shared<FixedDiscovery>();
    discovery->applications = {application(bundle.bytes().c_str(), "org.example.Editor", "Editor")};
    discovery->applications[0].discoveryRoot = RawPath(tree.path("apps"));
    auto processes = std::make_shared<FixedProcesses>();
    // The program lies inside the bundle folder, which is what makes the editor count as running.
    processes->snapshot.all = {{5, bundle.appending("editor")}};
    ApplicationInventory inventory({RawPath(tree.path("apps"))}, locations, discovery, nullptr, processes,
                                   nullptr, AppOwnershipRuleSet{});
    // Replaces the reading of jobs with an empty answer, so the result does not depend on the
    // machine that runs the test.
    inventory.readJobs = [](const LibraryLocations&) { return std::vector<LaunchdJob>{}; };

    // Without a source callback the provider reads the inventory passed as the third argument.
    const AppOwnershipSnapshot snapshot =
        SystemDataOwnershipProvider::read(std::nullopt, std::nullopt, inventory);
    std::vector<RawPath> paths;
    for (const AppOwnedPath& owned : snapshot.ownedPaths) {
        paths.push_back(owned.path);
        EXPECT_TRUE(owned.isRunning);
        EXPECT_FALSE(owned.isProtectedOwner);
        EXPECT_FALSE(owned.evidence.empty());
    }
    // The cache comes first because it is shallower: home/.cache/x has three parts below the tree,
    // home/.local/share/x has four.
    EXPECT_EQ(paths, (std::vector<RawPath>{cache, data}));
    EXPECT_EQ(snapshot.cachePaths, std::vector<RawPath>{cache});
    EXPECT_EQ(snapshot.runningBundleIdentifiers, std::set<std::string>{"org.example.Editor"});
    EXPECT_EQ(snapshot.problems, std::vector<std::string>{});
}

} // namespace
} // namespace brevanto
