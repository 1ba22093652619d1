#pragma once
// What the managed-storage providers share: a report stamped with the provider and the
// time of the pass, a plan's resource list and summed estimate, and the trimming of what
// an outside tool printed. Providers only read: their plans, resources and explanations
// never execute anything.

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/ProviderStorageReport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::ProviderShape {

/// A report of the provider with this availability, no resources and no notes.
ProviderStorageReport report(std::string providerID, std::string title, Date observedAt,
                             ProviderAvailability availability);

/// The resources' ids in the given order.
std::vector<std::string> resourceIDs(const std::vector<ManagedStorageResource>& resources);

/// The sum of the estimates that are present, 0 when none is; it stops at the largest
/// count rather than overflowing.
std::int64_t estimateSum(const std::vector<ManagedStorageResource>& resources);

/// A finite value cut towards zero, absent beyond a signed 64-bit count.
std::optional<std::int64_t> truncatedCount(double value);
/// A JSON number as a signed 64-bit count, a fraction cut towards zero; absent for
/// anything but a number and beyond the count's range.
std::optional<std::int64_t> jsonCount(const Json& value);

/// Without white space and line ends at either end.
std::string_view trimmed(std::string_view text);
/// Without spaces and tabs at either end (line ends kept).
std::string_view trimmedHorizontally(std::string_view text);

/// What a tool printed, as one line of a text the user reads: its first line, trimmed,
/// with control characters and direction overrides escaped, cut to `limit` characters
/// and marked with "…" when anything was left out.
std::string shownLine(std::string_view text, std::size_t limit);

} // namespace brevanto::ProviderShape
