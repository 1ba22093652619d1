/*
 * Tests how the Xcode provider turns known folders, their measured sizes and the simctl runtime
 * listing into resources, notes, explanations and a recovery plan. Fixture fakes the machine: a
 * set of existing paths, a size table, running bundle IDs and a scripted runner that answers the
 * listing and records calls. A test sets the fields first and then calls environment() or
 * inspect(), because each environment is a snapshot of them. parseRuntimes, explain and
 * previewRecovery are also tested directly.
 */
#include "ProviderFakes.h"
#include "SystemDataInspector/XcodeStorageProvider.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

namespace {

using test::exited;
using test::succeeded;
using Runtime = XcodeStorageProvider::SimulatorRuntime;

const RawPath home("/Users/ann");
const std::string developer = "/Users/ann/Library/Developer/";
// Serves both as the key for the scripted answer and as the arguments expected in the recorded
// call; xcrun itself is the executable and not part of it.
const std::vector<std::string> listingCommand{"simctl", "list", "-j", "runtimes"};
const std::string runtimesNote =
    "Simulator runtime images are managed by Xcode; Brevanto never edits them. Use "
    "Xcode > Settings > Components or xcrun simctl.";
const std::string archivesNote =
    "Xcode archives are personal project artifacts and are never selected automatically.";

// An installed Xcode whose folders in `present` exist, with these sizes known, answering
// the runtime listing with `listing`.
struct Fixture {
    std::set<std::string> present;
    // A folder may be in present and missing here; it is then reported with an unknown size.
    std::map<RawPath, std::int64_t> sizes;
    // An empty but valid list by default, so a test that does not care about runtimes gets neither
    // runtime resources nor a failure note.
    ProviderCommandOutput listing = succeeded(R"j({"runtimes":[]})j");
    bool installed = true;
    std::set<std::string> running;

    // Shared with the environments made from this fixture, so a test can read the calls after the
    // provider has run.
    std::shared_ptr<test::ScriptedRunner> runner = std::make_shared<test::ScriptedRunner>();

    ProviderEnvironment environment() {
        runner->answer(listingCommand, listing);
        ProviderEnvironment environment = test::fakeEnvironment(home, runner);
        // A copy, which the lambda below captures by value. The provider therefore does not depend
        // on the fixture's set, and later changes to present do not reach an environment already
        // made.
        std::set<std::string> exists = present;
        if (installed)
            exists.insert("/Applications/Xcode.app");
        environment.exists = [exists](const RawPath& path) { return exists.contains(path.bytes()); };
        environment.measure = ProviderEnvironment::lookup(sizes);
        environment.runningBundleIDs = running;
        return environment;
    }
    // Builds a new environment and provider each time, so fields changed between two calls take
    // effect. value() throws if inspect failed, which fails the test.
    ProviderStorageReport inspect() { return XcodeStorageProvider(environment()).inspect().value(); }
};

} // namespace

