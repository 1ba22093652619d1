#pragma once
// What each measured directory entry adds to a scan, counting every byte once: a
// multiply linked file carries its bytes on its first path only, and a full clone
// already seen on its device is a duplicate. Stateless apart from the two ledgers the
// caller passes in; called from every worker thread at once.

#include "StorageAccounting/CloneLedger.h"
#include "StorageAccounting/EntryContribution.h"
#include "StorageAccounting/HardLinkLedger.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

#include <cstdint>

namespace brevanto {

namespace EntryAccounting {

/// The flags an entry carries by itself: from its flag words, its name and its kind.
NodeFlags baseFlags(const DirectoryEntry& entry);

/// The bytes and file count the entry adds, with its flags. Claims the identity of
/// anything but a directory in the ledger when it has more than one link.
EntryContribution contribution(const DirectoryEntry& entry, HardLinkLedger& hardLinks);

/// Whether the entry is a full clone of one already recorded on `device` (the device
/// the caller attributes the entry to). The first of a family never is.
bool isCloneDuplicate(const DirectoryEntry& entry, uint64_t device, CloneLedger& clones);

} // namespace EntryAccounting

/// Adding entries and directories to a device's usage. No locks: the caller owns the
/// usage value (one per listing) and merges it later.
namespace VolumeUsageRecording {

void record(VolumeUsage& usage, const DirectoryEntry& entry, const EntryContribution& contribution,
            bool isCloneDuplicate, SpaceCategory category);

void recordDirectory(VolumeUsage& usage, int64_t ownAllocatedBytes, SpaceCategory category);

} // namespace VolumeUsageRecording

} // namespace brevanto
