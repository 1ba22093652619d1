#pragma once
// Finds the desktop entry of the application that owns a System Data item: the entry
// named after its identifier, else the entry whose Name= is its owner's display name.
// Neither text becomes a path component unless it is a plain file name: an identifier
// or name comes from outside (a deleted file's owner is a process's command).

#include "StorageDomain/RawPath.h"

#include <optional>
#include <string>
#include <vector>

namespace brevanto::DesktopEntries {

/// `<identifier>.desktop` in the first of `folders` that holds it, when the identifier
/// is a plain file name; else, in folder order, the first entry whose unlocalised Name=
/// equals `displayName`. Hidden entries are not offered.
std::optional<RawPath> owner(const std::vector<RawPath>& folders,
                             const std::optional<std::string>& identifier,
                             const std::optional<std::string>& displayName);

} // namespace brevanto::DesktopEntries
