#include "Scanner/BlockArithmetic.h"
#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/POSIXDirectoryReader.h"
#include "Scanner/PlatformIO.h"
#include "Scanner/StatConversions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <span>
#include <variant>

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

// One spare batch buffer per thread: a listing takes it and gives it back when its names
// are read, so a quarter megabyte is not mapped and unmapped for every directory.
thread_local std::unique_ptr<std::byte[]> spareBuffer;

std::unique_ptr<std::byte[]> takeBuffer() {
    if (spareBuffer)
        return std::move(spareBuffer);
    return std::make_unique<std::byte[]>(BulkDirectoryReader::bufferSize);
}

void giveBack(std::unique_ptr<std::byte[]>& buffer) {
    if (buffer && !spareBuffer)
        spareBuffer = std::move(buffer);
    buffer.reset();
}

/// A directory opened by the bulk reader: its names come from the batch buffer, one
/// record at a time, and their status calls go relative to its descriptor.
class BulkSession final : public DirectorySession {
public:
    BulkSession(SystemCalls& calls, UniqueFd fd, std::optional<uint64_t> cloneFacts,
                std::unique_ptr<std::byte[]> buffer, size_t filled)
        : calls_(calls)
        , fd_(std::move(fd))
        , cloneFacts_(cloneFacts)
        , buffer_(std::move(buffer))
        , filled_(filled) {
        if (filled_ == 0)
            giveBack(buffer_);
    }
    ~BulkSession() override { giveBack(buffer_); }

    std::expected<bool, DirectoryReadError> readNames(DirectoryNames& out, size_t limit) override {
        while (out.size() < limit) {
            if (offset_ == filled_) {
                if (!buffer_)
                    return false; // the directory has no more names
                int64_t n = calls_.getdents64(fd_.get(), std::span<std::byte>(buffer_.get(), bufferSize));
                if (n < 0)
                    return failure(static_cast<int>(-n), "getdents64");
                if (static_cast<size_t>(n) > bufferSize)
                    return failure(EIO, "getdents64"); // more than was asked for
                offset_ = 0;
                filled_ = static_cast<size_t>(n);
                if (n == 0) {
                    giveBack(buffer_);
                    return false;
                }
            }
            const std::byte* record = buffer_.get() + offset_;
            if (filled_ - offset_ <= nameOffset)
                return failure(EIO, "getdents64"); // too short to hold even a record's header
            uint16_t length = 0;
            std::memcpy(&length, record + lengthOffset, sizeof length);
            if (length <= nameOffset || offset_ + length > filled_)
                return failure(EIO, "getdents64"); // a record the kernel cannot have written
            offset_ += length;

            uint64_t inode = 0;
            std::memcpy(&inode, record + inodeOffset, sizeof inode);
            auto type = static_cast<unsigned char>(record[typeOffset]);
            const char* name = reinterpret_cast<const char*>(record + nameOffset);
            std::string_view nameView(name, ::strnlen(name, length - nameOffset));
            if (nameView.empty() || nameView == "." || nameView == "..")
                continue;
            out.add(nameView, type, inode);
        }
        return true;
    }

    void readStatus(const DirectoryNames& names, std::vector<DirectoryEntry>& out) const override {
        out.reserve(out.size() + names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            const DirectoryNames::Name& name = names[i];
            DirectoryEntry& entry = out.emplace_back();
            entry.name.assign(names.view(name));
            if (readEntryStatus(calls_, fd_.get(), entry, name.type, name.inode, identity.device)) {
                entry.extendedFlags = cloneFacts_;
                entry.realDevice = entry.identity.device;
            }
        }
    }

private:
    static constexpr size_t bufferSize = BulkDirectoryReader::bufferSize;

    SystemCalls& calls_;
    const UniqueFd fd_;
    const std::optional<uint64_t> cloneFacts_;
    // Held while names remain to be read; `offset_` and `filled_` mark the records of
    // the last batch call not yet taken.
    std::unique_ptr<std::byte[]> buffer_;
    size_t offset_ = 0;
    size_t filled_ = 0;
};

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

