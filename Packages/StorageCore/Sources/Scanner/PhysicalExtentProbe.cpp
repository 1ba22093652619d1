#include "Scanner/PhysicalExtentProbe.h"

#include "Scanner/MountTable.h"
#include "Scanner/PlatformIO.h"
#include "Scanner/StatConversions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <linux/magic.h>
#include <map>
#include <memory>
#include <system_error>

namespace brevanto {

std::int64_t ExtentMeasurement::mappedBytes() const {
    std::int64_t total = 0;
    for (const PhysicalExtent& extent : extents)
        total = __builtin_add_overflow(total, extent.length, &total)
                    ? std::numeric_limits<std::int64_t>::max()
                    : total;
    return total;
}

void to_json(Json& j, const PhysicalExtent& extent) {
    j = Json{{"addressSpace", extent.addressSpace},
             {"logicalOffset", extent.logicalOffset},
             {"physicalOffset", extent.physicalOffset},
             {"length", extent.length}};
}

void from_json(const Json& j, PhysicalExtent& extent) {
    json::require(j, "addressSpace", extent.addressSpace);
    json::require(j, "logicalOffset", extent.logicalOffset);
    json::require(j, "physicalOffset", extent.physicalOffset);
    json::require(j, "length", extent.length);
}

namespace PhysicalExtentProbe {

namespace {

constexpr long bcachefsMagic = 0xca451a4e;

// The file systems whose extent maps are addresses on the device itself.
bool isMapped(long type) {
    return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC ||
           type == bcachefsMagic;
}

std::string errorText(int error) {
    return std::system_category().message(error);
}

// A clock that keeps counting while the machine sleeps and never goes back.
std::chrono::nanoseconds bootTime() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The type as the mount list names it, for the user; the magic number where no mount
// holds the path.
std::string typeName(const RawPath& path, long magic) {
    MountTable mounts = MountTable::current(FirmlinkMap::empty());
    if (const MountEntry* mount = mounts.mount(path))
        return mount->filesystemType;
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(magic));
    return hex;
}

constexpr int fileFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;

// Opens a file refusing a symbolic link anywhere in its path.
int openFile(const RawPath& path, SystemCalls& calls) {
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return -static_cast<int>(name.error());
    open_how how{};
    how.flags = fileFlags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    int fd = calls.openat2(AT_FDCWD, *name, how);
    if (fd >= 0 || (fd != -ENAMETOOLONG && fd != -ENOSYS && fd != -EPERM))
        return fd;
    // The folder walk refuses links component by component; the last one is opened
    // with O_NOFOLLOW below it.
    std::optional<RawPath> parent = path.parent();
    if (!parent)
        return -EINVAL;
    std::expected<UniqueFd, DirectoryReadError> folder = PlatformIO::openDirectory(*parent, calls);
    if (!folder)
        return -folder.error().errorCode;
    std::string last(path.lastComponent());
    return calls.openat(folder->get(), last.c_str(), fileFlags);
}

/// What a compressed file's walk ends with: its extents hold fewer bytes than they map.
constexpr std::string_view compressedReason = "compressed file: its shared space is not known";

/// The 16 bytes of a file system's UUID as one 64-bit address space: its two halves
/// added up bit by bit, as distinct for two file systems as their UUIDs are.
std::uint64_t folded(const std::array<std::uint8_t, 16>& uuid) {
    std::uint64_t high = 0, low = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        high = high << 8 | uuid[i];
        low = low << 8 | uuid[i + 8];
    }
    return high ^ low;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

constexpr std::uint32_t extentsPerCall = 512;

// The extents of the last FIEMAP call, which later offsets of the walk are answered from.
struct FiemapBatch {
    std::vector<std::uint64_t> storage; // a fiemap header and its extents, aligned
    int fd = -1;
    std::uint64_t start = 0;
    std::uint32_t count = 0;
    bool complete = false; // no extents after the last one fetched

