#pragma once
// The protective flags that keep cleanup away from an object, and the sentence the user
// reads for each kind: asked when an item is planned and again just before it is moved.

#include "CleanupEngine/PolicyTables.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brevanto {

/// Absent when none of the flags (`ObjectState::bsdFlags`) protects the object; else the
/// sentence for the first kind that does: locked, restricted, cloud placeholder. The
/// table chooses the platform's wording.
std::optional<std::string> flagRefusal(std::uint32_t bsdFlags, const PolicyTable& table);

} // namespace brevanto
