#pragma once
// The spawn core under SystemCommandRunner: the only place that starts a child by path.
// Used by this module, its tests (which run /bin/sh), and the System Data providers'
// runner, which starts the outside tools it has checked (docker, xcrun); everything else
// names a SystemTool.
//
// The child gets the argument vector as given (no shell), /dev/null as standard input,
// exactly LANG=C and LC_ALL=C (and the caller's `extraEnvironment`, "NAME=value" each) as
// its environment, its own process group, default signal handling, and no descriptor but
// its three standard ones. It is started by a keeper, a small process of its own forked
// for the run, which is the child subreaper of everything the tool starts: whatever the
// tool leaves running when it ends, in its group or not (setsid, setpgid, a double fork),
// the keeper kills and reaps before it ends itself, and the call returns after the keeper
// has ended. Both pipes are read on the calling thread, 64 KiB at a time. After the
// time-out the tool's group gets SIGTERM, after `terminationGrace` SIGKILL; output still
// in the pipes is drained for at most `drainTime`. The call never waits for a process in
// the kernel: a tool that has not ended `killedWait` after SIGKILL, or a process it left
// that has not ended `sweepWait` after it, waits there for a file system that stopped
// answering, where no signal reaches it; the keeper then stays with it and is reaped by
// a thread of its own once all has ended, however late. Until then its run's `holdKey`,
// when it has one, is held.

#include "Scanner/SystemCommandRunner.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::ChildProcess {

inline constexpr std::chrono::milliseconds terminationGrace{2000};
inline constexpr std::chrono::milliseconds drainTime{1000};
inline constexpr std::chrono::milliseconds killedWait{300};
inline constexpr std::chrono::milliseconds sweepWait{2000};
inline constexpr std::size_t readChunkBytes = 65536;

std::expected<SystemCommandOutput, SystemCommandError>
run(const std::string& executable, const std::vector<std::string>& arguments,
    std::chrono::nanoseconds timeout, std::int64_t outputLimit,
    const std::vector<std::string>& extraEnvironment = {});

/// What a run may set beyond the time-out and the output limit.
struct Options {
    std::vector<std::string> extraEnvironment{};
    /// From SIGTERM to SIGKILL after the time-out; 0 sends SIGKILL at once.
    std::chrono::milliseconds terminationGrace = ChildProcess::terminationGrace;
    /// Held while a child of a run with this key is left behind (empty: none).
    std::string holdKey{};
};

std::expected<SystemCommandOutput, SystemCommandError>
runWith(const std::string& executable, const std::vector<std::string>& arguments,
        std::chrono::nanoseconds timeout, std::int64_t outputLimit, const Options& options);

/// Whether a run with this key left a process behind that has not ended yet.
bool isHeld(std::string_view key);

} // namespace brevanto::ChildProcess
