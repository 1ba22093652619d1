/*
 * Finds the user's folders from the environment, the platform layer and the current directory,
 * with no value where none is known.
 */
#include "Model/UserFolders.h"
#include "Scanner/PlatformIO.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace brevanto::UserFolders {

namespace {

// A relative, empty or unset variable counts as absent, so configHome goes on to its fallback
// under the home folder.
std::optional<RawPath> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value && value[0] == '/')
        return RawPath(value);
    return std::nullopt;
}

} // namespace

std::optional<RawPath> home() {
    return PlatformIO::homeFolder();
}

std::optional<RawPath> configHome() {
    if (auto configured = absoluteVariable("XDG_CONFIG_HOME"))
        return configured;
    if (auto folder = home())
        return folder->appending(".config");
    return std::nullopt;
}

std::optional<RawPath> runtimeFolder() {
    return absoluteVariable("XDG_RUNTIME_DIR");
}

std::optional<RawPath> workingFolder() {
    std::vector<char> buffer(4096);
    // ERANGE means the path did not fit, so the buffer doubles, 4096 to 8192 and so on; other
    // errors end the search.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return RawPath(buffer.data());
}

} // namespace brevanto::UserFolders
