/*
 * Lists one directory as entries that carry kind, identity, sizes and links. The path overload
 * opens the directory and hands the descriptor to the other one, which takes the directory's own
 * figures first and then reads names from a stream. Each name goes through readEntryStatus, which
 * tries statx, then fstatat, then what the directory record itself told. A stream error discards
 * the whole listing, while a failing entry stays in it with its error code.
 */
#include "Scanner/POSIXDirectoryReader.h"
#include "Scanner/PlatformIO.h"
#include "Scanner/StatConversions.h"
#include "StorageAccounting/BSDFlags.h"

#include <cerrno>
#include <fcntl.h>

namespace brevanto {

namespace {

std::unexpected<DirectoryReadError> failure(int error, const char* operation) {
    return std::unexpected(DirectoryReadError{error, operation});
}

constexpr int statxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
// The figures an entry needs; modification time is welcome but not required.
constexpr unsigned requiredMask = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_SIZE | STATX_BLOCKS;
constexpr unsigned askedMask = requiredMask | STATX_MTIME;

// The attributes_mask bit says whether the file system reports this attribute at all; a clear bit
// there means unknown, which counts as not set here.
bool hasAttribute(const struct statx& stx, uint64_t attribute) {
    return (stx.stx_attributes_mask & attribute) && (stx.stx_attributes & attribute);
}

void fillFromStatx(DirectoryEntry& entry, const struct statx& stx) {
    entry.kind = statconv::kindFromMode(stx.stx_mode);
    entry.identity = FileIdentity{statconv::device(stx), stx.stx_ino};
    // A directory's link count commonly reflects its subdirectories rather than extra names for
    // it, so it is fixed at 1 and cannot pass for a hard-linked file.
    entry.linkCount = entry.kind == NodeKind::directory ? 1 : stx.stx_nlink;
    entry.logicalBytes = statconv::clampedSize(stx.stx_size);
    entry.allocatedBytes = statconv::bytesFromBlocks(stx.stx_blocks);
    if (stx.stx_mask & STATX_MTIME)
        entry.modificationTime = statconv::seconds(stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec);
}

void fillFromStat(DirectoryEntry& entry, const struct stat& st) {
    entry.kind = statconv::kindFromMode(st.st_mode);
    entry.identity = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    entry.linkCount =
        entry.kind == NodeKind::directory ? 1 : statconv::clampedLinks(static_cast<uint64_t>(st.st_nlink));
    entry.logicalBytes = statconv::clampedSize(static_cast<uint64_t>(st.st_size));
    entry.allocatedBytes = statconv::bytesFromBlocks(static_cast<uint64_t>(st.st_blocks));
    entry.modificationTime = statconv::seconds(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

} // namespace

// Returns true when a status call supplied the figures. On false the entry is still usable: kind
// and inode come from the directory record, and errorCode says why.
bool readEntryStatus(SystemCalls& calls, int directory, DirectoryEntry& entry, unsigned char direntType,
                     uint64_t inode, uint64_t directoryDevice) {
    struct statx stx {};
    int rc = calls.statx(directory, entry.name.c_str(), statxFlags, askedMask, stx);
    if (rc == 0) {
        // The attributes stand even where a figure has to be asked for again below.
        entry.bsdFlags = hasAttribute(stx, STATX_ATTR_COMPRESSED) ? BSDFlags::compressed : 0u;
        entry.isMountRoot = hasAttribute(stx, STATX_ATTR_MOUNT_ROOT);
        // All required bits must be present together: if only STATX_BLOCKS is missing, nothing is
        // taken from this answer and fstatat supplies every figure instead.
        if ((stx.stx_mask & requiredMask) == requiredMask) {
            fillFromStatx(entry, stx);
            return true;
        }
    }
    // Either the entry is gone or unreadable, or the file system left out a figure it
    // only gives when asked to synchronise, or a sandbox forbids statx itself: ask once
    // more, fully, the older way.
    struct stat st {};
    // Other errors are final: -ENOENT, for example, skips the second call and ends below as
    // errorCode 2.
    if (rc == 0 || rc == -ENOSYS || rc == -EPERM)
        rc = calls.fstatat(directory, entry.name.c_str(), st, AT_SYMLINK_NOFOLLOW);
    if (rc == 0) {
        fillFromStat(entry, st);
        return true;
    }
    entry.kind = statconv::kindFromDirentType(direntType);
    entry.identity = FileIdentity{directoryDevice, inode};
    entry.linkCount = 1;
    // An earlier statx may have set these two before fstatat failed, so they are cleared rather
    // than left half filled.
    entry.bsdFlags = 0;
    entry.isMountRoot = false;
    entry.errorCode = -rc;
    return false;
}

std::expected<DirectoryListing, DirectoryReadError>
POSIXDirectoryReader::list(const RawPath& directory) const {
    std::expected<UniqueFd, DirectoryReadError> fd =
        PlatformIO::openDirectory(directory, *calls_, descriptors_.get());
    if (!fd)
        return std::unexpected(fd.error());
    return list(std::move(*fd));
}

std::expected<DirectoryListing, DirectoryReadError> POSIXDirectoryReader::list(UniqueFd directory) const {
    struct stat own {};
    // This has to come before fdopendir, which takes the descriptor over. The device found here
    // also serves as the fallback device for entries that cannot be examined.
    if (int rc = calls_->fstat(directory.get(), own); rc < 0)
        return failure(-rc, "fstat");
    const int dirFd = directory.get(); // stays open as long as the stream
    std::expected<std::unique_ptr<DirectoryStream>, int> stream = calls_->fdopendir(std::move(directory));
    if (!stream)
        return failure(stream.error(), "fdopendir");

    DirectoryListing listing;
    listing.identity = FileIdentity{static_cast<uint64_t>(own.st_dev), static_cast<uint64_t>(own.st_ino)};
    listing.ownAllocatedBytes = statconv::bytesFromBlocks(static_cast<uint64_t>(own.st_blocks));

    for (;;) {
        std::expected<std::optional<DirectoryStreamEntry>, int> next = (*stream)->next();
        if (!next)
            return failure(next.error(), "readdir");
        if (!*next)
            break;
        const DirectoryStreamEntry& item = **next;
        // The directory's own figures are already in the listing, and ".." lies outside it;
        // keeping either would count space twice or lead a walk back up.
        if (item.name == "." || item.name == "..")
            continue;
        DirectoryEntry entry;
        entry.name.assign(item.name);
        // The result is ignored on purpose, as an unreadable entry is still listed with its
        // errorCode.
        readEntryStatus(*calls_, dirFd, entry, item.type, item.inode, listing.identity.device);
        listing.entries.push_back(std::move(entry));
    }
    return listing;
}

} // namespace brevanto
