#pragma once
// The per-user folders of a Linux desktop that the location tables name: the XDG base
// folders (configuration, data, cache, state) and the download folder the user picked in
// `user-dirs.dirs`.

#include "StorageDomain/RawPath.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

struct XdgFolders {
    RawPath configHome; // $XDG_CONFIG_HOME, else home/.config
    RawPath dataHome;   // $XDG_DATA_HOME, else home/.local/share
    RawPath cacheHome;  // $XDG_CACHE_HOME, else home/.cache
    RawPath stateHome;  // $XDG_STATE_HOME, else home/.local/state
    /// Absent when the user switched the folder off by pointing it at the home folder.
    std::optional<RawPath> downloadFolder;

    /// Reads an environment variable; absent when it is unset.
    using Environment = std::function<std::optional<std::string>(std::string_view)>;
    /// The environment of this process.
    static Environment processEnvironment();

    /// The folders of `home` from the process environment and the user's
    /// `user-dirs.dirs`.
    static XdgFolders forHome(const RawPath& home);
    /// The same from a given environment; `userDirs` is the content of
    /// `user-dirs.dirs`, absent when the file could not be read.
    static XdgFolders forHome(const RawPath& home, const Environment& environment,
                              const std::optional<std::string>& userDirs);

    /// The entries of the user's `user-dirs.dirs`, as `parseUserDirs` gives them; empty
    /// when the file cannot be read.
    static std::map<std::string, RawPath, std::less<>> userDirs(const RawPath& home);
    /// The same, finding the file through a given environment.
    static std::map<std::string, RawPath, std::less<>> userDirs(const RawPath& home,
                                                                const Environment& environment);

    /// The entries of a `user-dirs.dirs` text by name without the "XDG_" and "_DIR"
    /// around it ("DOWNLOAD"). Only "$HOME/..." and absolute values are taken, as the
    /// file's format allows; other lines are skipped.
    static std::map<std::string, RawPath, std::less<>> parseUserDirs(std::string_view text,
                                                                     const RawPath& home);

    bool operator==(const XdgFolders&) const = default;
};

} // namespace brevanto
