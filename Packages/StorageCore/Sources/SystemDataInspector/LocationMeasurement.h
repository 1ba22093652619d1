#pragma once
// What the stored scan says about one path: its sizes, how far they can be trusted, when
// it last changed and which node of the index stands for it.

#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <optional>

namespace brevanto {

struct LocationMeasurement {
    std::int64_t allocatedBytes = 0;
    std::int64_t logicalBytes = 0;
    std::int64_t fileCount = 0;
    /// The figures are a lower bound: the scan did not complete, or something below the
    /// path could not be read.
    bool isIncomplete = false;
    bool isUnreadable = false;
    std::optional<Date> modifiedAt{};
    std::optional<std::int64_t> nodeID{};

    /// The measurement of a stored node of a scan that did or did not complete.
    static LocationMeasurement of(const FileNode& node, bool scanCompleted);

    bool operator==(const LocationMeasurement&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::LocationMeasurement> {
    size_t operator()(const brevanto::LocationMeasurement& m) const noexcept {
        return brevanto::hashValues(m.allocatedBytes, m.logicalBytes, m.fileCount, m.isIncomplete,
                                    m.isUnreadable, m.modifiedAt, m.nodeID);
    }
};
