#pragma once
// The BSD file-flag bits that accounting reads from a directory entry's flag word.
// Linux readers set only `compressed` (from the file system's compression attribute);
// the others describe objects Linux does not have and stay clear there.

#include <cstdint>

namespace brevanto::BSDFlags {
inline constexpr uint32_t hidden = 0x8000;
inline constexpr uint32_t compressed = 0x20;
inline constexpr uint32_t restricted = 0x80000;
inline constexpr uint32_t dataless = 0x40000000;
} // namespace brevanto::BSDFlags
