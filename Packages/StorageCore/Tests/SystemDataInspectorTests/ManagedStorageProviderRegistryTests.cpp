// The registry's order and its failures, the paths a pass sizes first, and whole passes
// over a real home folder in a temporary tree, sized by walks as a pass without an index
// sizes them.

#include "CleanupEngine/CleanupRuleSet.h"
#include "CleanupEngineTests/ProcessHelpers.h"
#include "NamedSleep.h"
#include "ProviderFakes.h"
#include "SystemDataInspector/BrowserStorageProvider.h"
#include "SystemDataInspector/CreativeStorageProvider.h"
#include "SystemDataInspector/LocalModelStorageProvider.h"
#include "SystemDataInspector/ManagedStorageProviderRegistry.h"
#include "SystemDataInspector/PackageManagerStorageProvider.h"
#include "SystemDataInspector/ProviderBoundedMeasurement.h"
#include "SystemDataInspector/ProviderPaths.h"
#include "SystemDataInspector/StaticStorageProvider.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace brevanto {

namespace {

using test::FakeHome;
using test::titles;

/// A provider of a fixed report that counts how often it is asked, and fails when told.
class CountingProvider final : public ManagedStorageProvider {
public:
    enum class Failure { none, error, exception };

    CountingProvider(std::string identifier, Failure failure = Failure::none)
        : identifier_(std::move(identifier))
        , failure_(failure) {}

    std::string identifier() const override { return identifier_; }
    std::string title() const override { return identifier_; }
    ProviderAvailability detect() override { return ProviderAvailability::available(); }
    // Counts the call before any failure, so a failed attempt shows up in asked too. A successful
    // report has nothing filled in but the identifier.
    std::expected<ProviderStorageReport, InterfaceError> inspect() override {
        ++asked;
        if (failure_ == Failure::exception)
            throw std::runtime_error("broken");
        if (failure_ == Failure::error)
            return std::unexpected(InterfaceError{});
        ProviderStorageReport report;
        report.providerID = identifier_;
        return report;
    }
    StorageExplanation explain(const ManagedStorageResource&) override { return {}; }
    std::expected<ManagedRecoveryPlan, InterfaceError>
    previewRecovery(const std::vector<ManagedStorageResource>&) override {
        return ManagedRecoveryPlan{};
    }

    int asked = 0;

private:
    std::string identifier_;
    Failure failure_;
};

std::vector<std::string> providerIDs(const std::vector<ProviderStorageReport>& reports) {
    std::vector<std::string> ids;
    for (const ProviderStorageReport& report : reports)
        ids.push_back(report.providerID);
    return ids;
}

// Returns the first match as a pointer into the report, valid only while the report and its
// resources stay unchanged, or null when no resource has the identifier.
const ManagedStorageResource* resourceWithID(const ProviderStorageReport& report, const std::string& id) {
    for (const ManagedStorageResource& resource : report.resources)
        if (resource.id == id)
            return &resource;
    return nullptr;
}

/// The rule identifiers a text names after "rule ": "(rule a, b or c)" names a, b and c.
std::vector<std::string> namedRules(std::string_view text) {
    std::vector<std::string> ids;
    // Searching on from the next character finds further lists in the same text. An identifier
    // named twice is returned twice.
    for (std::size_t at = text.find("rule "); at != std::string_view::npos; at = text.find("rule ", at + 1)) {
        std::string_view rest = text.substr(at + 5);
        while (!rest.empty()) {
            std::size_t length = 0;
            // Takes the longest run of lower-case letters, digits and hyphens; a bracket, space or
            // full stop ends it.
            while (length < rest.size() &&
                   ((rest[length] >= 'a' && rest[length] <= 'z') ||
                    (rest[length] >= '0' && rest[length] <= '9') || rest[length] == '-'))
                ++length;
            // Only a word with a hyphen counts as an identifier, which keeps prose after the
            // marker out. From "rule vscode-caches or slack-caches)" come two identifiers, then
            // the bracket gives a length of 0 and ends the list. Where a comma is followed by
            // "or", that bare word has no hyphen and ends the list there.
            if (length == 0 || rest.substr(0, length).find('-') == std::string_view::npos)
                break;
            ids.emplace_back(rest.substr(0, length));
            rest.remove_prefix(length);
            for (std::string_view joint : {", ", " or "})
                if (rest.starts_with(joint)) {
                    rest.remove_prefix(joint.size());
                    // Leaves only the loop over the joints; the outer loop goes on with the next
                    // word. Without a joint, the next round starts on a character that is no part
                    // of an identifier and stops.
                    break;
                }
        }
    }
    return ids;
}

} // namespace

