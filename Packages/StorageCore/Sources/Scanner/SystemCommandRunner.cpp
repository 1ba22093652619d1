#include "Scanner/SystemCommandRunner.h"

#include "Scanner/ChildProcess.h"

#include <cerrno>
#include <system_error>

namespace brevanto {

std::string SystemCommandError::message() const {
    return std::system_category().message(errorCode);
}

std::expected<SystemCommandOutput, SystemCommandError>
SystemCommandRunner::run(SystemTool tool, const std::vector<std::string>& arguments) const {
    std::optional<std::string_view> path = linuxPath(tool);
    if (!path)
        return std::unexpected(SystemCommandError{ENOENT, "posix_spawn"});
    return ChildProcess::run(std::string(*path), arguments, timeout, outputLimit);
}

} // namespace brevanto
