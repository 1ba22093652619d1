/*
 * Walks the folders of a mounted volume and adds up file counts, logical bytes and allocated
 * bytes, keeping to that volume's own file system. The provider at the end runs one walk per
 * volume and gathers the results by device identifier. A walk keeps its folders on a stack and its
 * outcome in a `Tally`, from which the closing note is worded. Cancellation, the folder cap and
 * unreadable folders end or thin out a walk without failing it: the caller still gets content,
 * with a note on how far it got.
 */
#include "Scanner/ProtectedVolumeContentReader.h"

#include "Scanner/POSIXDirectoryReader.h"
#include "Scanner/PlatformIO.h"
#include "StorageAccounting/BSDFlags.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>

namespace brevanto {

namespace {

constexpr std::string_view sumNote =
    "Sum of per-file allocation; blocks shared by clones or snapshots can be "
    "counted more than once, so it is not comparable with the volume's own "
    "consumption.";
constexpr std::string_view notReadableNote =
    "Not readable by this process; only the volume's own consumption is reported.";
constexpr std::string_view stoppedFirstNote =
    "Stopped before any folder was visited; only the volume's own consumption is reported.";
constexpr std::string_view foreignNote =
    "Readable; another filesystem is visible inside this mount, so its contents are not counted here.";

// Matches the role exactly, case included; a volume with several roles counts as soon as one of
// them matches.
bool isSystemVolume(const APFSVolume& volume) {
    return std::ranges::find(volume.roles, "System") != volume.roles.end();
}

// What the walk met. Only a folder whose listing succeeded raises `listed`, so 0 means that not
// even the mount's root was read.
struct Tally {
    std::int64_t listed = 0;
    std::int64_t unreadable = 0;
    bool foreignFilesystem = false;
    bool cancelled = false;
};

std::string visitedText(const Tally& tally) {
    std::string text = std::to_string(tally.listed) + " folders";
    if (tally.unreadable > 0)
        text += ", " + std::to_string(tally.unreadable) + " of them unreadable";
    return text;
}

// The order of the tests decides which note wins: a walk that met a foreign file system and also
// reached the cap gets the foreign note, without a word of the cap.
std::string note(const Tally& tally, std::int64_t cap) {
    if (tally.listed == 0)
        return std::string(tally.cancelled ? stoppedFirstNote : notReadableNote);
    // A stopped walk must not read as a complete one, whatever else it met.
    if (tally.cancelled)
        return "Readable; stopped before the end after visiting " + visitedText(tally) +
               ", so these figures are partial. " + std::string(sumNote);
    if (tally.foreignFilesystem)
        return std::string(foreignNote);
    if (tally.listed >= cap)
        return "Readable; the traversal stopped after " + std::to_string(cap) + " items. " +
               std::string(sumNote);
    return "Readable; visited " + visitedText(tally) + ". " + std::string(sumNote);
}

} // namespace

namespace ProtectedVolumeContentReader {

std::optional<std::uint64_t> deviceOf(const RawPath& path, SystemCalls& calls) {
    return PlatformIO::realDevice(path, calls);
}

std::optional<ProtectedVolumeContent> read(const APFSVolume& volume, const std::optional<RawPath>& mountPath,
                                           const ScanCancellation* cancellation, const WalkSetup& setup) {
    if (!mountPath || isSystemVolume(volume))
        return std::nullopt;
    // Owns the table when the caller gave none. `mounts` and `mountPaths` only refer to it, so it
    // must live as long as the walk.
    std::optional<MountTable> current;
    const MountTable& mounts =
        setup.mounts ? *setup.mounts
                     : current.emplace(MountTable::current(FirmlinkMap::startupDisk("/usr/share/firmlinks")));
    const std::unordered_set<RawPath>& mountPaths = mounts.mountPaths();
    // When absent, the device test below lets every folder through, and only the mount table's
    // paths keep the walk inside the volume.
    std::optional<std::uint64_t> rootDevice = deviceOf(*mountPath, *setup.calls);
    // Listing never downloads file data on Linux (there are no cloud placeholders to
    // materialise), so no per-thread policy needs switching off around the walk.

    const POSIXDirectoryReader reader(*setup.calls);
    ProtectedVolumeContent content;
    content.volume = volume;
    content.mountPath = *mountPath;
    std::int64_t allocated = 0;
    std::int64_t logical = 0;
    Tally tally;
    std::vector<RawPath> stack{*mountPath};
    while (!stack.empty()) {
        // Asked once per folder, so a listing already begun is finished and counted before the
        // walk stops.
        if (cancellation && cancellation->isCancelled()) {
            tally.cancelled = true;
            break;
        }
        // Unreadable folders do not use up the cap. With a cap of 2, the root and one more folder
        // are listed and the rest of the stack is dropped.
        if (tally.listed >= setup.maxVisited)
            break;
        RawPath folder = std::move(stack.back());
        stack.pop_back();

        std::expected<UniqueFd, DirectoryReadError> fd = PlatformIO::openDirectory(folder, *setup.calls);
        if (!fd) {
            ++tally.unreadable;
            continue;
        }
        std::expected<DirectoryListing, DirectoryReadError> listing = reader.list(std::move(*fd));
        if (!listing) {
            ++tally.unreadable;
            continue;
        }
        // A folder's own blocks count as allocated but add nothing to the logical bytes. The sum
        // stops at the type's limit instead of overflowing.
        allocated = saturatingAdd(allocated, listing->ownAllocatedBytes);
        for (const DirectoryEntry& entry : listing->entries) {
            RawPath child = folder.appending(entry.name);
            // Tested before the kind, so a file that serves as a mount point is skipped too.
            if (mountPaths.contains(child)) {
                ++content.skippedMountPoints;
                continue;
            }
            // Dataless entries are neither entered nor counted; links and other special kinds
            // match neither branch below.
            bool dataless = entry.bsdFlags & BSDFlags::dataless;
            if (entry.kind == NodeKind::directory && !dataless) {
                // Catches what the table does not list, such as a mount made after it was read or
                // a btrfs subvolume with its own device number.
                if (!rootDevice || *rootDevice == entry.identity.device) {
                    stack.push_back(std::move(child));
                } else {
                    ++content.skippedMountPoints;
                    tally.foreignFilesystem = true;
                }
            } else if (entry.kind == NodeKind::file && !dataless) {
                // Counted per name: a file of 8192 bytes with two names in the volume adds 2 files
                // and 16384 logical bytes, but no allocated bytes.
                ++content.files;
                logical = saturatingAdd(logical, entry.logicalBytes);
                // The other links may lie anywhere; their blocks are not this file's alone.
                if (entry.linkCount <= 1)
                    allocated = saturatingAdd(allocated, entry.allocatedBytes);
            }
        }
        ++tally.listed;
    }

    content.directories = tally.listed;
    content.unreadableFolders = tally.unreadable;
    content.readable = tally.listed > 0;
    if (content.readable) {
        content.allocatedBytes = allocated;
        content.logicalBytes = logical;
    }
    content.note = note(tally, setup.maxVisited);
    return content;
}

} // namespace ProtectedVolumeContentReader

namespace ProtectedVolumeContentProvider {

std::map<std::string, ProtectedVolumeContent> read(const std::vector<ProtectedVolumeUsage>& volumes,
                                                   const ScanCancellation* cancellation,
                                                   const ProtectedVolumeContentReader::WalkSetup& setup) {
    std::map<std::string, ProtectedVolumeContent> result;
    for (const ProtectedVolumeUsage& usage : volumes) {
        if (isSystemVolume(usage.volume))
            continue;
        // Once cancelled, the remaining volumes still get an entry each, since every walk checks
        // before its first folder. A repeated device identifier keeps the last result.
        if (std::optional<ProtectedVolumeContent> content =
                ProtectedVolumeContentReader::read(usage.volume, usage.mountPath, cancellation, setup))
            result.insert_or_assign(usage.volume.deviceIdentifier, std::move(*content));
    }
    return result;
}

} // namespace ProtectedVolumeContentProvider

} // namespace brevanto
