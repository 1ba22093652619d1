#pragma once
// What one directory entry adds to a scan: its counted bytes and file count, and the
// flags its node carries.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/ValueHash.h"

namespace brevanto {

struct EntryContribution {
    StorageMeasurement measurement{};
    NodeFlags flags{};

    bool operator==(const EntryContribution&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::EntryContribution> {
    size_t operator()(const brevanto::EntryContribution& c) const noexcept {
        return brevanto::hashValues(c.measurement.logicalBytes, c.measurement.allocatedBytes,
                                    c.measurement.descendantCount, c.measurement.fileCount, c.flags.rawValue);
    }
};