    struct fiemap* request() {
        return reinterpret_cast<struct fiemap*>(storage.data());
    }
    const struct fiemap_extent& extent(std::uint32_t i) { return request()->fm_extents[i]; }
    std::uint64_t end() { return count ? extent(count - 1).fe_logical + extent(count - 1).fe_length : start; }
};

} // namespace

ExtentMeasurement measure(const RawPath& path, const Limits& limits, const ScanCancellation* cancellation,
                          const ExtentMapper& mapper, SystemCalls& calls) {
    ExtentMeasurement m;
    m.path = path;
    auto unavailable = [&](std::string reason) {
        m.state = ExtentMeasurement::Unavailable{std::move(reason)};
        return m;
    };

    std::expected<const char*, std::errc> name = path.cString();
    struct statx meta {};
    int rc = name ? calls.statx(AT_FDCWD, *name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                STATX_TYPE | STATX_INO | STATX_SIZE | STATX_BLOCKS, meta)
                  : -static_cast<int>(name.error());
    if (rc < 0)
        return unavailable("cannot read metadata: " + errorText(-rc));
    m.identity = FileIdentity{statconv::device(meta), meta.stx_ino};
    m.logicalBytes = statconv::clampedSize(meta.stx_size);
    m.allocatedBytes = statconv::bytesFromBlocks(meta.stx_blocks);
    if (!S_ISREG(meta.stx_mode))
        return unavailable("not a regular file");
    // Extents of a compressed file hold its compressed bytes, not the file's.
    if (meta.stx_attributes_mask & meta.stx_attributes & STATX_ATTR_COMPRESSED)
        return unavailable(std::string(compressedReason));

    int opened = openFile(path, calls);
    if (opened < 0)
        return unavailable("cannot open: " + errorText(-opened));
    UniqueFd fd(opened);
    struct stat before {};
    if (calls.fstat(fd.get(), before) < 0 ||
        static_cast<std::uint64_t>(before.st_dev) != m.identity->device ||
        static_cast<std::uint64_t>(before.st_ino) != m.identity->inode)
        return unavailable("the file changed before it could be inspected");
    struct statfs volume {};
    if (int error = calls.fstatfs(fd.get(), volume); error < 0)
        return unavailable("cannot read its volume: " + errorText(-error));
    long type = static_cast<long>(volume.f_type);
    if (!isMapped(type))
        return unavailable("only local ext4, XFS, btrfs or bcachefs volumes are mapped (this is " +
                           typeName(path, type) + ")");

    // FIEMAP on btrfs answers in the file system's own addresses, one space for all its
    // subvolumes and snapshots; a reflink into another subvolume, or a snapshot, has
    // another st_dev but lies at the same address. Its UUID names that space.
    std::uint64_t addressSpace = static_cast<std::uint64_t>(before.st_dev);
    if (type == BTRFS_SUPER_MAGIC) {
        std::array<std::uint8_t, 16> uuid{};
        if (int error = calls.btrfsFilesystemID(fd.get(), uuid); error < 0)
            return unavailable("cannot tell which btrfs file system it is on: " + errorText(-error));
        addressSpace = folded(uuid);
    }

    m.blockSize = std::max<std::int64_t>(512, static_cast<std::int64_t>(volume.f_bsize));
    const std::chrono::nanoseconds deadline = bootTime() + limits.timeLimit;
    const std::int64_t total = static_cast<std::int64_t>(before.st_size);
    std::int64_t offset = 0;
    std::optional<std::string> stopped;
    while (offset < total) {
        if (cancellation && cancellation->isCancelled()) {
            stopped = "cancelled";
            break;
        }
        if (static_cast<std::int64_t>(m.extents.size()) >= limits.maxExtents) {
            stopped = "more than " + std::to_string(limits.maxExtents) + " extents";
            break;
        }
        if (bootTime() >= deadline) {
            stopped = "time limit reached";
            break;
        }
        std::expected<ExtentRun, ExtentMapError> run = mapper(fd.get(), offset, total - offset);
        if (!run) {
            stopped = "extent mapping failed at offset " + std::to_string(offset) + ": " +
                      errorText(run.error().errorCode);
            break;
        }
        if (run->length <= 0) {
            stopped = "extent mapping did not advance at offset " + std::to_string(offset);
            break;
        }
        if (run->place == ExtentRun::Place::notYetPlaced) {
            stopped = "where its data at offset " + std::to_string(offset) + " lies is not known yet";
            break;
        }
        if (run->place == ExtentRun::Place::compressed) {
            stopped = std::string(compressedReason);
            break;
        }
        std::int64_t step = std::min(run->length, total - offset);
        // Data kept with the metadata records nothing, as a hole does: it takes no block.
        if (run->place == ExtentRun::Place::device && run->physicalOffset >= 0) {
            PhysicalExtent* last = m.extents.empty() ? nullptr : &m.extents.back();
            if (last && last->logicalOffset + last->length == offset &&
                last->physicalOffset + last->length == run->physicalOffset)
                last->length += step;
            else
                m.extents.push_back(PhysicalExtent{addressSpace, offset, run->physicalOffset, step});
        }
        offset += step;
    }

    struct stat after {};
    if (calls.fstat(fd.get(), after) < 0 || !sameFile(before, after) || after.st_size != before.st_size ||
        after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        m.state = ExtentMeasurement::Partial{"the file changed during measurement"};
    else if (stopped && m.extents.empty())
        m.state = ExtentMeasurement::Unavailable{*stopped};
    else if (stopped)
        m.state = ExtentMeasurement::Partial{*stopped};
    else
        m.state = ExtentMeasurement::Complete{};
    return m;
}

ExtentMapper fiemapMapper(SystemCalls& calls) {
    auto batch = std::make_shared<FiemapBatch>();
    batch->storage.resize(
        (sizeof(struct fiemap) + extentsPerCall * sizeof(struct fiemap_extent)) / sizeof(std::uint64_t) + 1);
    return [&calls, batch](int fd, std::int64_t offset,
                           std::int64_t length) -> std::expected<ExtentRun, ExtentMapError> {
        if (offset < 0 || length <= 0)
            return std::unexpected(ExtentMapError{EINVAL});
        auto position = static_cast<std::uint64_t>(offset);
        // A new walk, another file, or past what the last call fetched: ask the kernel.
        bool fetch = offset == 0 || fd != batch->fd || position < batch->start ||
                     (position >= batch->end() && !batch->complete);
        if (fetch) {
            std::ranges::fill(batch->storage, 0);
            struct fiemap* request = batch->request();
            request->fm_start = position;
            request->fm_length = static_cast<std::uint64_t>(length);
            request->fm_extent_count = extentsPerCall;
            if (int rc = calls.fiemap(fd, *request); rc < 0)
                return std::unexpected(ExtentMapError{-rc});
            batch->fd = fd;
            batch->start = position;
            batch->count = std::min(request->fm_mapped_extents, extentsPerCall);
            batch->complete = batch->count < extentsPerCall ||
                              (batch->extent(batch->count - 1).fe_flags & FIEMAP_EXTENT_LAST);
        }
        for (std::uint32_t i = 0; i < batch->count; ++i) {
            const struct fiemap_extent& e = batch->extent(i);
            if (e.fe_logical + e.fe_length <= position)
                continue;
            if (e.fe_logical > position) // a hole up to the next extent
                return ExtentRun{-1, static_cast<std::int64_t>(std::min<std::uint64_t>(
                                         e.fe_logical - position, static_cast<std::uint64_t>(length)))};
            std::uint64_t into = position - e.fe_logical;
            const auto rest = static_cast<std::int64_t>(e.fe_length - into);
            // What fe_physical gives for these is where the inode or the packed tail lies,
            // which files next to each other share; it is no block of the file's own.
            if (e.fe_flags &
                (FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_DATA_TAIL | FIEMAP_EXTENT_NOT_ALIGNED))
                return ExtentRun{-1, rest, ExtentRun::Place::withMetadata};
            if (e.fe_flags & (FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC))
                return ExtentRun{-1, rest, ExtentRun::Place::notYetPlaced};
            if (e.fe_flags & FIEMAP_EXTENT_ENCODED)
                return ExtentRun{-1, rest, ExtentRun::Place::compressed};
            return ExtentRun{static_cast<std::int64_t>(e.fe_physical + into), rest};
        }
        // Nothing more is stored: a hole to the end.
        return ExtentRun{-1, length};
    };
}

} // namespace PhysicalExtentProbe

namespace PhysicalExtentUnion {

std::int64_t uniqueBytes(std::span<const PhysicalExtent> extents, std::int64_t blockSize) {
    const std::int64_t b = blockSize < 2 ? 1 : blockSize;
    std::map<std::uint64_t, std::vector<std::pair<std::int64_t, std::int64_t>>> byDevice;
    for (const PhysicalExtent& e : extents) {
        if (e.length <= 0)
            continue;
        std::int64_t end = 0;
        if (__builtin_add_overflow(e.physicalOffset, e.length, &end) ||
            __builtin_add_overflow(end, b - 1, &end))
            end = std::numeric_limits<std::int64_t>::max();
        byDevice[e.addressSpace].emplace_back(e.physicalOffset / b * b, end / b * b);
    }
    std::int64_t total = 0;
    for (auto& [device, ranges] : byDevice) {
        std::ranges::sort(ranges);
        std::int64_t start = ranges.front().first, end = ranges.front().second;
        auto close = [&] { total = __builtin_add_overflow(total, end - start, &total) ? INT64_MAX : total; };
        for (const auto& [s, e] : ranges) {
            if (s <= end) {
                end = std::max(end, e);
                continue;
            }
            close();
            start = s;
            end = e;
        }
        close();
    }
    return total;
}

std::int64_t sharedBytes(std::span<const std::vector<PhysicalExtent>> lists, std::int64_t blockSize) {
    std::int64_t separate = 0;
    std::vector<PhysicalExtent> all;
    for (const std::vector<PhysicalExtent>& list : lists) {
        separate += uniqueBytes(list, blockSize);
        all.insert(all.end(), list.begin(), list.end());
    }
    return separate - uniqueBytes(all, blockSize);
}

} // namespace PhysicalExtentUnion

} // namespace brevanto
