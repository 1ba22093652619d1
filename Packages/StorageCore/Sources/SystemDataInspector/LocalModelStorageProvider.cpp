/*
 * Turns the model folders of local runners into storage resources and estimates what a chosen set
 * of them occupies. The folder table is resolved against the home folder anew in detect, inspect
 * and previewRecovery, and the last two components of a root decide both its owning tool and the
 * filter for its entries. inspect lists each existing root and measures the entries it keeps,
 * falling back on the size of the root. previewRecovery therefore leads the chosen models back to
 * their roots and measures again, so that one root's figure is not added once per model. No state
 * is kept between these calls.
 */
#include "SystemDataInspector/LocalModelStorageProvider.h"

#include "StorageAccounting/StorageAttributionResolver.h"
#include "StorageDomain/SaturatingArithmetic.h"
#include "SystemDataInspector/ProviderPaths.h"
#include "SystemDataInspector/ProviderShape.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace brevanto {

namespace {

// A folder added here or in the Linux table needs a mark that tool() knows in its last two
// components; without one it is reported as llama.cpp, which is the fallback and has no mark of
// its own.
constexpr std::array<std::string_view, 6> darwinRoots{
    ".ollama/models",
    ".cache/huggingface/hub",
    ".cache/lm-studio",
    ".lmstudio/models",
    "Library/Application Support/LM Studio",
    ".cache/llama.cpp",
};
// LM Studio's library is under ~/.config; the Ollama service that the Linux installer
// sets up runs as its own user, whose home is /usr/share/ollama.
constexpr std::array<std::string_view, 7> linuxRoots{
    ".ollama/models",
    ".cache/huggingface/hub",
    ".cache/lm-studio",
    ".lmstudio/models",
    ".config/LM Studio",
    ".cache/llama.cpp",
    "/usr/share/ollama/.ollama/models",
};

constexpr std::string_view ollama = "Ollama";
constexpr std::string_view huggingFace = "Hugging Face";
constexpr std::string_view lmStudio = "LM Studio";
constexpr std::string_view llamaCpp = "llama.cpp";

// LM Studio keeps these beside its models; they are the user's, not models.
constexpr std::array<std::string_view, 10> lmStudioOwnNames{
    "conversations", "config", "settings", "history",     "chats",
    "presets",       "logs",   "cache",    "http-server", "assistant",
};

constexpr std::string_view storeConsequence =
    "Model weights are downloads, not caches. Removing them requires downloading them again.";
constexpr std::string_view storeAction = "Select individual models in the owning tool.";
constexpr std::string_view sharedModelConsequence =
    "A model repository may share blobs with other revisions; removing a model requires downloading it "
    "again.";
constexpr std::string_view modelConsequence =
    "The model is removed and must be downloaded again; local custom models and checkpoints are yours to "
    "keep.";

/// The root's last two components as text: what names the tool, whatever the home is.
std::string tail(const RawPath& root) {
    std::vector<std::string_view> components = root.components();
    // Two components or fewer are used whole. /usr/share/ollama/.ollama/models has five, so it
    // starts at index 3 and gives ".ollama/models", the same text as the folder under a home.
    std::size_t first = components.size() > 2 ? components.size() - 2 : 0;
    std::string text;
    for (std::size_t i = first; i < components.size(); ++i) {
        if (!text.empty())
            text += '/';
        text += components[i];
    }
    return DisplayName::render(text);
}

icu::UnicodeString folded(std::string_view text) {
    // Ill-formed UTF-8 does not fail here: ICU puts U+FFFD in its place, so any file name can be
    // folded. The length is narrowed to 32 bits because StringPiece takes an int32_t.
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    return unicode;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    // Both sides are folded, so neither the name nor the part needs to be in lower case already.
    return folded(text).indexOf(folded(part)) >= 0;
}

std::string lowered(std::string_view text) {
    std::string out;
    // toUTF8String appends to its argument, which is why `out` must start empty.
    folded(text).toUTF8String(out);
    return out;
}

/// The model root a model lies in, as the provider spelled it (so that the root's known
/// size is found); its parent when it lies in none.
RawPath rootOf(const RawPath& model, const std::vector<RawPath>& roots) {
    // Only a direct child of a root matches, which is the shape inspect gives its models:
    // "manifests" in .ollama/models finds that root, whereas a path two levels below it does not
    // and falls back on its own parent. A path without a parent stands for itself.
    for (const RawPath& root : roots)
        if (std::optional<std::vector<std::string_view>> below = root.relativeComponents(model);
            below && below->size() == 1)
            return root;
    return model.parent().value_or(model);
}

// Expects the exact text that tool() returns. Hugging Face and llama.cpp share the last answer.
std::string_view managementAction(std::string_view tool) {
    if (tool == ollama)
        return "ollama rm <model>";
    if (tool == lmStudio)
        return "Manage in LM Studio";
    return "Remove the specific model repository";
}

} // namespace