TEST(ManagedStorageProviderRegistry, TheSixProvidersInOrder) {
    // Only names are read here; nothing is inspected. The order matters beyond this test, since
    // the pass over a real home folder picks reports by position.
    ManagedStorageProviderRegistry registry(test::fakeEnvironment(RawPath("/home/ann"), nullptr));
    std::vector<std::string> identifiers;
    std::vector<std::string> names;
    for (const auto& provider : registry.providers) {
        identifiers.push_back(provider->identifier());
        names.push_back(provider->title());
    }
    EXPECT_EQ(identifiers,
              (std::vector<std::string>{"docker", "xcode", "models", "packages", "creative", "browsers"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Docker", "Xcode", "Local AI models", "Developer tools",
                                               "Creative applications", "Browsers"}));
}

// The failing provider stands between two working ones, so the third report shows that the pass
// goes on after a failure.
TEST(ManagedStorageProviderRegistry, AFailingProviderIsLeftOut) {
    for (CountingProvider::Failure failure :
         {CountingProvider::Failure::error, CountingProvider::Failure::exception}) {
        std::vector<std::unique_ptr<ManagedStorageProvider>> providers;
        providers.push_back(std::make_unique<CountingProvider>("first"));
        providers.push_back(std::make_unique<CountingProvider>("second", failure));
        providers.push_back(std::make_unique<CountingProvider>("third"));
        ManagedStorageProviderRegistry registry(std::move(providers));
        EXPECT_EQ(providerIDs(registry.reports()), (std::vector<std::string>{"first", "third"}));
        // Asked for by name, a failing provider gives the same empty result as an unknown one.
        EXPECT_EQ(registry.report("second"), std::nullopt);
        EXPECT_EQ(registry.report("third")->providerID, "third");
    }
    EXPECT_TRUE(ManagedStorageProviderRegistry(std::vector<std::unique_ptr<ManagedStorageProvider>>{})
                    .reports()
                    .empty());
}

TEST(ManagedStorageProviderRegistry, OneReportByItsExactIdentifier) {
    std::vector<std::unique_ptr<ManagedStorageProvider>> providers;
    auto docker = std::make_unique<CountingProvider>("docker");
    auto models = std::make_unique<CountingProvider>("models");
    // Taken before the move, which leaves docker and models null. The objects themselves stay
    // where they are, so the pointers hold as long as the registry does.
    CountingProvider* dockerAsked = docker.get();
    CountingProvider* modelsAsked = models.get();
    providers.push_back(std::move(docker));
    providers.push_back(std::move(models));
    ManagedStorageProviderRegistry registry(std::move(providers));
    EXPECT_EQ(registry.report("Docker"), std::nullopt);
    EXPECT_EQ(registry.report("none"), std::nullopt);
    // A name that matches nothing inspects nobody. This has to be read before the successful
    // lookup below raises the count.
    EXPECT_EQ(dockerAsked->asked, 0);
    ASSERT_TRUE(registry.report("docker").has_value());
    EXPECT_EQ(dockerAsked->asked, 1);
    EXPECT_EQ(modelsAsked->asked, 0) << "only the provider asked for is inspected";

    ManagedStorageProviderRegistry six(test::fakeEnvironment(RawPath("/home/ann"), nullptr));
    EXPECT_EQ(six.report("Docker"), std::nullopt);
    std::optional<ProviderStorageReport> report = six.report("docker");
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->providerID, "docker");
    // A known provider whose application is absent still gives a report; the empty result is kept
    // for unknown and failing ones.
    EXPECT_EQ(report->availability, ProviderAvailability::notInstalled());
}

