#pragma once
// The current user's home and configuration folders, as raw paths.

#include "StorageDomain/RawPath.h"

#include <optional>

namespace brevanto::UserFolders {

/// `$HOME`, else the home folder of the user's account; absent when neither gives an
/// absolute path (an empty or relative home would put files somewhere arbitrary).
std::optional<RawPath> home();

/// `$XDG_CONFIG_HOME` when it is absolute, else "<home>/.config".
std::optional<RawPath> configHome();

/// `$XDG_RUNTIME_DIR` when it is absolute; absent otherwise.
std::optional<RawPath> runtimeFolder();

/// The process's working folder; absent when it cannot be read.
std::optional<RawPath> workingFolder();

} // namespace brevanto::UserFolders
