#pragma once
// Listing one folder for the cleanup checks: every entry with its status, read without
// following links, the mount it lies on and when its status last changed.

#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/FileOperations.h"
#include "StorageDomain/CleanupRecords.h"

#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

struct ListedEntry {
    std::string name;
    ObjectState state;
    MountFacts mount;
    std::optional<double> changeTime; // of its status, seconds since 1970

    bool operator==(const ListedEntry&) const = default;
};

inline constexpr std::int64_t unlimitedEntries = std::numeric_limits<std::int64_t>::max();

/// The entries of a folder (not "." and ".."), in the order the file system gives them.
/// A link anywhere on the folder's path fails the listing, and so does a status that
/// cannot be read, except that of an entry removed meanwhile, which is left out. More
/// than `limit` entries fail with E2BIG.
std::expected<std::vector<ListedEntry>, FSError>
listEntries(const RawPath& folder, std::int64_t limit, FileOperations& operations = FileOperations::real());

} // namespace brevanto
