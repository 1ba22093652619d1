#pragma once
// The program's own physical memory footprint, which the tracking loop samples to say
// what a background rescan cost: on Linux the resident set (VmRSS).

#include <cstdint>
#include <optional>
#include <string_view>

namespace brevanto::ProcessFootprint {

/// The resident bytes of this process now; absent when the system does not say.
std::optional<std::int64_t> current();

/// The resident bytes a `/proc/<pid>/status` text gives ("VmRSS:  1234 kB"); absent
/// without such a line or for a figure that does not fit a signed 64-bit count.
std::optional<std::int64_t> residentBytes(std::string_view status);

} // namespace brevanto::ProcessFootprint
