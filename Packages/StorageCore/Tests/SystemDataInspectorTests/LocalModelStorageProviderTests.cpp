/*
 * Checks which model folders LocalModelStorageProvider reports, how it titles and sizes them, and
 * how it adds up a recovery plan. The lookups of roots, tools and entries are called directly with
 * paths and name lists. The other tests register folders and sizes on a FakeHome, take an
 * environment from it once it is filled, and compare the provider's report. Names and sizes are
 * registered separately, so a test can list a model without a figure or size only the store around
 * it.
 */
#include "ProviderFakes.h"
#include "SystemDataInspector/LocalModelStorageProvider.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace brevanto {

namespace {

using test::FakeHome;
using test::titles;

const std::vector<std::string> modelNotes{
    "Model weights are never preselected and are never treated as ordinary cache.",
    "Hugging Face stores shared blobs under blobs/ referenced by snapshots: individual models may share "
    "blocks.",
    "Conversation history and settings are not part of model storage and are never offered.",
};

// Builds a provider for one call and unwraps its report; value() throws when inspect returns an
// error, which fails the test calling it. The roots are only viewed, so a list passed in has to
// outlive the call.
ProviderStorageReport
inspect(const FakeHome& home,
        std::span<const std::string_view> roots = LocalModelStorageProvider::platformRootFolders()) {
    return LocalModelStorageProvider(home.environment(), roots).inspect().value();
}

} // namespace

TEST(LocalModelStorageProvider, RootsOfEachPlatform) {
    const RawPath home("/home/ann");
    std::vector<RawPath> darwin =
        LocalModelStorageProvider::modelRoots(home, LocalModelStorageProvider::darwinRootFolders());
    EXPECT_EQ(darwin, (std::vector<RawPath>{
                          RawPath("/home/ann/.ollama/models"),
                          RawPath("/home/ann/.cache/huggingface/hub"),
                          RawPath("/home/ann/.cache/lm-studio"),
                          RawPath("/home/ann/.lmstudio/models"),
                          RawPath("/home/ann/Library/Application Support/LM Studio"),
                          RawPath("/home/ann/.cache/llama.cpp"),
                      }));
    std::vector<RawPath> linux =
        LocalModelStorageProvider::modelRoots(home, LocalModelStorageProvider::linuxRootFolders());
    EXPECT_EQ(linux, (std::vector<RawPath>{
                         RawPath("/home/ann/.ollama/models"),
                         RawPath("/home/ann/.cache/huggingface/hub"),
                         RawPath("/home/ann/.cache/lm-studio"),
                         RawPath("/home/ann/.lmstudio/models"),
                         RawPath("/home/ann/.config/LM Studio"),
                         RawPath("/home/ann/.cache/llama.cpp"),
                         RawPath("/usr/share/ollama/.ollama/models"),
                     }));
    EXPECT_EQ(LocalModelStorageProvider::modelRoots(home), linux);

    // Each tool stands at the index of its root. The loop is bounded by the roots, so a root added
    // above needs its tool in the same place here.
    const std::vector<std::string> darwinTools{"Ollama",    "Hugging Face", "LM Studio",
                                               "LM Studio", "LM Studio",    "llama.cpp"};
    for (std::size_t i = 0; i < darwin.size(); ++i)
        EXPECT_EQ(LocalModelStorageProvider::tool(darwin[i]), darwinTools[i]) << darwin[i].bytes();
    const std::vector<std::string> linuxTools{"Ollama",    "Hugging Face", "LM Studio", "LM Studio",
                                              "LM Studio", "llama.cpp",    "Ollama"};
    for (std::size_t i = 0; i < linux.size(); ++i)
        EXPECT_EQ(LocalModelStorageProvider::tool(linux[i]), linuxTools[i]) << linux[i].bytes();
}

