/*
 * Hashes the same fields that the entry's defaulted equality compares, so equal entries get equal
 * hashes.
 */
#include "Scanner/MountEntry.h"

#include "StorageDomain/ValueHash.h"

size_t std::hash<brevanto::MountEntry>::operator()(const brevanto::MountEntry& e) const noexcept {
    return brevanto::hashValues(e.mountPath, e.deviceNode, e.filesystemType, e.deviceID, e.flags, e.blockSize,
                                e.totalBlocks, e.freeBlocks, e.availableBlocks, e.mountID, e.parentID,
                                e.mountRoot);
}
