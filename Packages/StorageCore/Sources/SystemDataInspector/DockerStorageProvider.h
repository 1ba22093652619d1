#pragma once
// What a container engine holds inside its own storage (images, containers, volumes,
// build cache), as its command line reports it. Only a local engine behind a known Unix
// socket is asked; a remote one is never contacted. The sizes lie inside the engine's
// disk image or data folder and overlap what the scan measured there, so they are never
// added to scan totals. Nothing is removed: the plan is guidance for the user.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "StorageDomain/ValueHash.h"
#include "SystemDataInspector/ProviderEnvironment.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

/// One row of the engine's disk-usage listing ("Images", "Containers", "Local Volumes",
/// "Build Cache").
struct DockerDiskUsage {
    std::string type{};
    std::int64_t totalCount = 0;
    std::int64_t activeCount = 0;
    std::int64_t sizeBytes = 0;
    std::int64_t reclaimableBytes = 0;

    bool isVolumeRow() const;
    bool isBuildCacheRow() const;

    bool operator==(const DockerDiskUsage&) const = default;
};

class DockerStorageProvider final : public ManagedStorageProvider {
public:
    static constexpr std::string_view providerIdentifier = "docker";
    static constexpr std::string_view providerTitle = "Docker";
    /// Seconds each command may take: version, context and endpoint, and the listing.
    static constexpr double shortTimeout = 4.0;
    static constexpr double diskUsageTimeout = 8.0;

    explicit DockerStorageProvider(ProviderEnvironment environment);

    std::string identifier() const override { return std::string(providerIdentifier); }
    std::string title() const override { return std::string(providerTitle); }
    /// Whether the command line is there and answers its version; runs nothing without it.
    ProviderAvailability detect() override;
    /// The engine's resources, or why it was not asked; never fails.
    std::expected<ProviderStorageReport, InterfaceError> inspect() override;
    StorageExplanation explain(const ManagedStorageResource& resource) override;
    /// Guidance only; with a volume among the resources no estimate is given, as a
    /// volume's data is the user's. Never fails.
    std::expected<ManagedRecoveryPlan, InterfaceError>
    previewRecovery(const std::vector<ManagedStorageResource>& resources) override;

    /// The contexts that count as local: macOS's engines' names, and on Linux also a
    /// rootless engine's. Compared exactly.
    static const std::set<std::string>& localContexts();
    /// The Unix sockets a local engine listens on, for this environment.
    std::vector<std::string> knownSockets() const;
    /// Where the engine behind `endpoint` keeps what it reports (Docker Desktop's disk
    /// image, Colima's folder, a rootless or the system engine's data folder), when that
    /// exists; absent for an engine of unknown storage.
    std::optional<RawPath> storagePath(std::string_view endpoint) const;
    /// Every engine's storage place of the running platform, in the order engines are
    /// told apart, for sizing before the pass; and those of macOS and of Linux.
    static std::vector<RawPath> storagePlaces(const RawPath& home);
    static std::vector<RawPath> darwinStoragePlaces(const RawPath& home);
    static std::vector<RawPath> linuxStoragePlaces(const RawPath& home);

    /// The most characters of a tool's line an availability text quotes.
    static constexpr std::size_t shownNameLimit = 80;
    /// A line the command line printed as a name or a version, as it is shown: its first
    /// line, escaped and cut.
    static std::string shownName(std::string_view text);

    /// The listing, one JSON object a line; absent unless the command succeeded and every
    /// line is a readable row (no partial listing), and absent without rows.
    static std::optional<std::vector<DockerDiskUsage>> parseDiskUsage(const ProviderCommandOutput& output);
    /// "2.4GB", "1.2GB (50%)", "512MiB", "0B" in bytes, rounded half away from zero;
    /// absent for another unit, an unreadable number, or a size beyond a 64-bit count.
    static std::optional<std::int64_t> parseDockerSize(std::string_view text);
    /// An integer, a decimal text of one (an optional sign, spaces and tabs around), or
    /// another number cut towards zero; absent for anything else, for none and beyond a
    /// 64-bit count.
    static std::optional<std::int64_t> parseInt(const Json* value);

    ProviderEnvironment environment;

private:
    ProviderCommandOutput docker(const std::vector<std::string>& arguments, double timeout) const;
    /// The active context's name; absent when it could not be read.
    std::optional<std::string> activeContext() const;
    /// `reviewAction`: what to review the engine's images, containers and cache with.
    ManagedStorageResource resource(const DockerDiskUsage& row, const std::optional<RawPath>& storage,
                                    std::string_view reviewAction) const;
    std::vector<std::string> notes(std::string_view endpoint, const std::optional<RawPath>& storage) const;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::DockerDiskUsage> {
    size_t operator()(const brevanto::DockerDiskUsage& u) const noexcept {
        return brevanto::hashValues(u.type, u.totalCount, u.activeCount, u.sizeBytes, u.reclaimableBytes);
    }
};
