#pragma once
// Whether an outside tool found at a fixed path may be run: it must be an executable file,
// and nobody but root and the user may have been able to put it there. A tool under a
// folder that others can write to (a shared, world-writable folder, a group's folder) could
// be anybody's program, run with the user's rights.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace brevanto::TrustedExecutable {

/// Links this many deep are taken for a loop, as the kernel takes them.
inline constexpr int linkLimit = 40;

/// A regular file (links followed) that this process may execute.
bool isExecutableFile(const std::string& path);

/// Whether an entry of this owner and mode may stand on the way to a trusted tool: owned
/// by root or `user`, and (but for a link, which nobody can rewrite in place) writable by
/// neither its group nor others, so a sticky world-writable folder is refused too.
bool isTrustedEntry(uid_t owner, mode_t mode, uid_t user);

/// An executable file whose every step is trusted: "/" and each folder on the way, each
/// link followed and the folder it lies in, and the file reached. Relative paths, loops and
/// anything that cannot be examined are refused.
bool isTrusted(const std::string& path, uid_t user);

/// The first of `candidates` that `isTrusted` accepts for `user`.
std::optional<std::string> firstTrusted(std::span<const std::string_view> candidates, uid_t user);

} // namespace brevanto::TrustedExecutable
