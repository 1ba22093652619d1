#pragma once
// The spawn core under SystemCommandRunner: the only place that starts a child by path.
// Used by this module, its tests (which run /bin/sh), and the System Data providers'
// runner, which starts the outside tools it has checked (docker, xcrun); everything else
// names a SystemTool.
//
// The child gets the argument vector as given (no shell), /dev/null as standard input,
// exactly LANG=C and LC_ALL=C (and the caller's `extraEnvironment`, "NAME=value" each) as
// its environment, its own process group, default signal handling, and no descriptor but
// its three standard ones. Its end is watched through a pidfd while both pipes are read
// on the calling thread, 64 KiB at a time. After the time-out the group gets SIGTERM,
// after `terminationGrace` SIGKILL, and the child is always reaped; whenever the child
// ends, what is left of its group (a background child of the tool) gets SIGKILL too.
// Output still in the pipes is drained for at most `drainTime`.

#include "Scanner/SystemCommandRunner.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace brevanto::ChildProcess {

inline constexpr std::chrono::milliseconds terminationGrace{2000};
inline constexpr std::chrono::milliseconds drainTime{1000};
inline constexpr std::size_t readChunkBytes = 65536;

std::expected<SystemCommandOutput, SystemCommandError>
run(const std::string& executable, const std::vector<std::string>& arguments,
    std::chrono::nanoseconds timeout, std::int64_t outputLimit,
    const std::vector<std::string>& extraEnvironment = {});

} // namespace brevanto::ChildProcess
