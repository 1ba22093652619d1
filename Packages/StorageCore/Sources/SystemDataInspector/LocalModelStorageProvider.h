#pragma once
// The downloaded weights of local model runners (Ollama, Hugging Face's cache, LM Studio,
// llama.cpp), model by model, from their folders under the home folder. Weights are
// downloads, not caches: nothing is estimated as recoverable by itself, and every way of
// removing one is a hint the user carries out in the owning tool. Runs no command.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "SystemDataInspector/ProviderEnvironment.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class LocalModelStorageProvider final : public ManagedStorageProvider {
public:
    static constexpr std::string_view providerIdentifier = "models";
    static constexpr std::string_view providerTitle = "Local AI models";
    /// Models reported of one root, those that sort first.
    static constexpr std::size_t modelsPerRoot = 100;

    /// The model folders, in the order they are reported: below the home folder unless
    /// absolute (Ollama's system service keeps its models outside any home).
    static std::span<const std::string_view> darwinRootFolders();
    static std::span<const std::string_view> linuxRootFolders();
    static std::span<const std::string_view> platformRootFolders();

    /// The model roots of `home` in table order.
    static std::vector<RawPath> modelRoots(const RawPath& home,
                                           std::span<const std::string_view> folders = platformRootFolders());
    /// The tool that owns a root: "Ollama", "Hugging Face", "LM Studio" or "llama.cpp".
    /// Decided on the root's last two components, so that the name of the home folder
    /// (a user called "huggingface") plays no part.
    static std::string tool(const RawPath& root);
    /// The names among a root's entries that are models, in code-point order. `tool` is
    /// not consulted: the root's last two components decide which filter applies.
    static std::vector<std::string> modelEntries(const RawPath& root, std::string_view tool,
                                                 const std::vector<std::string>& names);

    explicit LocalModelStorageProvider(ProviderEnvironment environment,
                                       std::span<const std::string_view> rootFolders = platformRootFolders());

    std::string identifier() const override { return std::string(providerIdentifier); }
    std::string title() const override { return std::string(providerTitle); }
    /// Available at the first root that exists; nothing is listed or measured.
    ProviderAvailability detect() override;
    /// One resource a model (at most `modelsPerRoot` a root), or one for a root without
    /// recognisable models. Never fails.
    std::expected<ProviderStorageReport, InterfaceError> inspect() override;
    StorageExplanation explain(const ManagedStorageResource& resource) override;
    /// The selected models' footprints: a model's own figure, else its root's, and never
    /// more than its root's figure for the models of one root, so that models measured
    /// only at their store count the store once. Never fails.
    std::expected<ManagedRecoveryPlan, InterfaceError>
    previewRecovery(const std::vector<ManagedStorageResource>& resources) override;

    ProviderEnvironment environment;

private:
    std::span<const std::string_view> rootFolders_;
};

} // namespace brevanto
