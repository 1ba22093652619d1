#pragma once
// Text that came from a tool or the kernel as bytes, made valid UTF-8 for display:
// every ill-formed sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace brevanto {

std::string repairedUTF8(std::string_view bytes);

} // namespace brevanto