std::span<const std::string_view> LocalModelStorageProvider::darwinRootFolders() {
    return darwinRoots;
}

std::span<const std::string_view> LocalModelStorageProvider::linuxRootFolders() {
    return linuxRoots;
}

std::span<const std::string_view> LocalModelStorageProvider::platformRootFolders() {
#ifdef __linux__
    return linuxRoots;
#else
    return darwinRoots;
#endif
}

std::vector<RawPath> LocalModelStorageProvider::modelRoots(const RawPath& home,
                                                           std::span<const std::string_view> folders) {
    std::vector<RawPath> roots;
    roots.reserve(folders.size());
    // Folders that do not exist are kept in the result; detect and inspect test for existence
    // themselves.
    for (std::string_view folder : folders)
        roots.push_back(ProviderPaths::resolved(home, folder));
    return roots;
}

std::string LocalModelStorageProvider::tool(const RawPath& root) {
    const std::string text = tail(root);
    // The marks are compared as written, case included, and the first one found decides, so Ollama
    // is tested before the others.
    if (text.find(".ollama") != std::string::npos)
        return std::string(ollama);
    if (text.find("huggingface") != std::string::npos)
        return std::string(huggingFace);
    // Three spellings are needed because the tables hold .cache/lm-studio, "LM Studio" and
    // .lmstudio/models for the same tool.
    for (std::string_view mark : {"lm-studio", "LM Studio", ".lmstudio"})
        if (text.find(mark) != std::string::npos)
            return std::string(lmStudio);
    return std::string(llamaCpp);
}

