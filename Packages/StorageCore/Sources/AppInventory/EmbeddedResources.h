#pragma once
// The files of the module's Resources folder, compiled into the library.

#include <string_view>

namespace brevanto {

/// The bytes of the resource with this file name; empty when there is none.
std::string_view appInventoryResource(std::string_view name);

} // namespace brevanto
