#include "Scanner/BlockArithmetic.h"
#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/POSIXDirectoryReader.h"
#include "Scanner/PlatformIO.h"
#include "Scanner/StatConversions.h"

#include <algorithm>
#include <array>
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

// The bytes of the open file's extents that no other file shares, or absent when the
// file system gives no extent map.
std::optional<int64_t> unsharedExtentBytes(int fd, SystemCalls& calls) {
    constexpr uint32_t extentsPerCall = 64;
    constexpr size_t words =
        (sizeof(struct fiemap) + extentsPerCall * sizeof(struct fiemap_extent) + sizeof(uint64_t) - 1) /
        sizeof(uint64_t);
    std::array<uint64_t, words> storage{};
    auto* request = reinterpret_cast<struct fiemap*>(storage.data());

    int64_t unshared = 0;
    uint64_t start = 0;
    for (;;) {
        storage.fill(0);
        request->fm_start = start;
        request->fm_length = FIEMAP_MAX_OFFSET - start;
        request->fm_extent_count = extentsPerCall;
        if (calls.fiemap(fd, *request) < 0 || request->fm_mapped_extents > extentsPerCall)
            return std::nullopt;
        if (request->fm_mapped_extents == 0)
            return unshared;
        uint64_t next = start;
        bool last = false;
        for (uint32_t i = 0; i < request->fm_mapped_extents; ++i) {
            const struct fiemap_extent& extent = request->fm_extents[i];
            if (!(extent.fe_flags & FIEMAP_EXTENT_SHARED))
                unshared =
                    BlockArithmetic::saturatingSum(unshared, BlockArithmetic::clamped(extent.fe_length));
            uint64_t end = 0;
            if (__builtin_add_overflow(extent.fe_logical, extent.fe_length, &end))
                end = UINT64_MAX;
            next = std::max(next, end);
            last = last || (extent.fe_flags & FIEMAP_EXTENT_LAST);
        }
        if (last || next >= FIEMAP_MAX_OFFSET)
            return unshared;
        if (next <= start)
            return std::nullopt; // a map that does not move on would be asked forever
        start = next;
    }
}

} // namespace

std::expected<DirectoryListing, DirectoryReadError>
BulkDirectoryReader::list(const RawPath& directory) const {
    std::expected<UniqueFd, DirectoryReadError> opened =
        PlatformIO::openDirectory(directory, *calls_, descriptors_.get());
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
        if (static_cast<size_t>(n) > bufferSize)
            return failure(EIO, "getdents64"); // more than was asked for
        firstCall = false;

        for (size_t offset = 0; offset < static_cast<size_t>(n);) {
            const std::byte* record = buffer + offset;
            if (static_cast<size_t>(n) - offset <= nameOffset)
                return failure(EIO, "getdents64"); // too short to hold even a record's header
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
            if (readEntryStatus(*calls_, fd.get(), entry, type, inode, listing.identity.device)) {
                entry.extendedFlags = cloneFacts;
                entry.realDevice = entry.identity.device;
            }
            listing.entries.push_back(std::move(entry));
        }
    }
    return listing;
}

std::optional<int64_t> BulkDirectoryReader::privateSize(int directory, std::string_view name,
                                                        SystemCalls& calls) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string entry(name);
    constexpr unsigned needed = STATX_TYPE | STATX_INO | STATX_BLOCKS;
    struct statx stx {};
    if (calls.statx(directory, entry.c_str(), statxFlags, needed, stx) < 0 ||
        (stx.stx_mask & needed) != needed || !S_ISREG(stx.stx_mode))
        return std::nullopt;
    const int64_t allocated = statconv::bytesFromBlocks(stx.stx_blocks);
    struct statfs fs {};
    if (calls.fstatfs(directory, fs) < 0)
        return std::nullopt;
    if (!mayShareExtents(static_cast<long>(fs.f_type)))
        return allocated;

    // Non-blocking, so that an entry swapped for a FIFO since the status call cannot hang.
    int opened =
        calls.openat(directory, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return std::nullopt;
    UniqueFd file(opened);
    struct stat st {};
    if (calls.fstat(file.get(), st) < 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_ino) != stx.stx_ino ||
        static_cast<uint64_t>(st.st_dev) != statconv::device(stx))
        return std::nullopt; // not the file the status call described
    std::optional<int64_t> unshared = unsharedExtentBytes(file.get(), calls);
    if (!unshared)
        return std::nullopt;
    return std::min(*unshared, allocated);
}

} // namespace brevanto
