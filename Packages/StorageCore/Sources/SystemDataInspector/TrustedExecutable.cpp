/*
 * Judges one step of a path by its owner and mode bits, and picks the first candidate path that
 * passes.
 */
#include "SystemDataInspector/TrustedExecutable.h"

#include <sys/stat.h>

namespace brevanto::TrustedExecutable {

bool isTrustedEntry(uid_t owner, mode_t mode, uid_t user) {
    if (owner != 0 && owner != user)
        return false;
    // A link's own permission bits commonly read 0777, so the test below would refuse it.
    if (S_ISLNK(mode))
        return true;
    return (mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> firstTrusted(std::span<const std::string_view> candidates, uid_t user) {
    for (std::string_view candidate : candidates)
        if (std::string path(candidate); isTrusted(path, user))
            return path;
    return std::nullopt;
}

} // namespace brevanto::TrustedExecutable