TEST(XcodeStorageProvider, WithoutXcodeNothingIsLookedAtOrRun) {
    Fixture fixture;
    fixture.installed = false;
    // A folder that would otherwise be reported, which shows that the check for the application
    // comes first.
    fixture.present = {developer + "Xcode/DerivedData"};
    XcodeStorageProvider provider(fixture.environment());
    EXPECT_EQ(provider.identifier(), "xcode");
    EXPECT_EQ(provider.title(), "Xcode");
    EXPECT_EQ(provider.detect(), ProviderAvailability::notInstalled());
    auto report = provider.inspect();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->availability, ProviderAvailability::notInstalled());
    EXPECT_EQ(report->providerID, "xcode");
    EXPECT_EQ(report->observedAt, Date::fromSecondsSince1970(1'700'000'000));
    EXPECT_TRUE(report->resources.empty());
    EXPECT_TRUE(report->notes.empty());
    // Neither detect nor inspect may start a program when Xcode is absent.
    EXPECT_TRUE(fixture.runner->calls().empty());

    // On this machine's own file system: no Xcode here.
    ProviderEnvironment real = test::fakeEnvironment(home, fixture.runner);
    EXPECT_EQ(XcodeStorageProvider(real).detect(), ProviderAvailability::notInstalled());
    EXPECT_TRUE(fixture.runner->calls().empty());
}

TEST(XcodeStorageProvider, DerivedDataWhileXcodeRunsOrNot) {
    const std::string derived = developer + "Xcode/DerivedData";
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "not running");
        Fixture fixture;
        fixture.present = {derived};
        fixture.sizes = {{RawPath(derived), 5'000'000'000}};
        if (running)
            fixture.running = {"com.apple.dt.Xcode"};
        // Used for detect alone; the inspection below goes through a second provider that shares
        // the same runner.
        XcodeStorageProvider provider(fixture.environment());
        EXPECT_EQ(provider.detect(), ProviderAvailability::available());
        ProviderStorageReport report = fixture.inspect();
        EXPECT_EQ(report.availability, ProviderAvailability::available());
        ASSERT_EQ(report.resources.size(), 1u);
        const ManagedStorageResource& r = report.resources[0];
        // An id is made of the provider, the resource type and the path, joined by colons.
        EXPECT_EQ(r.id, "xcode:buildArtifact:" + derived);
        EXPECT_EQ(r.providerID, "xcode");
        EXPECT_EQ(r.title, "DerivedData");
        EXPECT_EQ(r.resourceType, "buildArtifact");
        EXPECT_EQ(r.path, RawPath(derived));
        EXPECT_EQ(r.reportedSize, 5'000'000'000);
        // Data in use keeps its reported size but gets no estimate: 5,000,000,000 bytes are
        // recoverable when Xcode is closed, and the value is unknown, not 0, while it runs.
        EXPECT_EQ(r.estimatedRecoverableSize,
                  running ? std::nullopt : std::optional<std::int64_t>(5'000'000'000));
        EXPECT_EQ(r.isInUse, running);
        EXPECT_EQ(r.isShared, false);
        EXPECT_EQ(r.supportedManagementAction, std::nullopt);
        EXPECT_FALSE(r.canExecute);
        // Both fixed notes come first and in this order; notes about the state follow them.
        std::vector<std::string> notes{runtimesNote, archivesNote};
        if (running)
            notes.push_back("Xcode is running; build data is marked in use.");
        EXPECT_EQ(report.notes, notes);
        auto calls = fixture.runner->calls();
        // One call in total, although detect ran as well, so detect does not ask for the listing.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].executable, "/usr/bin/xcrun");
        EXPECT_EQ(calls[0].arguments, listingCommand);
        EXPECT_EQ(calls[0].timeout, 6.0);
    }
}

TEST(XcodeStorageProvider, EveryFolderInTableOrder) {
    Fixture fixture;
    // Takes the paths from the provider's own table, so each folder in it exists and measures
    // 1,000 bytes. The expected list further down is written out by hand and would reveal a
    // changed or reordered table.
    for (const XcodeStorageProvider::Folder& folder : XcodeStorageProvider::folders(home)) {
        fixture.present.insert(folder.path.bytes());
        fixture.sizes[folder.path] = 1'000;
    }
    // Measured but never estimated: archives and devices; in use while running: build data only.
    fixture.running = {"com.apple.dt.Xcode"};
    // The folder still exists but has no size. It must stay in the report with an unknown size and
    // not vanish or count as 0.
    fixture.sizes.erase(RawPath(developer + "Xcode/DocumentationIndex"));
    ProviderStorageReport report = fixture.inspect();
    struct Expected {
        std::string type;
        std::string relative;
        std::optional<std::int64_t> size;
        std::optional<std::int64_t> estimate;
        bool inUse;
        bool shared;
    };
    // Estimates are missing here for different reasons: archives and devices never get one, and
    // build, support and documentation data lose theirs while Xcode runs. The simulator cache is
    // not marked in use, so it keeps its 1,000.
    const std::vector<Expected> expected{
        {"buildArtifact", "Xcode/DerivedData", 1'000, std::nullopt, true, false},
        {"archive", "Xcode/Archives", 1'000, std::nullopt, false, false},
        {"deviceSupport", "Xcode/iOS DeviceSupport", 1'000, std::nullopt, true, false},
        {"deviceSupport", "Xcode/macOS DeviceSupport", 1'000, std::nullopt, true, false},
        {"deviceSupport", "Xcode/watchOS DeviceSupport", 1'000, std::nullopt, true, false},
        {"documentation", "Xcode/DocumentationCache", 1'000, std::nullopt, true, false},
        {"documentation", "Xcode/DocumentationIndex", std::nullopt, std::nullopt, true, false},
        {"simulatorCache", "CoreSimulator/Caches", 1'000, 1'000, false, false},
        {"simulatorDevices", "CoreSimulator/Devices", 1'000, std::nullopt, false, true},
    };
    // Has to stop the test on a mismatch, since the loop and the checks after it index by
    // position.
    ASSERT_EQ(report.resources.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ManagedStorageResource& r = report.resources[i];
        const Expected& e = expected[i];
        EXPECT_EQ(r.id, "xcode:" + e.type + ":" + developer + e.relative);
        EXPECT_EQ(r.reportedSize, e.size) << e.relative;
        EXPECT_EQ(r.estimatedRecoverableSize, e.estimate) << e.relative;
        EXPECT_EQ(r.isInUse, e.inUse) << e.relative;
        EXPECT_EQ(r.isShared, e.shared) << e.relative;
    }
    // Positions follow the table above: 1 is the archives folder and 5 the documentation cache.
    EXPECT_EQ(report.resources[1].supportedManagementAction, "Manage in Xcode > Organizer.");
    EXPECT_EQ(report.resources[5].title, "Documentation cache");

    // Not running: archives and devices still carry no estimate; the rest do.
    fixture.running.clear();
    // The same fixture is inspected again; the second inspection sees the cleared set because
    // inspect() makes a new environment.
    ProviderStorageReport quiet = fixture.inspect();
    // DerivedData, iOS device support, the documentation cache and the simulator cache, one of
    // each kind that can have an estimate.
    for (std::size_t i : {0u, 2u, 5u, 7u})
        EXPECT_EQ(quiet.resources[i].estimatedRecoverableSize, 1'000) << i;
    // Archives (1) and devices (8) have none by rule, but the documentation index (6) has none
    // because its size was erased above.
    for (std::size_t i : {1u, 6u, 8u})
        EXPECT_EQ(quiet.resources[i].estimatedRecoverableSize, std::nullopt) << i;
}

TEST(XcodeStorageProvider, RuntimeListingOutcomes) {
    struct Case {
        const char* label;
        ProviderCommandOutput listing;
        std::vector<std::string> resourceIDs;
        std::vector<std::string> extraNotes;
    };
    // Expected in each case below: a listing that fails must not cost the folders that were found.
    const std::string derived = "xcode:buildArtifact:" + developer + "Xcode/DerivedData";
    // The second runtime has no name and no size and is not available, so the checks at the end
    // can look at the fallbacks.
    const std::string two =
        R"j({"runtimes":[{"identifier":"com.apple.iOS-17-0","name":"iOS 17.0","isAvailable":true,
        "sizeBytes":7000000000},{"identifier":"com.apple.watchOS-10","isAvailable":false}]})j";
    const std::string unreadable = "xcrun simctl list runtimes gave unreadable output; runtimes are unknown.";
    // The timed out case carries a complete listing and status -1, yet its runtimes are dropped
    // and the note speaks of the time limit, not the status. A program that did not start is
    // reported as status 127. The first 60 bytes of the listing end inside the first runtime's
    // name, so that text is not valid JSON. One element that is not an object makes the whole
    // listing unreadable.
    const std::vector<Case> cases{
        {"two runtimes",
         succeeded(two),
         {derived, "xcode:runtime:com.apple.iOS-17-0", "xcode:runtime:com.apple.watchOS-10"},
         {}},
        {"none", succeeded(R"j({"runtimes":[]})j"), {derived}, {}},
        {"timed out",
         ProviderCommandOutput{-1, two, true},
         {derived},
         {"xcrun simctl list runtimes timed out; runtimes are unknown."}},
        {"failed",
         exited(72),
         {derived},
         {"xcrun simctl list runtimes returned status 72; runtimes are unknown."}},
        {"not started",
         ProviderCommandOutput::notStarted(),
         {derived},
         {"xcrun simctl list runtimes returned status 127; runtimes are unknown."}},
        {"not JSON", succeeded("xcrun: error"), {derived}, {unreadable}},
        {"cut at the output cap", succeeded(two.substr(0, 60)), {derived}, {unreadable}},
        {"no runtimes member", succeeded(R"j({"devices":[]})j"), {derived}, {unreadable}},
        {"runtimes not a list", succeeded(R"j({"runtimes":{}})j"), {derived}, {unreadable}},
        {"an element not an object", succeeded(R"j({"runtimes":[1]})j"), {derived}, {unreadable}},
        {"top level a list", succeeded("[]"), {derived}, {unreadable}},
    };
    for (const Case& c : cases) {
        Fixture fixture;
        fixture.present = {developer + "Xcode/DerivedData"};
        fixture.listing = c.listing;
        ProviderStorageReport report = fixture.inspect();
        std::vector<std::string> ids;
        for (const ManagedStorageResource& r : report.resources)
            ids.push_back(r.id);
        EXPECT_EQ(ids, c.resourceIDs) << c.label;
        std::vector<std::string> notes{runtimesNote, archivesNote};
        // A note on the listing comes after the fixed notes, and a good listing adds none.
        notes.insert(notes.end(), c.extraNotes.begin(), c.extraNotes.end());
        EXPECT_EQ(report.notes, notes) << c.label;
    }

    // No folder is present in this fixture, so the runtimes are the only resources and start at
    // index 0.
    Fixture fixture;
    fixture.listing = succeeded(two);
    ProviderStorageReport report = fixture.inspect();
    ASSERT_EQ(report.resources.size(), 2u);
    const ManagedStorageResource& ios = report.resources[0];
    EXPECT_EQ(ios.title, "iOS 17.0");
    EXPECT_EQ(ios.resourceType, "simulatorRuntime");
    // A runtime is known from the listing alone, which gives no path.
    EXPECT_EQ(ios.path, std::nullopt);
    EXPECT_EQ(ios.reportedSize, 7'000'000'000);
    // Stays unknown although the size is known: a runtime is managed in Xcode and is not offered
    // as recoverable space.
    EXPECT_EQ(ios.estimatedRecoverableSize, std::nullopt);
    // Follows isAvailable from the listing, not whether Xcode runs; the fixture has no running
    // applications.
    EXPECT_EQ(ios.isInUse, true);
    EXPECT_EQ(ios.isShared, true);
    EXPECT_EQ(ios.removalConsequences,
              "Simulators of that platform version stop working until the runtime is downloaded again.");
    EXPECT_EQ(ios.supportedManagementAction, "Manage in Xcode > Settings > Components.");
    // Without a name, the identifier serves as the title.
    EXPECT_EQ(report.resources[1].title, "com.apple.watchOS-10");
    EXPECT_EQ(report.resources[1].isInUse, false);
    EXPECT_EQ(report.resources[1].reportedSize, std::nullopt);

    // Nothing found at all: the note that asks for a scan.
    Fixture empty;
    // Xcode is installed here but has no folders and an empty runtime list. The hint is the last
    // note, after the fixed ones.
    EXPECT_EQ(empty.inspect().notes.back(),
              "No Xcode storage folders were measured yet; scan the startup disk first.");
}

TEST(XcodeStorageProvider, RuntimeElements) {
    struct Case {
        const char* label;
        std::string element;
        // Empty when the element must be skipped without spoiling the rest of the listing.
        std::optional<Runtime> runtime;
    };
    // Just the identifier is required, as a text that is not empty. A bad name falls back to the
    // identifier, a bad availability to false and a bad size to unknown. A size written as 1.5e9
    // is accepted as 1,500,000,000. The unsigned value 18446744073709551615 is above the signed
    // 64-bit maximum of 9223372036854775807 and would turn into -1 if it were merely cast, so it
    // must become unknown.
    const std::vector<Case> cases{
        {"complete", R"j({"identifier":"r","name":"R","isAvailable":true,"sizeBytes":12})j",
         Runtime{"r", "R", true, 12}},
        {"no identifier", R"j({"name":"R"})j", std::nullopt},
        {"empty identifier", R"j({"identifier":"","name":"R"})j", std::nullopt},
        {"identifier not a text", R"j({"identifier":5})j", std::nullopt},
        {"no name", R"j({"identifier":"r"})j", Runtime{"r", "r", false, std::nullopt}},
        {"name not a text", R"j({"identifier":"r","name":3})j", Runtime{"r", "r", false, std::nullopt}},
        {"availability not a Boolean", R"j({"identifier":"r","isAvailable":"yes"})j",
         Runtime{"r", "r", false, std::nullopt}},
        {"a fractional size", R"j({"identifier":"r","sizeBytes":1.5e9})j",
         Runtime{"r", "r", false, 1'500'000'000}},
        {"a size beyond 64 bits", R"j({"identifier":"r","sizeBytes":1e30})j",
         Runtime{"r", "r", false, std::nullopt}},
        {"an unsigned size beyond 64 bits", R"j({"identifier":"r","sizeBytes":18446744073709551615})j",
         Runtime{"r", "r", false, std::nullopt}},
        {"a negative size", R"j({"identifier":"r","sizeBytes":-5})j", Runtime{"r", "r", false, std::nullopt}},
        {"a size as text", R"j({"identifier":"r","sizeBytes":"12"})j",
         Runtime{"r", "r", false, std::nullopt}},
    };
    for (const Case& c : cases) {
        auto parsed = XcodeStorageProvider::parseRuntimes(succeeded(R"j({"runtimes":[)j" + c.element + "]}"));
        ASSERT_TRUE(parsed.has_value()) << c.label;
        std::vector<Runtime> expected;
        // A skipped element leaves an empty list, which differs from the missing value that stands
        // for an unreadable listing.
        if (c.runtime)
            expected.push_back(*c.runtime);
        EXPECT_EQ(*parsed, expected) << c.label;
    }
    // The text is a valid list in both checks, so the exit status 1 alone, and below it the
    // timeout alone with status 0, must each be enough to reject the output.
    EXPECT_EQ(XcodeStorageProvider::parseRuntimes(exited(1, R"j({"runtimes":[]})j")), std::nullopt);
    EXPECT_EQ(XcodeStorageProvider::parseRuntimes(ProviderCommandOutput{0, R"j({"runtimes":[]})j", true}),
              std::nullopt);
}

TEST(XcodeStorageProvider, ExplanationAndPlan) {
    Fixture fixture;
    XcodeStorageProvider provider(fixture.environment());
    // The last pair differs from "buildArtifact" in its first letter only: types are matched by
    // exact case, and an unknown type is not called rebuildable.
    for (auto [type, rebuildable] : std::vector<std::pair<std::string, bool>>{{"archive", false},
                                                                              {"simulatorCache", true},
                                                                              {"buildArtifact", true},
                                                                              {"deviceSupport", true},
                                                                              {"documentation", true},
                                                                              {"simulatorDevices", false},
                                                                              {"simulatorRuntime", false},
                                                                              {"BuildArtifact", false}}) {
        ManagedStorageResource resource;
        resource.id = "xcode:" + type;
        resource.resourceType = type;
        resource.removalConsequences = "Consequence.";
        // The consequence is passed through from the resource, while the text about the scan index
        // is the same for each type.
        EXPECT_EQ(provider.explain(resource),
                  (StorageExplanation{resource.id, "Xcode storage measured from the scan index.",
                                      "Consequence.", rebuildable, false}))
            << type;
    }
    ManagedStorageResource archive;
    archive.id = "xcode:archive:x";
    auto plan = provider.previewRecovery({archive});
    ASSERT_TRUE(plan.has_value());
    // A resource without an estimate adds 0 to the sum; it does not make the plan fail or the
    // total unknown.
    EXPECT_EQ(plan->estimatedRecoverableBytes, 0);
    EXPECT_EQ(plan->resourceIDs, (std::vector<std::string>{"xcode:archive:x"}));
    // The steps cover build data and simulators although just an archive was passed, so they do
    // not depend on the chosen resources.
    EXPECT_EQ(plan->steps,
              (std::vector<std::string>{
                  "Quit Xcode before removing build or device support data.",
                  "Remove DerivedData and device support folders through the Cleanup page rules.",
                  "Manage simulator devices and runtimes in Xcode > Window > Devices and "
                  "Simulators / Settings > Components."}));
    EXPECT_EQ(plan->notes,
              (std::vector<std::string>{"Archives and simulator devices are never preselected."}));
    EXPECT_FALSE(plan->canExecute);
    archive.estimatedRecoverableSize = 7;
    ManagedStorageResource cache = archive;
    cache.estimatedRecoverableSize = 5;
    // The plan adds the estimates as the resources carry them, 7 + 5 = 12, and does not leave one
    // out because its id speaks of an archive. Both resources have the same id here, and they
    // still count separately.
    EXPECT_EQ(provider.previewRecovery({archive, cache})->estimatedRecoverableBytes, 12);
}

} // namespace brevanto