TEST(LocalModelStorageProvider, WhichEntriesAreModels) {
    struct Case {
        const char* label;
        std::string root;
        std::vector<std::string> names;
        std::vector<std::string> models;
    };
    // Matching depends on the root: blobs is dropped but Blobs stays, and Models--upper is no
    // repository, while Conversations, CONFIG and COOKIES are caught in any case. The name config
    // is kept in the cache folder although the library drops it. Results are sorted by bytes: A is
    // 0x41, b 0x62, z 0x7A and the first byte of the accented name 0xC3, so capitals come first
    // and the accented name last.
    const std::vector<Case> cases{
        {"llama.cpp: all but hidden names, in code-point order",
         ".cache/llama.cpp",
         {"zeta.gguf", ".DS_Store", "Alpha.gguf", "beta.gguf", "\xC3\xA9t\xC3\xA9.gguf"},
         {"Alpha.gguf", "beta.gguf", "zeta.gguf", "\xC3\xA9t\xC3\xA9.gguf"}},
        {"Hugging Face: model repositories only",
         ".cache/huggingface/hub",
         {"models--org--name", "datasets--x", ".locks", "Models--upper"},
         {"models--org--name"}},
        {"Hugging Face: names holding a browser profile's, in any case",
         ".cache/huggingface/hub",
         {"models--acme--Network-small", "models--acme--network-small", "models--a--COOKIES",
          "models--b--ok"},
         {"models--b--ok"}},
        {"Ollama: not its blobs",
         ".ollama/models",
         {"blobs", "manifests", ".tmp", "Blobs"},
         {"Blobs", "manifests"}},
        {"the Ollama service's models",
         "/usr/share/ollama/.ollama/models",
         {"blobs", "manifests"},
         {"manifests"}},
        {"LM Studio's library: not its own folders",
         "Library/Application Support/LM Studio",
         {"Conversations", "models", ".DS_Store", "CONFIG", "http-server", "my-model"},
         {"models", "my-model"}},
        {"LM Studio's library on Linux", ".config/LM Studio", {"conversations", "models"}, {"models"}},
        {"LM Studio's models folder",
         ".lmstudio/models",
         {"settings", "lmstudio-community"},
         {"lmstudio-community"}},
        {"LM Studio's cache: hidden names only", ".cache/lm-studio", {"config", ".x"}, {"config"}},
    };
    FakeHome home;
    for (const Case& c : cases) {
        RawPath root = home.at(c.root);
        // The middle argument names no tool, yet the outcome differs from root to root, so the
        // choice has to rest on the path.
        EXPECT_EQ(LocalModelStorageProvider::modelEntries(root, "ignored", c.names), c.models) << c.label;
    }
}

// A home folder can hold a tool's name itself. If the whole path were searched, huggingface would
// turn every root below it into the hub, and manifests and config would be dropped for lacking the
// models-- prefix.
TEST(LocalModelStorageProvider, AHomeFolderNamedLikeAToolDecidesNothing) {
    FakeHome home(RawPath("/home/huggingface"));
    home.folder(".ollama/models", {"blobs", "manifests"});
    home.folder(".cache/lm-studio", {"config"});
    EXPECT_EQ(titles(inspect(home)),
              (std::vector<std::string>{"Ollama \u00B7 manifests", "LM Studio \u00B7 config"}));

    FakeHome ollama(RawPath("/home/.ollama"));
    ollama.folder(".cache/llama.cpp", {"a.gguf"});
    EXPECT_EQ(titles(inspect(ollama)), (std::vector<std::string>{"llama.cpp \u00B7 a.gguf"}));
}