std::expected<DirectoryPartsReading::Opened, DirectoryReadError>
BulkDirectoryReader::open(const RawPath& directory) const {
    std::expected<UniqueFd, DirectoryReadError> opened =
        PlatformIO::openDirectory(directory, *calls_, descriptors_.get());
    if (!opened)
        return std::unexpected(opened.error());
    UniqueFd fd = std::move(*opened);

    struct stat own {};
    if (int rc = calls_->fstat(fd.get(), own); rc < 0)
        return failure(-rc, "fstat");
    FileIdentity identity{static_cast<uint64_t>(own.st_dev), static_cast<uint64_t>(own.st_ino)};
    int64_t ownAllocated = statconv::bytesFromBlocks(static_cast<uint64_t>(own.st_blocks));

    // The type of the device this thread listed last, for this reader, without a lock.
    thread_local uint64_t lastTable = 0;
    thread_local uint64_t lastDevice = 0;
    thread_local long lastType = 0;
    std::optional<long> type;
    if (lastTable == fileSystems_->serial && lastDevice == identity.device) {
        type = lastType;
    } else {
        {
            std::lock_guard lock(fileSystems_->mutex);
            if (auto known = fileSystems_->types.find(identity.device); known != fileSystems_->types.end())
                type = known->second;
        }
        if (!type) {
            struct statfs fs {};
            if (calls_->fstatfs(fd.get(), fs) == 0) {
                type = static_cast<long>(fs.f_type);
                std::lock_guard lock(fileSystems_->mutex);
                fileSystems_->types.emplace(identity.device, *type);
            }
        }
        if (type) {
            lastTable = fileSystems_->serial;
            lastDevice = identity.device;
            lastType = *type;
        }
    }
    std::optional<uint64_t> cloneFacts;
    if (type && !mayShareExtents(*type))
        cloneFacts = 0;

    std::unique_ptr<std::byte[]> buffer = takeBuffer();
    int64_t n = calls_->getdents64(fd.get(), std::span<std::byte>(buffer.get(), bufferSize));
    if (n < 0) {
        giveBack(buffer);
        int error = static_cast<int>(-n);
        if (error == EOPNOTSUPP || error == EINVAL) {
            // The file system refuses batch listing: the stream reader gets a
            // duplicate (it closes that), this one closes the original.
            int copy = calls_->dup(fd.get());
            if (copy < 0)
                return failure(-copy, "dup");
            std::expected<DirectoryListing, DirectoryReadError> fallback =
                POSIXDirectoryReader(*calls_).list(UniqueFd(copy));
            if (!fallback)
                return std::unexpected(fallback.error());
            fallback->usedFallback = true;
            return Opened(std::move(*fallback));
        }
        return failure(error, "getdents64");
    }
    if (static_cast<size_t>(n) > bufferSize) {
        giveBack(buffer);
        return failure(EIO, "getdents64"); // more than was asked for
    }
    auto session = std::make_shared<BulkSession>(*calls_, std::move(fd), cloneFacts, std::move(buffer),
                                                 static_cast<size_t>(n));
    session->identity = identity;
    session->ownAllocatedBytes = ownAllocated;
    return Opened(std::move(session));
}

std::expected<DirectoryListing, DirectoryReadError>
BulkDirectoryReader::list(const RawPath& directory) const {
    std::expected<Opened, DirectoryReadError> opened = open(directory);
    if (!opened)
        return std::unexpected(opened.error());
    if (auto* whole = std::get_if<DirectoryListing>(&*opened))
        return std::move(*whole);
    DirectorySession& session = *std::get<std::shared_ptr<DirectorySession>>(*opened);
    DirectoryNames names;
    if (auto read = session.readNames(names, SIZE_MAX); !read)
        return std::unexpected(read.error());
    DirectoryListing listing;
    listing.identity = session.identity;
    listing.ownAllocatedBytes = session.ownAllocatedBytes;
    session.readStatus(names, listing.entries);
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