std::vector<std::string> LocalModelStorageProvider::modelEntries(const RawPath& root, std::string_view,
                                                                 const std::vector<std::string>& names) {
    const std::string decided = lowered(tail(root));
    auto hidden = [](const std::string& name) { return name.starts_with('.'); };
    std::vector<std::string> entries;
    if (decided.find("huggingface") != std::string::npos) {
        // A repository whose name contains one of these protected names, in any letter case, is
        // left out of the models.
        std::span<const std::string_view> profileNames =
            StorageAttributionResolver::browserProfileProtectedNames();
        // Only names with the "models--" prefix count as repositories: "models--org--name" is
        // kept, while "version.txt" or a "datasets--" folder is dropped.
        for (const std::string& name : names)
            if (name.starts_with("models--") &&
                std::none_of(profileNames.begin(), profileNames.end(), [&](std::string_view protectedName) {
                    return containsIgnoringCase(name, protectedName);
                }))
                entries.push_back(name);
    } else if (decided.find("lm studio") != std::string::npos ||
               decided.find(".lmstudio") != std::string::npos) {
        // The name is lowered before the lookup, so "Conversations" is dropped like
        // "conversations". The entries of the table must therefore stay in lower case.
        for (const std::string& name : names)
            if (!hidden(name) && std::find(lmStudioOwnNames.begin(), lmStudioOwnNames.end(), lowered(name)) ==
                                     lmStudioOwnNames.end())
                entries.push_back(name);
    } else if (decided.find(".ollama") != std::string::npos) {
        // Ollama's blobs are the layers its manifests name, not models of their own.
        for (const std::string& name : names)
            if (!hidden(name) && name != "blobs")
                entries.push_back(name);
    } else {
        for (const std::string& name : names)
            if (!hidden(name))
                entries.push_back(name);
    }
    // Bytes of UTF-8 sort as their code points do.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// rootFolders_ is only a view: a table passed in by a caller must outlive the provider. The
// built-in tables have static storage and always do.
LocalModelStorageProvider::LocalModelStorageProvider(ProviderEnvironment environment,
                                                     std::span<const std::string_view> rootFolders)
    : environment(std::move(environment))
    , rootFolders_(rootFolders) {}

ProviderAvailability LocalModelStorageProvider::detect() {
    for (const RawPath& root : modelRoots(environment.home, rootFolders_))
        if (environment.exists(root))
            return ProviderAvailability::available();
    return ProviderAvailability::notInstalled();
}

std::expected<ProviderStorageReport, InterfaceError> LocalModelStorageProvider::inspect() {
    std::vector<RawPath> roots = modelRoots(environment.home, rootFolders_);
    // After this step an empty list means that none of the tools' folders exists, which is
    // reported as not installed and not as an error.
    std::erase_if(roots, [&](const RawPath& root) { return !environment.exists(root); });
    if (roots.empty())
        return ProviderShape::report(identifier(), title(), environment.now,
                                     ProviderAvailability::notInstalled());
    ProviderStorageReport report =
        ProviderShape::report(identifier(), title(), environment.now, ProviderAvailability::available());

    for (const RawPath& root : roots) {
        const std::string owner = tool(root);
        const bool shared = owner == huggingFace;
        // A root that cannot be listed is treated like one with no entries, so it still appears
        // below as a single store instead of vanishing from the report.
        std::vector<std::string> entries =
            modelEntries(root, owner, environment.list(root).value_or(std::vector<std::string>{}));
        if (entries.empty()) {
            ManagedStorageResource store;
            store.id = "models:" + root.displayString();
            store.providerID = identifier();
            store.title = owner;
            // previewRecovery takes any type other than "model" as a choice of the whole root, so
            // the two type names must be changed together with the test there.
            store.resourceType = "modelStore";
            store.path = root;
            store.reportedSize = environment.measure(root);
            store.isShared = shared;
            store.removalConsequences = std::string(storeConsequence);
            store.supportedManagementAction = std::string(storeAction);
            store.canExecute = false;
            report.resources.push_back(std::move(store));
            continue;
        }
        // The entries are already sorted, so the cut does not depend on the order of the listing:
        // of 130 models the first 100 by code point are measured and reported, and the other 30
        // are neither.
        if (entries.size() > modelsPerRoot)
            entries.resize(modelsPerRoot);
        std::optional<std::int64_t> rootSize;
        // The root is measured only when a model has no figure of its own, and then once. The flag
        // is separate from rootSize because that measurement may itself give nothing and must not
        // be repeated for each further model.
        bool rootMeasured = false;
        for (const std::string& entry : entries) {
            RawPath path = root.appending(entry);
            std::optional<std::int64_t> size = environment.measure(path);
            if (!size) {
                if (!rootMeasured) {
                    rootSize = environment.measure(root);
                    rootMeasured = true;
                }
                // Every model without its own figure carries the size of the whole root: three
                // such models in a root of 40 GB show 40 GB each. Adding up the reported sizes
                // would give 120 GB, which is why previewRecovery does not use them for models
                // that have a path.
                size = rootSize;
            }
            ManagedStorageResource model;
            // The identifier must be built before `path` is moved into the resource a few lines
            // down.
            model.id = "models:" + path.displayString();
            model.providerID = identifier();
            model.title = owner + " \u00B7 " + entry;
            model.resourceType = "model";
            model.path = std::move(path);
            model.reportedSize = size;
            model.isShared = shared;
            // Sharing is a property of the tool, not of the single model: each Hugging Face entry
            // gets the warning about shared blobs, whether or not its own blobs are in use
            // elsewhere.
            model.removalConsequences = std::string(shared ? sharedModelConsequence : modelConsequence);
            model.supportedManagementAction = std::string(managementAction(owner));
            model.canExecute = false;
            report.resources.push_back(std::move(model));
        }
    }
    report.notes = {
        "Model weights are never preselected and are never treated as ordinary cache.",
        "Hugging Face stores shared blobs under blobs/ referenced by snapshots: individual models may share "
        "blocks.",
        "Conversation history and settings are not part of model storage and are never offered.",
    };
    return report;
}

StorageExplanation LocalModelStorageProvider::explain(const ManagedStorageResource& resource) {
    return StorageExplanation{resource.id, "Local model storage reported from its owning tool's folder.",
                              resource.removalConsequences, false, false};
}

std::expected<ManagedRecoveryPlan, InterfaceError>
LocalModelStorageProvider::previewRecovery(const std::vector<ManagedStorageResource>& resources) {
    // The models of one root, by the root: their own figures, and whether one lacked its
    // own figure or the whole root was chosen (either stands for the root's figure).
    struct Selection {
        std::int64_t ownBytes = 0;
        bool wantsRoot = false;
    };
    // These must come from the same table as in inspect, so that a model's root is spelled as it
    // was reported.
    const std::vector<RawPath> roots = modelRoots(environment.home, rootFolders_);
    std::map<RawPath, Selection> byRoot;
    // Paths already dealt with. Resources without a path do not pass through it, so each of them
    // adds its own figure.
    std::set<RawPath> counted;
    std::int64_t estimate = 0;
    for (const ManagedStorageResource& resource : resources) {
        if (!resource.path) {
            // Not one of this provider's folders: only its own figure can count.
            if (resource.reportedSize)
                estimate = saturatingAdd(estimate, *resource.reportedSize);
            continue;
        }
        // A path chosen twice counts once, and its first occurrence decides how it is treated.
        if (!counted.insert(*resource.path).second)
            continue;
        if (resource.resourceType != "model") {
            // A store is keyed by its own path and a model by its root, so a store and a model
            // inside it meet in one entry and the root is counted once.
            byRoot[*resource.path].wantsRoot = true;
            continue;
        }
        Selection& selection = byRoot[rootOf(*resource.path, roots)];
        // Measured anew instead of taken from reportedSize, which may hold the figure of the whole
        // root and could not be told from the model's own.
        if (std::optional<std::int64_t> own = environment.measure(*resource.path))
            selection.ownBytes = saturatingAdd(selection.ownBytes, *own);
        else
            selection.wantsRoot = true;
    }
    for (const auto& [root, selection] : byRoot) {
        std::optional<std::int64_t> rootSize = environment.measure(root);
        std::int64_t bytes = selection.ownBytes;
        // With a root of 50 GB, two models of 30 and 25 GB give min(55, 50) = 50. If one of them
        // has no figure, the root's 50 GB stands for both. If the root cannot be measured, the sum
        // of the own figures, 55, is used uncapped, and a model without a figure adds nothing.
        if (rootSize)
            bytes = selection.wantsRoot ? *rootSize : std::min(bytes, *rootSize);
        // Saturating, so that huge figures stop at the limit of the type; signed overflow would be
        // undefined.
        estimate = saturatingAdd(estimate, bytes);
    }
    // The identifiers are taken from the selection as given, although the estimate counts a
    // repeated path once.
    return ManagedRecoveryPlan{
        identifier(),
        ProviderShape::resourceIDs(resources),
        estimate,
        {"Review each model individually in its owning tool (Ollama, LM Studio, Hugging Face cache).",
         "Remove only models you no longer use; custom models and checkpoints are irreplaceable."},
        false,
        {"This is an upper bound of the selected models' footprints; shared blobs may reduce the actual "
         "recovery."}};
}

} // namespace brevanto
