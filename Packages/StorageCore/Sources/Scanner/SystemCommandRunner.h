#pragma once
// Running one of the known system tools as a child process with no input, a fixed
// minimal environment, a hard time-out and a cap on what is kept of its output. The
// caller gets the status, standard output and standard error apart, and whether the
// output was cut or the time-out struck; it never sees a hanging child or an unbounded
// buffer. `run` blocks its thread for about the time-out plus three seconds at most: call it
// from background work, never from the interface thread.

#include "Scanner/SystemTool.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace brevanto {

struct SystemCommandOutput {
    /// The exit code, or the number of the signal that ended the child; -1 when the
    /// child was still running when the runner gave up on it and killed it.
    std::int32_t status = 0;
    /// Standard output, at most the runner's `outputLimit` bytes.
    std::string output{};
    /// Standard error, kept apart under the same limit, so that a tool's warnings never
    /// reach a parser of its output.
    std::string errorOutput{};
    /// The child wrote more than `outputLimit` bytes to standard output; `output` then
    /// holds exactly the first `outputLimit`.
    bool truncated = false;
    /// The child had not ended within the time-out.
    bool timedOut = false;

    bool operator==(const SystemCommandOutput&) const = default;
};

/// Why a child could not be started: the error number and the call that failed.
struct SystemCommandError {
    int errorCode = 0;
    std::string operation{};

    /// The system's text for the error number ("No such file or directory").
    std::string message() const;
    bool operator==(const SystemCommandError&) const = default;
};

/// What the probes hold, so that a test can stand a fake in for the real tools.
class SystemCommandRunning {
public:
    virtual ~SystemCommandRunning() = default;
    /// A non-zero status, a time-out or a cut output is a result, not a failure.
    virtual std::expected<SystemCommandOutput, SystemCommandError>
    run(SystemTool tool, const std::vector<std::string>& arguments) const = 0;
    /// Whether an earlier run of `tool` left a process behind that has not ended yet: one
    /// that waits in the kernel for a file system that stopped answering. Another run
    /// would most likely wait beside it.
    virtual bool isStillWaiting(SystemTool) const { return false; }
};

class SystemCommandRunner final : public SystemCommandRunning {
public:
    /// Every caller states both; there are no defaults.
    SystemCommandRunner(std::chrono::nanoseconds timeout, std::int64_t outputLimit)
        : timeout(timeout)
        , outputLimit(outputLimit) {}

    /// A tool Linux does not have fails with ENOENT, as a missing executable does.
    std::expected<SystemCommandOutput, SystemCommandError>
    run(SystemTool tool, const std::vector<std::string>& arguments) const override;
    /// Over every runner of this process: the tool's runs are held by its path.
    bool isStillWaiting(SystemTool tool) const override;

    std::chrono::nanoseconds timeout;
    std::int64_t outputLimit;
};

} // namespace brevanto
