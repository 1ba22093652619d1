/*
 * Supplies the real-machine side of a provider's environment: the default listing and existence
 * test, the container tool's path, the XDG folders, and a size lookup over figures gathered
 * beforehand. A missing tool, folder or size comes back as an absent value, and a missing runner
 * as an ordinary failed result, so providers handle these as data.
 */
#include "SystemDataInspector/ProviderEnvironment.h"

#include "AppInventory/FileProbe.h"
#include "SystemDataInspector/ProviderPaths.h"
#include "SystemDataInspector/TrustedExecutable.h"

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace brevanto {

namespace {

constexpr std::array<std::string_view, 4> darwinDocker{
    "/usr/local/bin/docker",
    "/opt/homebrew/bin/docker",
    "/Applications/Docker.app/Contents/Resources/bin/docker",
    "/Users/Shared/OrbStack/bin/docker",
};
constexpr std::array<std::string_view, 2> linuxDocker{
    "/usr/local/bin/docker",
    "/usr/bin/docker",
};

} // namespace

std::optional<std::vector<std::string>> ProviderEnvironment::defaultList(const RawPath& folder) {
    std::optional<std::vector<std::string>> names = FileProbe::names(folder, listLimit);
    if (!names)
        return std::nullopt;
    // Names are dropped after the limit was applied, so a folder with more than `listLimit`
    // entries can still give fewer names than the limit.
    std::erase_if(*names, [](const std::string& name) { return !DisplayName::isValidUTF8(name); });
    return names;
}

bool ProviderEnvironment::defaultExists(const RawPath& path) {
    return FileProbe::exists(path);
}

ProviderEnvironment::Measure ProviderEnvironment::lookup(std::map<RawPath, std::int64_t> sizes) {
    // The closure owns the map, so the lookup stays valid after the caller's sizes are gone;
    // copying the returned function copies the map with it.
    return [sizes = std::move(sizes)](const RawPath& path) -> std::optional<std::int64_t> {
        auto found = sizes.find(path);
        if (found == sizes.end())
            return std::nullopt;
        return found->second;
    };
}

ProviderCommandOutput ProviderEnvironment::run(const std::string& executable,
                                               const std::vector<std::string>& arguments,
                                               double timeoutSeconds) const {
    if (!runner)
        return ProviderCommandOutput::notStarted();
    return runner->run(executable, arguments, timeoutSeconds);
}

std::span<const std::string_view> ProviderEnvironment::darwinDockerCandidates() {
    return darwinDocker;
}

std::span<const std::string_view> ProviderEnvironment::linuxDockerCandidates() {
    return linuxDocker;
}

std::optional<std::string> ProviderEnvironment::defaultDockerExecutable() {
#ifdef __linux__
    return TrustedExecutable::firstTrusted(linuxDockerCandidates(), ::getuid());
#else
    return TrustedExecutable::firstTrusted(darwinDockerCandidates(), ::getuid());
#endif
}

std::optional<RawPath> ProviderEnvironment::currentRuntimeFolder() {
    return currentXdgFolder("XDG_RUNTIME_DIR");
}

std::optional<RawPath> ProviderEnvironment::currentXdgFolder(const char* variable) {
    const char* folder = std::getenv(variable);
    // The null test must come first. An empty value starts with the terminating zero and a
    // relative one with some other character, so both count as unset.
    if (!folder || folder[0] != '/')
        return std::nullopt;
    return RawPath(folder);
}

RawPath ProviderEnvironment::homePath(std::string_view folder) const {
    // The pointers let the loop test each optional without copying it. With `cacheFolder` at
    // /data/c, ".cache/pip" becomes /data/c/pip; without it, the folder resolves below `home`. The
    // lead includes its slash, so ".cache" alone also resolves below `home`.
    for (const auto& [lead, base] : {std::pair{std::string_view(".config/"), &configFolder},
                                     std::pair{std::string_view(".cache/"), &cacheFolder}})
        if (*base && folder.starts_with(lead))
            return ProviderPaths::resolved(**base, folder.substr(lead.size()));
    return ProviderPaths::resolved(home, folder);
}

} // namespace brevanto
