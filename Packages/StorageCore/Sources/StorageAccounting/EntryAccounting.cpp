/*
 * Turns a directory entry into counted bytes and flags, then adds them to a usage value. Hard
 * links are settled in the contribution itself, where a later name carries no bytes; clone
 * duplicates keep their bytes and are only tallied apart, so the totals still include them. Both
 * ledger checks record what they are asked about, so each must run once per entry: a second call
 * for the same entry would report it as already seen.
 */
#include "StorageAccounting/EntryAccounting.h"

#include "StorageAccounting/BSDFlags.h"
#include "StorageAccounting/PackageDetection.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <limits>

namespace brevanto {

namespace {

// Counters stop at the limit instead of overflowing.
void addSaturating(int64_t& counter, int64_t amount) {
    counter = saturatingAdd(counter, amount);
}

} // namespace

NodeFlags EntryAccounting::baseFlags(const DirectoryEntry& entry) {
    NodeFlags flags;
    if (entry.bsdFlags & BSDFlags::dataless)
        flags |= NodeFlags::dataless;
    if (entry.bsdFlags & BSDFlags::compressed)
        flags |= NodeFlags::compressed;
    if (entry.bsdFlags & BSDFlags::restricted)
        flags |= NodeFlags::systemRestricted;
    // Either the flag or a leading dot hides an entry. The empty test must come first, since
    // front() on an empty string is undefined.
    if ((entry.bsdFlags & BSDFlags::hidden) || (!entry.name.empty() && entry.name.front() == '.'))
        flags |= NodeFlags::hidden;
    if (entry.kind == NodeKind::directory && PackageDetection::isPackage(entry.name))
        flags |= NodeFlags::package;
    if (entry.kind == NodeKind::file && entry.extendedFlags) {
        if (*entry.extendedFlags & ExtendedFileFlags::mayShareBlocks)
            flags |= NodeFlags::mayShareBlocks;
        if (*entry.extendedFlags & ExtendedFileFlags::isPurgeable)
            flags |= NodeFlags::purgeable;
    }
    return flags;
}

EntryContribution EntryAccounting::contribution(const DirectoryEntry& entry, HardLinkLedger& hardLinks) {
    NodeFlags flags = baseFlags(entry);
    // A negative size counts as zero, so it cannot lower a total.
    const int64_t allocated = std::max<int64_t>(entry.allocatedBytes, 0);
    const bool isFile = entry.kind == NodeKind::file;
    // Links, pipes, sockets and devices can have several names too, and their blocks
    // are on the disk once like a file's. A directory's link count only counts its
    // subfolders' ".." entries.
    if (entry.kind != NodeKind::directory && entry.linkCount > 1) {
        flags |= NodeFlags::hardLinked;
        // A later name still counts as a file but adds no bytes: a file of 4096 allocated bytes
        // with two names adds 4096 bytes and two files. With several threads, whichever claims
        // first carries the bytes.
        if (!hardLinks.claim(entry.identity))
            return {{0, 0, 0, isFile ? 1 : 0}, flags | NodeFlags::hardLinkSecondary};
    }
    // Anything but a file adds its allocated bytes only, with no logical size and no file count.
    if (!isFile)
        return {{0, allocated, 0, 0}, flags};

    const int64_t logical = std::max<int64_t>(entry.logicalBytes, 0);
    if (logical > allocated)
        flags |= NodeFlags::allocatedBelowLogical;
    return {{logical, allocated, 0, 1}, flags};
}

bool EntryAccounting::isCloneDuplicate(const DirectoryEntry& entry, uint64_t device, CloneLedger& clones) {
    // The claim comes last, so only a file that shares all its blocks and has a nonzero clone
    // identifier can take a family's first place.
    if (entry.kind != NodeKind::file || !entry.extendedFlags || !entry.cloneID || *entry.cloneID == 0 ||
        !(*entry.extendedFlags & ExtendedFileFlags::sharesAllBlocks))
        return false;
    return !clones.claim(device, *entry.cloneID);
}

void VolumeUsageRecording::record(VolumeUsage& usage, const DirectoryEntry& entry,
                                  const EntryContribution& contribution, bool isCloneDuplicate,
                                  SpaceCategory category) {
    const int64_t allocated = contribution.measurement.allocatedBytes;
    addSaturating(usage.allocatedBytes, allocated);
    if (allocated != 0)
        addSaturating(usage.categoryBytes[category], allocated);
    addSaturating(usage.logicalBytes, contribution.measurement.logicalBytes);
    if (entry.kind != NodeKind::file)
        return;
    addSaturating(usage.files, 1);
    // A file without allocated bytes counts in the totals above but in none of the clone or
    // purgeable tallies below.
    if (allocated <= 0)
        return;
    if (!entry.extendedFlags)
        addSaturating(usage.filesWithoutCloneInfo, 1);
    // The first full clone of a family enters neither branch: it is no duplicate, and sharing all
    // its blocks keeps it out of the partial clones.
    if (isCloneDuplicate) {
        addSaturating(usage.fullCloneDuplicateBytes, allocated);
        addSaturating(usage.fullCloneDuplicateFiles, 1);
    } else if (entry.extendedFlags && contribution.flags.contains(NodeFlags::mayShareBlocks) &&
               !(*entry.extendedFlags & ExtendedFileFlags::sharesAllBlocks)) {
        addSaturating(usage.partialCloneAllocatedBytes, allocated);
        addSaturating(usage.partialCloneFiles, 1);
        // Unknown private bytes count as zero, and the clamp keeps them within the allocation:
        // 12288 private of 8192 allocated is recorded as 8192.
        addSaturating(usage.partialClonePrivateBytes,
                      std::clamp<int64_t>(entry.privateBytes.value_or(0), 0, allocated));
    }
    if (contribution.flags.contains(NodeFlags::purgeable)) {
        addSaturating(usage.purgeableAllocatedBytes, allocated);
        addSaturating(usage.purgeableFiles, 1);
    }
}

// Adds a directory's own blocks to the total and to its category, leaving file counts and logical
// bytes alone.
void VolumeUsageRecording::recordDirectory(VolumeUsage& usage, int64_t ownAllocatedBytes,
                                           SpaceCategory category) {
    if (ownAllocatedBytes <= 0)
        return;
    addSaturating(usage.allocatedBytes, ownAllocatedBytes);
    addSaturating(usage.categoryBytes[category], ownAllocatedBytes);
}

} // namespace brevanto
