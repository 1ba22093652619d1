/*
 * Copies a stored node's figures into a measurement and works out how far they hold: an unreadable
 * node counts as incomplete too, even when the scan itself completed.
 */
#include "SystemDataInspector/LocationMeasurement.h"

namespace brevanto {

LocationMeasurement LocationMeasurement::of(const FileNode& node, bool scanCompleted) {
    const bool unreadable = node.flags.contains(NodeFlags::unreadable);
    return LocationMeasurement{
        .allocatedBytes = node.measurement.allocatedBytes,
        .logicalBytes = node.measurement.logicalBytes,
        .fileCount = node.measurement.fileCount,
        .isIncomplete = !scanCompleted || unreadable || node.flags.contains(NodeFlags::incomplete),
        .isUnreadable = unreadable,
        .modifiedAt = node.modificationTime,
        .nodeID = node.id,
    };
}

} // namespace brevanto