// Runs with the macOS roots named explicitly, so the Library folder is looked at whatever system
// the test runs on.
TEST(LocalModelStorageProvider, ModelsOfEachTool) {
    FakeHome home;
    // The hub is registered first but expected second: resources follow the order of the roots,
    // not that of registration.
    home.folder(".cache/huggingface/hub", {"models--org--name", "datasets--x", ".locks"});
    home.folder(".ollama/models", {"blobs", "manifests"});
    home.folder("Library/Application Support/LM Studio", {"Conversations", "models", ".DS_Store"});
    home.size(".ollama/models/manifests", 4'096);
    // The size is put on the store and none on the model in it, so the model has to borrow the
    // store's figure.
    home.size(".cache/huggingface/hub", 9'000);
    LocalModelStorageProvider provider(home.environment(), LocalModelStorageProvider::darwinRootFolders());
    EXPECT_EQ(provider.identifier(), "models");
    EXPECT_EQ(provider.title(), "Local AI models");
    EXPECT_EQ(provider.detect(), ProviderAvailability::available());
    ProviderStorageReport report = provider.inspect().value();
    EXPECT_EQ(report.providerID, "models");
    EXPECT_EQ(report.title, "Local AI models");
    EXPECT_EQ(report.observedAt, Date::fromSecondsSince1970(1'700'000'000));
    EXPECT_EQ(report.availability, ProviderAvailability::available());
    EXPECT_EQ(report.notes, modelNotes);
    // One entry survives in each store: blobs, datasets--x, Conversations and the hidden names are
    // filtered out. A mismatch stops the test here, which also guards the indexing below.
    ASSERT_EQ(report.resources.size(), 3u);

    const ManagedStorageResource& ollama = report.resources[0];
    // An identifier is the provider's identifier, a colon and the full path, so folders of the
    // same name in two stores stay apart.
    EXPECT_EQ(ollama.id, "models:/home/ann/.ollama/models/manifests");
    EXPECT_EQ(ollama.providerID, "models");
    EXPECT_EQ(ollama.title, "Ollama \u00B7 manifests");
    EXPECT_EQ(ollama.resourceType, "model");
    EXPECT_EQ(ollama.path, home.at(".ollama/models/manifests"));
    EXPECT_EQ(ollama.reportedSize, 4'096);
    // No recoverable amount is given for a single model even though its size is known; an estimate
    // comes only with the plan.
    EXPECT_EQ(ollama.estimatedRecoverableSize, std::nullopt);
    // An empty optional means that use is not known, which differs from false.
    EXPECT_EQ(ollama.isInUse, std::nullopt);
    EXPECT_EQ(ollama.isShared, false);
    EXPECT_EQ(ollama.removalConsequences, "The model is removed and must be downloaded again; local custom "
                                          "models and checkpoints are yours to keep.");
    EXPECT_EQ(ollama.supportedManagementAction, "ollama rm <model>");
    EXPECT_FALSE(ollama.canExecute);

    const ManagedStorageResource& hub = report.resources[1];
    EXPECT_EQ(hub.title, "Hugging Face \u00B7 models--org--name");
    EXPECT_EQ(hub.isShared, true);
    EXPECT_EQ(hub.reportedSize, 9'000) << "measured at its root only";
    EXPECT_EQ(hub.supportedManagementAction, "Remove the specific model repository");
    EXPECT_EQ(hub.removalConsequences, "A model repository may share blobs with other revisions; removing a "
                                       "model requires downloading it again.");

    const ManagedStorageResource& studio = report.resources[2];
    EXPECT_EQ(studio.title, "LM Studio \u00B7 models");
    // Neither the model nor its store was sized, so the figure stays empty instead of turning into
    // zero.
    EXPECT_EQ(studio.reportedSize, std::nullopt);
    EXPECT_EQ(studio.supportedManagementAction, "Manage in LM Studio");

    EXPECT_EQ(provider.explain(hub), (StorageExplanation{hub.id,
                                                         "Local model storage reported from its owning "
                                                         "tool's folder.",
                                                         hub.removalConsequences, false, false}));
}

// One existing root is enough for the provider to count as available. The names are registered out
// of order with a hidden one between them, so the result shows both sorting and filtering.
TEST(LocalModelStorageProvider, OnlyLlamaCpp) {
    FakeHome home;
    home.folder(".cache/llama.cpp", {"b.gguf", ".hidden", "a.gguf"});
    LocalModelStorageProvider provider(home.environment());
    EXPECT_EQ(provider.detect(), ProviderAvailability::available());
    EXPECT_EQ(titles(provider.inspect().value()),
              (std::vector<std::string>{"llama.cpp \u00B7 a.gguf", "llama.cpp \u00B7 b.gguf"}));
}

// When no entry qualifies as a model, the store itself becomes the single resource, so its space
// does not vanish from the report.
TEST(LocalModelStorageProvider, AStoreWithoutRecognisableModels) {
    struct Case {
        const char* label;
        std::optional<std::vector<std::string>> names;
    };
    for (const Case& c : {Case{"all filtered out", std::vector<std::string>{"blobs", ".x"}},
                          Case{"cannot be listed", std::nullopt}}) {
        FakeHome home;
        // The folder is registered in both cases, so the store exists either way. Clearing the
        // listings has to come after it, since it takes away the names just registered.
        home.folder(".ollama/models", c.names.value_or(std::vector<std::string>{}));
        if (!c.names)
            home.listings.clear();
        home.size(".ollama/models", 70);
        ProviderStorageReport report = inspect(home);
        ASSERT_EQ(report.resources.size(), 1u) << c.label;
        const ManagedStorageResource& store = report.resources[0];
        EXPECT_EQ(store.id, "models:/home/ann/.ollama/models");
        EXPECT_EQ(store.title, "Ollama");
        EXPECT_EQ(store.resourceType, "modelStore");
        EXPECT_EQ(store.path, home.at(".ollama/models"));
        EXPECT_EQ(store.reportedSize, 70);
        EXPECT_EQ(store.isShared, false);
        EXPECT_EQ(store.removalConsequences,
                  "Model weights are downloads, not caches. Removing them requires downloading them again.");
        EXPECT_EQ(store.supportedManagementAction, "Select individual models in the owning tool.");
    }
}

TEST(LocalModelStorageProvider, AtMostAHundredModelsARoot) {
    std::vector<std::string> names;
    // Padding to three digits makes text order equal number order: 7 gives m007, 42 gives m042 and
    // 120 gives m120. Unpadded, m10 would sort before m2 and names[i] would no longer be the
    // expected title.
    for (int i = 0; i < 150; ++i)
        names.push_back("m" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i));
    std::vector<std::string> shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    FakeHome home;
    home.folder(".cache/llama.cpp", shuffled);
    ProviderStorageReport report = inspect(home);
    // Sorting has to come before the cut: m000 to m099 remain, whatever order the folder was
    // listed in.
    ASSERT_EQ(report.resources.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(report.resources[i].title, "llama.cpp \u00B7 " + names[i]);
}

// Absence is a normal report and not an error. Its notes are empty too, unlike those of a report
// that found a store.
TEST(LocalModelStorageProvider, NoRootAtAll) {
    FakeHome home;
    LocalModelStorageProvider provider(home.environment());
    EXPECT_EQ(provider.detect(), ProviderAvailability::notInstalled());
    ProviderStorageReport report = provider.inspect().value();
    EXPECT_EQ(report.availability, ProviderAvailability::notInstalled());
    EXPECT_TRUE(report.resources.empty());
    EXPECT_TRUE(report.notes.empty());
}

TEST(LocalModelStorageProvider, ThePlanCountsAStoreOnce) {
    constexpr std::int64_t gigabyte = 1'000'000'000;
    struct Case {
        const char* label;
        std::map<std::string, std::int64_t> sizes;
        std::int64_t estimate;
    };
    // The estimate is the sum of the models, held down to the store's size: 100 + 200 + 300 gives
    // 600, but 400 three times gives 1,200 and is cut to 500. When c has no figure of its own, the
    // store's full gigabyte is used and not 300. Without a store figure the plain sum stands.
    const std::vector<Case> cases{
        {"measured at the store only", {{".ollama/models", gigabyte}}, gigabyte},
        {"nothing measured", {}, 0},
        {"each model measured",
         {{".ollama/models", gigabyte},
          {".ollama/models/a", 100},
          {".ollama/models/b", 200},
          {".ollama/models/c", 300}},
         600},
        {"one model without a figure stands for the store",
         {{".ollama/models", gigabyte}, {".ollama/models/a", 100}, {".ollama/models/b", 200}},
         gigabyte},
        {"models sharing blocks never pass the store",
         {{".ollama/models", 500},
          {".ollama/models/a", 400},
          {".ollama/models/b", 400},
          {".ollama/models/c", 400}},
         500},
        {"models measured, the store not",
         {{".ollama/models/a", 100}, {".ollama/models/b", 200}, {".ollama/models/c", 300}},
         600},
    };
    for (const Case& c : cases) {
        FakeHome home;
        home.folder(".ollama/models", {"a", "b", "c", "blobs"});
        for (const auto& [path, bytes] : c.sizes)
            home.size(path, bytes);
        LocalModelStorageProvider provider(home.environment());
        ProviderStorageReport report = provider.inspect().value();
        ASSERT_EQ(report.resources.size(), 3u) << c.label;
        auto plan = provider.previewRecovery(report.resources);
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(plan->estimatedRecoverableBytes, c.estimate) << c.label;
        EXPECT_EQ(plan->providerID, "models");
        EXPECT_EQ(plan->resourceIDs, (std::vector<std::string>{report.resources[0].id, report.resources[1].id,
                                                               report.resources[2].id}));
        EXPECT_FALSE(plan->canExecute);
    }

    // Two stores count once each, a model chosen twice once, and a store chosen whole is
    // its own figure.
    FakeHome home;
    home.folder(".ollama/models", {"a", "b"});
    home.folder(".cache/llama.cpp", {"x.gguf"});
    // With nothing but a dataset inside, the hub is reported as a whole store. That makes four
    // resources: two models, this store and one file.
    home.folder(".cache/huggingface/hub", {"datasets--only"});
    // Only the store is sized, so a and b both borrow the full gigabyte, and adding up the
    // resources would count it twice.
    home.size(".ollama/models", gigabyte);
    home.size(".cache/llama.cpp", 3'000);
    home.size(".cache/huggingface/hub", 40);
    LocalModelStorageProvider provider(home.environment());
    ProviderStorageReport report = provider.inspect().value();
    ASSERT_EQ(report.resources.size(), 4u);
    std::vector<ManagedStorageResource> chosen = report.resources;
    chosen.push_back(report.resources[0]);
    auto plan = provider.previewRecovery(chosen);
    // One gigabyte covers a, b and the repeated a; the hub adds 40 and the single file 3,000,
    // which makes 1,000,003,040 bytes.
    EXPECT_EQ(plan->estimatedRecoverableBytes, gigabyte + 40 + 3'000);
    EXPECT_EQ(
        plan->steps,
        (std::vector<std::string>{
            "Review each model individually in its owning tool (Ollama, LM Studio, Hugging Face cache).",
            "Remove only models you no longer use; custom models and checkpoints are irreplaceable."}));
    EXPECT_EQ(plan->notes,
              (std::vector<std::string>{"This is an upper bound of the selected models' footprints; "
                                        "shared blobs may reduce the actual recovery."}));
}

} // namespace brevanto
