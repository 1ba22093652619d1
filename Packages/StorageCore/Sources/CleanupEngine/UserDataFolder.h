#pragma once
// Where the user's application data lives on this desktop, with the links on its way
// resolved once: every folder the engine keeps there is opened without following a
// link, and `~/.local` is often one.

#include "StorageDomain/RawPath.h"

namespace brevanto {

/// `$XDG_DATA_HOME` when it is absolute, else `home/.local/share`, made canonical.
RawPath userDataFolder(const RawPath& home);

/// The path with every symbolic link, "." and ".." of its existing part resolved (the
/// deepest folder on it that exists, through realpath), the missing rest appended as it
/// stands. A path of which nothing can be resolved is returned unchanged.
RawPath canonicalPath(const RawPath& path);

} // namespace brevanto