TEST(ProviderPaths, CandidatesOnMacOS) {
    const RawPath home("/Users/ann");
    std::vector<RawPath> paths = ProviderPaths::darwinCandidatePaths(home);
    // The positions pin the groups: 9 to 14 run from the first model root to the last, and 15 to
    // 17 close the list of 18. A path inserted earlier shifts every later index.
    ASSERT_EQ(paths.size(), 18u);
    EXPECT_EQ(paths.front(), RawPath("/Users/ann/Library/Developer/Xcode/DerivedData"));
    EXPECT_EQ(paths[8], RawPath("/Users/ann/Library/Developer/CoreSimulator/Devices"));
    EXPECT_EQ(paths[9], RawPath("/Users/ann/.ollama/models"));
    EXPECT_EQ(paths[14], RawPath("/Users/ann/.cache/llama.cpp"));
    // Every container engine's storage: which one a pass asks about depends on the engine.
    EXPECT_EQ(paths[15],
              RawPath("/Users/ann/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw"));
    EXPECT_EQ(paths[16], RawPath("/Users/ann/.orbstack/data/data.img"));
    EXPECT_EQ(paths[17], RawPath("/Users/ann/.colima"));
}

TEST(ProviderPaths, CandidatesOnLinuxAreEveryFixedFolderAsked) {
    FakeHome home;
    std::vector<RawPath> paths = ProviderPaths::linuxCandidatePaths(home.home);
    EXPECT_EQ(ProviderPaths::candidatePaths(home.home), paths);
    ASSERT_EQ(paths.size(), 32u);
    EXPECT_EQ(paths[0], home.at(".ollama/models"));
    EXPECT_EQ(paths[6], RawPath("/usr/share/ollama/.ollama/models"));
    EXPECT_EQ(paths[7], home.at(".docker/desktop/vms/0/data/Docker.raw"));
    EXPECT_EQ(paths[8], home.at(".colima"));
    EXPECT_EQ(paths[10], home.at(".local/share/docker"));
    EXPECT_EQ(paths[11], RawPath("/var/lib/docker"));
    EXPECT_EQ(paths[12], home.at(".cache/Homebrew"));
    EXPECT_EQ(paths[29], home.at(".cache/go-build"));
    EXPECT_EQ(paths[30], home.at(".local/share/DaVinciResolve"));
    EXPECT_EQ(paths[31], home.at(".local/share/Steam/steamapps"));

    // Every folder the Linux providers size is among them.
    std::set<RawPath> candidates(paths.begin(), paths.end());
    // A second home with the same default path as the first. The two have to agree, since the
    // folders asked about here are looked up among candidates built from the other one.
    FakeHome everything;
    for (const PackageManagerStorageProvider::Tool& tool : PackageManagerStorageProvider::linuxTools())
        for (std::string_view folder : tool.paths())
            everything.folder(std::string(folder));
    for (const CreativeStorageProvider::Item& item : CreativeStorageProvider::linuxItems())
        everything.folder(std::string(item.relativePath));
    for (const RawPath& root : LocalModelStorageProvider::modelRoots(everything.home))
        everything.folder(root.bytes());
    std::vector<RawPath> asked;
    ProviderEnvironment environment = everything.environment();
    // Replaces the measuring function with one that notes each path and answers that no size is
    // known. It holds asked by reference, so the list has to outlive the environment's use.
    environment.measure = [&](const RawPath& path) {
        asked.push_back(path);
        return std::optional<std::int64_t>();
    };
    ManagedStorageProviderRegistry(environment).reports();
    // Without this, a pass that asked for nothing would satisfy the loop below.
    ASSERT_FALSE(asked.empty());
    for (const RawPath& path : asked)
        EXPECT_TRUE(candidates.contains(path)) << path.bytes();
}

