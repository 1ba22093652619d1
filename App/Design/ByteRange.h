#pragma once
// A byte range as the pages print it: "1.00 MB–2.00 MB", "up to 5.00 GB",
// "at least 2.00 MB", one value when both bounds print alike, "Unknown" with neither.

#include "StorageDomain/ByteFormatting.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brevanto::ByteFormatting {

/// The bounds as given: their order is not checked.
std::string range(std::optional<std::int64_t> lower, std::optional<std::int64_t> upper, ByteUnitStyle style);

} // namespace brevanto::ByteFormatting
