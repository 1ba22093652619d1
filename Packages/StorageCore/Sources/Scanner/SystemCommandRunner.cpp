/*
 * Resolves a tool to its Linux path and hands it to ChildProcess with the runner's time-out and
 * output limit, under a key by which isStillWaiting can later ask for it.
 */
#include "Scanner/SystemCommandRunner.h"

#include "Scanner/ChildProcess.h"

#include <cerrno>
#include <system_error>

namespace brevanto {

namespace {

// Both `run` and `isStillWaiting` must build the key here: with differing keys, a held child would
// not be found.
std::string holdKey(std::string_view path) {
    return "tool:" + std::string(path);
}

} // namespace

std::string SystemCommandError::message() const {
    return std::system_category().message(errorCode);
}

std::expected<SystemCommandOutput, SystemCommandError>
SystemCommandRunner::run(SystemTool tool, const std::vector<std::string>& arguments) const {
    std::optional<std::string_view> path = linuxPath(tool);
    if (!path)
        return std::unexpected(SystemCommandError{ENOENT, "posix_spawn"});
    return ChildProcess::runWith(std::string(*path), arguments, timeout, outputLimit,
                                 ChildProcess::Options{.holdKey = holdKey(*path)});
}

bool SystemCommandRunner::isStillWaiting(SystemTool tool) const {
    std::optional<std::string_view> path = linuxPath(tool);
    return path && ChildProcess::isHeld(holdKey(*path));
}

} // namespace brevanto
