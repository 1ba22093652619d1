#pragma once
// The names an item may get in the Trash: its own, then the same with the time and a
// number, so that nothing already there is ever replaced. A name must leave room for
// its information file, "<name>.trashinfo", in a folder whose names hold 255 bytes.

#include "StorageDomain/Date.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto::TrashNames {

/// The longest name an item may have in the Trash: 255 less ".trashinfo".
inline constexpr std::size_t maximumBytes = 245;
/// How many names are tried for one item.
inline constexpr std::size_t candidateCount = 21;

/// The name before and from its last "." (the extension, "." included). There is no
/// extension when the name has no ".", when that "." is its first byte, or when the
/// extension would be longer than 16 bytes; an earlier "." is never tried.
std::pair<std::string, std::string> splitExtension(std::string_view name);

/// "HH.mm.ss": the local time of day, two digits each.
std::string stamp(Date at);

/// The candidates in the order they are tried: the name itself, then base + " " +
/// stamp + ext, then base + " " + stamp + " N" + ext for N = 2 … 20. Any candidate longer
/// than `maximumBytes`, the name itself included, is replaced by "Brevanto " + a new
/// random UUID (upper case) + ext.
std::vector<std::string> candidates(std::string_view name, std::string_view stamp);

} // namespace brevanto::TrashNames
