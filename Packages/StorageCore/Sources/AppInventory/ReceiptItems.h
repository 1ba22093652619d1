#pragma once
// What a package owns, from the list of files it installed: each file counts as the
// top-level path that holds it. A path is owned at the first folder on its way down that
// is no standard folder of the system, or at the first bundle ("Example.app"), so that a
// package of ten thousand files owns a handful of paths.

#include "StorageDomain/RawPath.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::ReceiptItems {

/// Whether an absolute path (components joined by single "/") is a folder that belongs
/// to the system or to every installation, which no package owns.
using StandardFolder = std::function<bool(std::string_view path)>;

/// Components ending so are bundles: what lies inside belongs to the bundle.
inline constexpr std::array<std::string_view, 15> bundleSuffixes{
    ".app",      ".bundle", ".plugin",          ".kext",       ".framework",
    ".prefpane", ".appex",  ".systemextension", ".component",  ".vst",
    ".vst3",     ".driver", ".qlgenerator",     ".mdimporter", ".saver"};

/// The top-level owned path of one listed path ("/" joins its components; empty and "."
/// components dropped): absent when it has no component, holds a "..", or names a
/// standard folder with every folder above it.
std::optional<std::string> ownedPath(std::string_view listed, const StandardFolder& isStandard);

/// The owned paths of many listed paths, each once, in ascending byte order; paths whose
/// last component begins with "._" (copies of file attributes) are left out.
std::vector<RawPath> collapse(const std::vector<std::string>& listed, const StandardFolder& isStandard);

/// The first `limit` items (none for a limit of 0 or less): of a sorted list, the smallest.
void keepFirst(std::vector<RawPath>& items, std::int64_t limit);

} // namespace brevanto::ReceiptItems