TEST(ProviderPaths, TheTextsOnLinuxNameOnlyItsRules) {
    auto catalogue = CleanupRuleSet::bundledLinux();
    ASSERT_TRUE(catalogue.has_value());
    std::set<std::string> ids;
    for (const CleanupRule& rule : *catalogue)
        ids.insert(rule.id);

    std::vector<std::string> texts;
    for (const PackageManagerStorageProvider::Tool& tool : PackageManagerStorageProvider::linuxTools())
        texts.insert(texts.end(), {std::string(tool.consequence), std::string(tool.action)});
    for (const CreativeStorageProvider::Item& item : CreativeStorageProvider::linuxItems())
        texts.insert(texts.end(), {std::string(item.consequence), std::string(item.action)});
    const BrowserStorageProvider::Layout& browsers = BrowserStorageProvider::linuxLayout();
    texts.insert(texts.end(), {std::string(browsers.browserAction), std::string(browsers.electronAction),
                               std::string(browsers.electronNote)});
    // Counts every mention, repeats included, and keeps the test from passing when the parser
    // finds nothing. A text that gains or loses a rule name changes the 13 expected below.
    std::size_t named = 0;
    for (const std::string& text : texts)
        for (const std::string& id : namedRules(text)) {
            ++named;
            EXPECT_TRUE(ids.contains(id)) << id << " in \"" << text << "\"";
        }
    EXPECT_EQ(named, 13u) << "the browsers' and the Electron applications' rules";
    // The reader of rule names finds what the macOS texts name.
    EXPECT_EQ(namedRules(BrowserStorageProvider::darwinLayout().electronAction),
              (std::vector<std::string>{"vscode-caches", "cursor-caches", "claude-caches", "discord-caches",
                                        "slack-caches"}));
}

