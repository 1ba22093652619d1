#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/POSIXDirectoryReader.h"
#include "Scanner/PlatformIO.h"
#include "Scanner/StatConversions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>

namespace brevanto {

namespace {

std::unexpected<DirectoryReadError> failure(int error, const char* operation) {
    return std::unexpected(DirectoryReadError{error, operation});
}

constexpr int statxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
// The figures an entry needs; modification time is welcome but not required.
constexpr unsigned requiredMask = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_SIZE | STATX_BLOCKS;
constexpr unsigned askedMask = requiredMask | STATX_MTIME;

// Layout of one linux_dirent64 record.
constexpr size_t inodeOffset = 0;
constexpr size_t lengthOffset = 16;
constexpr size_t typeOffset = 18;
constexpr size_t nameOffset = 19;

constexpr long bcachefsMagic = 0xca451a4e;

// Only these file systems can share extents between files; everywhere else a file's
// clone information is known to be "shares nothing".
bool mayShareExtents(long type) {
    return type == BTRFS_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == bcachefsMagic;
}

std::byte* batchBuffer() {
    // One buffer per thread, reused for every listing the thread makes: a fresh quarter
    // megabyte per directory would be mapped and unmapped each time.
    thread_local std::unique_ptr<std::byte[]> buffer;
    if (!buffer)
        buffer = std::make_unique<std::byte[]>(BulkDirectoryReader::bufferSize);
    return buffer.get();
}

void fillFromStatx(DirectoryEntry& entry, const struct statx& stx) {
    entry.kind = statconv::kindFromMode(stx.stx_mode);
    entry.identity = FileIdentity{statconv::device(stx), stx.stx_ino};
    entry.linkCount = entry.kind == NodeKind::directory ? 1 : stx.stx_nlink;
    entry.bsdFlags = (stx.stx_attributes_mask & stx.stx_attributes & STATX_ATTR_COMPRESSED) ? 0x20u : 0u;
    entry.logicalBytes = statconv::clampedSize(stx.stx_size);
    entry.allocatedBytes = statconv::bytesFromBlocks(stx.stx_blocks);
    if (stx.stx_mask & STATX_MTIME)
        entry.modificationTime = statconv::seconds(stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec);
    entry.realDevice = entry.identity.device;
}

void fillFromStat(DirectoryEntry& entry, const struct stat& st) {
    entry.kind = statconv::kindFromMode(st.st_mode);
    entry.identity = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    entry.linkCount =
        entry.kind == NodeKind::directory ? 1 : statconv::clampedLinks(static_cast<uint64_t>(st.st_nlink));
    entry.bsdFlags = 0;
    entry.logicalBytes = statconv::clampedSize(static_cast<uint64_t>(st.st_size));
    entry.allocatedBytes = statconv::bytesFromBlocks(static_cast<uint64_t>(st.st_blocks));
    entry.modificationTime = statconv::seconds(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    entry.realDevice = entry.identity.device;
}

} // namespace

std::expected<DirectoryListing, DirectoryReadError>
BulkDirectoryReader::list(const RawPath& directory) const {
    std::expected<UniqueFd, DirectoryReadError> opened = PlatformIO::openDirectory(directory, *calls_);
    if (!opened)
        return std::unexpected(opened.error());
    UniqueFd fd = std::move(*opened);

    struct stat own {};
    if (int rc = calls_->fstat(fd.get(), own); rc < 0)
        return failure(-rc, "fstat");
    DirectoryListing listing;
    listing.identity = FileIdentity{static_cast<uint64_t>(own.st_dev), static_cast<uint64_t>(own.st_ino)};
    listing.ownAllocatedBytes = statconv::bytesFromBlocks(static_cast<uint64_t>(own.st_blocks));

    std::optional<uint64_t> cloneFacts;
    struct statfs fs {};
    if (calls_->fstatfs(fd.get(), fs) == 0 && !mayShareExtents(static_cast<long>(fs.f_type)))
        cloneFacts = 0;

    std::byte* buffer = batchBuffer();
    bool firstCall = true;
    for (;;) {
        int64_t n = calls_->getdents64(fd.get(), std::span<std::byte>(buffer, bufferSize));
        if (n < 0) {
            int error = static_cast<int>(-n);
            if (firstCall && (error == EOPNOTSUPP || error == EINVAL)) {
                // The file system refuses batch listing: the stream reader gets a
                // duplicate (it closes that), this one closes the original.
                int copy = calls_->dup(fd.get());
                if (copy < 0)
                    return failure(-copy, "dup");
                std::expected<DirectoryListing, DirectoryReadError> fallback =
                    POSIXDirectoryReader(*calls_).list(UniqueFd(copy));
                if (fallback)
                    fallback->usedFallback = true;
                return fallback;
            }
            return failure(error, "getdents64");
        }
        if (n == 0)
            break;
        firstCall = false;

        for (size_t offset = 0; offset < static_cast<size_t>(n);) {
            const std::byte* record = buffer + offset;
            uint16_t length = 0;
            std::memcpy(&length, record + lengthOffset, sizeof length);
            if (length <= nameOffset || offset + length > static_cast<size_t>(n))
                return failure(EIO, "getdents64"); // a record the kernel cannot have written
            offset += length;

            uint64_t inode = 0;
            std::memcpy(&inode, record + inodeOffset, sizeof inode);
            auto type = static_cast<unsigned char>(record[typeOffset]);
            const char* name = reinterpret_cast<const char*>(record + nameOffset);
            std::string_view nameView(name, ::strnlen(name, length - nameOffset));
            if (nameView.empty() || nameView == "." || nameView == "..")
                continue;

            DirectoryEntry entry;
            entry.name = nameView;
            struct statx stx {};
            int rc = calls_->statx(fd.get(), entry.name.c_str(), statxFlags, askedMask, stx);
            if (rc == 0 && (stx.stx_mask & requiredMask) == requiredMask) {
                fillFromStatx(entry, stx);
                entry.extendedFlags = cloneFacts;
            } else {
                // Either the entry is gone or unreadable, or the file system left out a
                // figure it only gives when asked to synchronise: ask once more, fully.
                struct stat st {};
                if (rc == 0)
                    rc = calls_->fstatat(fd.get(), entry.name.c_str(), st, AT_SYMLINK_NOFOLLOW);
                if (rc == 0) {
                    fillFromStat(entry, st);
                    entry.extendedFlags = cloneFacts;
                } else {
                    entry.kind = statconv::kindFromDirentType(type);
                    entry.identity = FileIdentity{listing.identity.device, inode};
                    entry.linkCount = 1;
                    entry.errorCode = -rc;
                }
            }
            listing.entries.push_back(std::move(entry));
        }
    }
    return listing;
}

} // namespace brevanto
