#include "Model/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace brevanto::UserFolders {

namespace {

std::optional<RawPath> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value && value[0] == '/')
        return RawPath(value);
    return std::nullopt;
}

} // namespace

std::optional<RawPath> home() {
    std::string path;
    if (const char* variable = std::getenv("HOME"); variable && *variable) {
        path = variable;
    } else {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir)
            path = found->pw_dir;
    }
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    return RawPath(std::move(path));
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
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return RawPath(buffer.data());
}

} // namespace brevanto::UserFolders