class ProviderPass : public ::testing::Test {
protected:
    void SetUp() override {
        home = RawPath(tree.makeDirectory("home"));
        // The stores whose sizes are compared later differ clearly in size, so a figure taken from
        // the wrong one would not match.
        tree.writeFile("home/.ollama/models/blobs/sha256-aa", std::string(40'000, 'b'));
        tree.writeFile("home/.ollama/models/manifests/registry.ollama.ai/library/llama3/latest", "{}");
        tree.writeFile("home/.cache/huggingface/hub/models--org--name/blobs/cc", std::string(70'000, 'h'));
        tree.writeFile("home/.cargo/registry/cache/index.crates.io/serde.crate", std::string(50'000, 's'));
        tree.writeFile("home/.cargo/registry/src/index.crates.io/serde/lib.rs", std::string(9'000, 'r'));
        tree.writeFile("home/.cache/pip/http-v2/a/b/c", std::string(123'457, 'p'));
        tree.writeFile("home/.config/google-chrome/Default/GPUCache/data_0", std::string(8'000, 'g'));
        // Browsing data placed beside a cache in the same profile, to show later that it is not
        // offered.
        tree.writeFile("home/.config/google-chrome/Default/History", std::string(20'000, 'x'));
        tree.writeFile("home/.cache/google-chrome/Default/Cache/Cache_Data/f_000001",
                       std::string(30'000, 'c'));
        tree.writeFile("home/.cache/mozilla/firefox/x.default-esr/cache2/entries/AB",
                       std::string(6'000, 'f'));
    }

    /// An environment of this home whose sizes come from walks of the candidate paths.
    ProviderEnvironment environment() const {
        // The fake's measuring function is replaced by a lookup in sizes gathered for the
        // candidate paths alone. A path outside that list has no figure, even if the folder
        // exists.
        ProviderEnvironment environment = test::fakeEnvironment(home, nullptr);
        environment.measure = ProviderEnvironment::lookup(
            providerSizes(ProviderPaths::candidatePaths(home), nullptr, ProviderBoundedMeasurement()));
        return environment;
    }

    test::TempTree tree;
    RawPath home;
};

TEST_F(ProviderPass, OverARealHomeFolder) {
    std::vector<ProviderStorageReport> reports = ManagedStorageProviderRegistry(environment()).reports();
    ASSERT_EQ(providerIDs(reports),
              (std::vector<std::string>{"docker", "xcode", "models", "packages", "creative", "browsers"}));
    EXPECT_EQ(reports[0].availability, ProviderAvailability::notInstalled());
    EXPECT_EQ(reports[1].availability, ProviderAvailability::notInstalled());
    EXPECT_EQ(reports[4].availability, ProviderAvailability::notInstalled());

    const ProviderStorageReport& models = reports[2];
    EXPECT_EQ(titles(models),
              (std::vector<std::string>{"Ollama \u00B7 manifests", "Hugging Face \u00B7 models--org--name"}));
    // The manifest is two bytes long, but only the store is among the sized paths, so the model
    // shows the size of the whole store, blobs included. The hub's repository gets its figure the
    // same way.
    EXPECT_EQ(models.resources[0].reportedSize, test::duBytes(tree.path("home/.ollama/models")));
    EXPECT_EQ(models.resources[1].reportedSize, test::duBytes(tree.path("home/.cache/huggingface/hub")));

    const ProviderStorageReport& packages = reports[3];
    EXPECT_EQ(titles(packages),
              (std::vector<std::string>{"pip \u2014 .cache/pip", "Cargo \u2014 .cargo/registry"}));
    EXPECT_EQ(packages.resources[0].reportedSize, test::duBytes(tree.path("home/.cache/pip")));
    // One figure for the whole registry folder, which takes in the files under both cache and src.
    EXPECT_EQ(packages.resources[1].reportedSize, test::duBytes(tree.path("home/.cargo/registry")));
    EXPECT_EQ(packages.resources[1].estimatedRecoverableSize, packages.resources[1].reportedSize);

    const ProviderStorageReport& browsers = reports[5];
    // One profile gives entries from two places: GPUCache from the configuration folder and Cache
    // from the cache folder. The next test relies on this order.
    EXPECT_EQ(titles(browsers), (std::vector<std::string>{"Google Chrome \u00B7 Default \u00B7 GPUCache",
                                                          "Google Chrome \u00B7 Default \u00B7 Cache",
                                                          "Firefox \u00B7 x.default-esr \u00B7 cache2"}));
    EXPECT_EQ(resourceWithID(browsers, "browsers:" + tree.path("home/.config/google-chrome/Default/History")),
              nullptr);
}

TEST_F(ProviderPass, WhileChromeAndSlackRun) {
    const std::set<std::string> started{"chrome", "slack"};
    std::set<std::string> before = CleanupDetector::liveApps().value_or(std::set<std::string>{});
    // A program the machine already runs would still be there after this test's copy ends, so the
    // final expectation of false could not hold. GTEST_SKIP returns from the test body at once.
    for (const std::string& name : started)
        if (before.contains(name))
            GTEST_SKIP() << "a program named " << name << " runs already";

    // Each call reads the running programs afresh, which lets the same lambda show the state with
    // one program, with both and with none.
    auto pass = [&] {
        // The explicit this-> is needed because the new variable hides the member function of the
        // same name, even in its own initialiser.
        ProviderEnvironment environment = this->environment();
        // Only the programs this test started, whatever else runs on the machine.
        for (const std::string& name : CleanupDetector::liveApps().value_or(std::set<std::string>{}))
            if (started.contains(name))
                environment.runningBundleIDs.insert(name);
        return BrowserStorageProvider(environment).inspect().value();
    };
    const std::string ends = ". Quit an app before cleaning its caches.";
    {
        // Lives to the end of the enclosing block, which closes before the last pass; that pass
        // then expects the program to be gone.
        test::NamedSleep chrome(tree, "chrome");
        ASSERT_TRUE(chrome.listed()) << "the copy of sleep named chrome does not show as running";
        ProviderStorageReport report = pass();
        ASSERT_EQ(report.resources.size(), 3u);
        // The first two resources belong to the running browser, the third to another one. While a
        // program runs, its caches get no recoverable estimate and the advice is to quit it first.
        for (std::size_t i = 0; i < 2; ++i) {
            const ManagedStorageResource& cache = report.resources[i];
            EXPECT_EQ(cache.isInUse, true) << cache.title;
            EXPECT_EQ(cache.estimatedRecoverableSize, std::nullopt) << cache.title;
            EXPECT_EQ(cache.supportedManagementAction, "Quit Google Chrome before removing its caches.");
        }
        EXPECT_EQ(report.resources[2].isInUse, false);
        // The running programs come as the last note, under display names and not process names:
        // chrome becomes Google Chrome.
        EXPECT_EQ(report.notes.back(), "Running: Google Chrome" + ends);

        test::NamedSleep slack(tree, "slack");
        ASSERT_TRUE(slack.listed());
        // A new pass is needed to notice the second program; the first is still alive, so both
        // names appear, joined by a comma.
        EXPECT_EQ(pass().notes.back(), "Running: Google Chrome, Slack" + ends);
    }
    ProviderStorageReport after = pass();
    // With neither program running the closing note is left out, and two standing notes remain.
    EXPECT_EQ(after.notes.size(), 2u);
    EXPECT_EQ(after.resources[1].isInUse, false);
    EXPECT_EQ(after.resources[1].reportedSize, std::nullopt)
        << "cache folders are not among the candidate paths: without an index they have no figure";
}

} // namespace brevanto
