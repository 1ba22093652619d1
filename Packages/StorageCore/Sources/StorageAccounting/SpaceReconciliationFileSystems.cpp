// The lines of file systems where the system lists no containers, as on Linux: each
// mounted file system stands under the partition or disk it is made on, its size divided
// into what it uses, the blocks it reserves for the system and what is free, the three
// figures df shows, so that they add up to its size.

#include "StorageAccounting/SpaceReconciliation.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>

namespace brevanto::SpaceReconciliation {

namespace {

const char* const fileSystemNote =
    "Its size, what it uses, the blocks it reserves for the system and what is "
    "free, as the file system reports them (statvfs) and df shows them.";
const char* const usedNote = "What the file system counts as in use: its size less its free blocks, what df "
                             "calls Used. A scan of it shows what is inside.";
const char* const freeNote = "The blocks you can still write: what df calls Avail.";

// One device recorded as wholly scanned is enough, since a file system may list several. Without a
// scan the answer is false, and that test must stay first because the lambda dereferences scan.
bool scannedWhole(const MountedFileSystem& fileSystem, const std::optional<MeasuredScan>& scan) {
    return scan && std::ranges::any_of(fileSystem.devices, [&](std::uint64_t device) {
               return scan->wholeDevices.contains(device);
           });
}

SpaceLine leaf(std::string id, SpaceLine::Kind kind, std::string title, std::int64_t bytes,
               SpaceLine::Source source, bool isProtected, std::string note) {
    return SpaceLine(std::move(id), kind, std::move(title), bytes, std::nullopt, source, std::nullopt,
                     isProtected, std::nullopt, {std::move(note)}, {});
}

} // namespace

// A path of /home and a type of ext4 give "/home · ext4"; an empty type leaves the path alone,
// without the separator.
std::string fileSystemTitle(const MountedFileSystem& fileSystem) {
    std::string title = fileSystem.mountPath.displayString();
    if (!fileSystem.filesystemType.empty())
        title += " · " + fileSystem.filesystemType;
    return title;
}

// Builds the children in the order used, reserved, free, then the parent that owns them. With both
// a measurement and a scan, the used part becomes two lines that add up to inUseBytes: 60 in use
// with 45 measured gives 45 found and 15 not found.
SpaceLine fileSystemLine(const MountedFileSystem& fileSystem, const std::optional<VolumeUsage>& measurement,
                         const std::optional<MeasuredScan>& scan) {
    // The mount path names the line: the block device's own name is already the name of
    // the partition or disk line it stands under.
    std::string id = fileSystem.mountPath.displayString();
    std::vector<SpaceLine> children;
    if (measurement && scan) {
        // No snapshot listing is passed, so the second line does not mention snapshots, and the
        // final false leaves both lines unprotected.
        MeasuredLines measured = measuredLines(id, fileSystem.inUseBytes, *measurement, std::nullopt, *scan,
                                               scannedWhole(fileSystem, scan), false);
        children.push_back(std::move(measured.found));
        children.push_back(std::move(measured.rest));
    } else {
        children.push_back(leaf(id + ":used", SpaceLine::Kind::used, "Used", fileSystem.inUseBytes,
                                SpaceLine::Source::diskutil, false, usedNote));
    }
    // Nothing reserved means no line, while Free below is added even at 0.
    if (std::int64_t reserved = fileSystem.reservedBytes(); reserved > 0)
        children.push_back(leaf(id + ":reserved", SpaceLine::Kind::reserved, std::string(reservedTitle),
                                reserved, SpaceLine::Source::diskutil, true, std::string(reservedNote)));
    children.push_back(leaf(id + ":free", SpaceLine::Kind::free, "Free", fileSystem.freeBytes,
                            SpaceLine::Source::diskutil, false, freeNote));
    // The id is moved only now, after the child ids have been built from it.
    return SpaceLine(std::move(id), SpaceLine::Kind::volume, fileSystemTitle(fileSystem),
                     fileSystem.sizeBytes, std::nullopt, SpaceLine::Source::diskutil, std::nullopt, false,
                     fileSystem.deviceIdentifier, {fileSystemNote}, std::move(children));
}

// Returns a line for each file system that lies on this holder alone, plus at most one line for
// the bytes left over. The device identifiers used are added to placed, which belongs to the
// caller and is not read here.
std::vector<SpaceLine> fileSystemLinesOn(const std::string& holder, std::int64_t holderBytes, bool isDisk,
                                         const StorageLayout& layout, const VolumeMeasurements& measurements,
                                         const std::optional<MeasuredScan>& scan,
                                         std::set<std::string>& placed) {
    std::vector<SpaceLine> lines;
    std::int64_t counted = 0;
    bool direct = false;
    for (const MountedFileSystem& fileSystem : layout.fileSystems) {
        // The whole list of stores is compared with a list of one, so a file system spread over
        // two stores, or one with none, is passed over and stays out of placed.
        if (fileSystem.stores != std::vector<std::string>{holder})
            continue;
        std::optional<VolumeUsage> measurement;
        if (auto found = measurements.find(fileSystem.deviceIdentifier); found != measurements.end())
            measurement = found->second;
        lines.push_back(fileSystemLine(fileSystem, measurement, scan));
        placed.insert(fileSystem.deviceIdentifier);
        counted = saturatingAdd(counted, fileSystem.sizeBytes);
        // Overwritten on each pass, but read below only when there is exactly one line, so it then
        // describes that very file system.
        direct = fileSystem.isDirect();
    }
    if (lines.empty())
        return lines;

    // A partition of 100 with file systems of 60 and 30 leaves 10. Zero or less gets no line, so a
    // negative leftover is not shown.
    std::int64_t rest = saturatingSubtract(holderBytes, counted);
    if (rest <= 0)
        return lines;
    std::string whole = isDisk ? "disk" : "partition";
    // Only for a single file system made directly on the holder can the leftover be put down to
    // its own structures, and that line is protected. With several, or one that is not direct, it
    // may be many things and stays unprotected.
    if (lines.size() == 1 && direct)
        lines.emplace_back(holder + ":metadata", SpaceLine::Kind::containerMetadata, "File-system structures",
                           rest, std::nullopt, SpaceLine::Source::derived, std::nullopt, true, std::nullopt,
                           std::vector<std::string>{"The " + whole +
                                                    "'s size less the file system's: its own structures "
                                                    "(inode tables, the journal), which its size leaves out, "
                                                    "and any part of the " +
                                                    whole + " it does not use."},
                           std::vector<SpaceLine>{});
    else
        lines.emplace_back(
            holder + ":unused", SpaceLine::Kind::unusedByContainer, "Not in a mounted file system", rest,
            std::nullopt, SpaceLine::Source::derived, std::nullopt, false, std::nullopt,
            std::vector<std::string>{"The " + whole +
                                     "'s size less the sizes of the file systems mounted from "
                                     "it: what a volume manager or encryption keeps between "
                                     "them (headers, free extents), swap, volumes not mounted, "
                                     "and the file systems' own structures."},
            std::vector<SpaceLine>{});
    return lines;
}

} // namespace brevanto::SpaceReconciliation
