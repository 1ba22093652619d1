#pragma once
// All that a managed-storage provider may use of the machine, as one value: the user's
// home folder, sizes already known, a folder listing, an existence test, the command
// runner, the running applications, the outside tools' paths and the time of the pass.
// A provider is a function of it, so any value of this shape can stand in for the real
// machine. One is built per provider pass and copied into every provider.

#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"
#include "SystemDataInspector/ProviderCommandRunning.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

struct ProviderEnvironment {
    /// Allocated bytes already known for a path; absent when nothing is known.
    using Measure = std::function<std::optional<std::int64_t>(const RawPath&)>;
    /// The entry names of a folder; absent when it cannot be read.
    using List = std::function<std::optional<std::vector<std::string>>(const RawPath&)>;
    /// Whether anything is at the path.
    using Exists = std::function<bool(const RawPath&)>;

    /// Names the default `list` reads of one folder.
    static constexpr std::int64_t listLimit = 2000;
    static constexpr std::string_view defaultXcrunExecutable = "/usr/bin/xcrun";

    /// At most `listLimit` names in the folder's order, opened without following a link;
    /// names that are not valid UTF-8 are left out.
    static std::optional<std::vector<std::string>> defaultList(const RawPath& folder);
    /// Whether the path can be examined, a final link not followed: a dangling link exists.
    static bool defaultExists(const RawPath& path);
    /// A lookup in known sizes; absent for a path the map does not hold.
    static Measure lookup(std::map<RawPath, std::int64_t> sizes);

    /// Where the container tool's command line is looked for, in order, on macOS and here.
    static std::span<const std::string_view> darwinDockerCandidates();
    static std::span<const std::string_view> linuxDockerCandidates();
    /// The first candidate of the running platform that is an executable file nobody but
    /// root and the user could have put there (`TrustedExecutable`); looked for afresh on
    /// each call.
    static std::optional<std::string> defaultDockerExecutable();
    /// $XDG_RUNTIME_DIR when it is absolute, where a rootless engine keeps its socket.
    static std::optional<RawPath> currentRuntimeFolder();
    /// The folder an XDG variable ("XDG_CONFIG_HOME") names, when it is absolute.
    static std::optional<RawPath> currentXdgFolder(const char* variable);

    /// A folder of a table relative to the home folder, in the user's own settings or
    /// cache folder where one is set elsewhere: ".config/…" below `configFolder`,
    /// ".cache/…" below `cacheFolder`; an absolute one as it stands.
    RawPath homePath(std::string_view folder) const;

    /// Runs a tool through `runner`; without a runner nothing starts (status 127).
    ProviderCommandOutput run(const std::string& executable, const std::vector<std::string>& arguments,
                              double timeoutSeconds) const;

    RawPath home{};
    Measure measure = [](const RawPath&) { return std::optional<std::int64_t>(); };
    List list = defaultList;
    Exists exists = defaultExists;
    std::shared_ptr<const ProviderCommandRunning> runner{};
    /// Identifiers of the applications running when the pass began: on Linux the
    /// lower-case executable names of the user's processes.
    std::set<std::string> runningBundleIDs{};
    /// Absent when no candidate qualified.
    std::optional<std::string> dockerExecutable{};
    std::string xcrunExecutable{defaultXcrunExecutable};
    Date now{};
    /// The user's runtime folder, for the sockets found there.
    std::optional<RawPath> runtimeFolder = currentRuntimeFolder();
    /// $XDG_CONFIG_HOME and $XDG_CACHE_HOME; absent: the home folder's ".config" and ".cache".
    std::optional<RawPath> configFolder = currentXdgFolder("XDG_CONFIG_HOME");
    std::optional<RawPath> cacheFolder = currentXdgFolder("XDG_CACHE_HOME");
};

} // namespace brevanto
