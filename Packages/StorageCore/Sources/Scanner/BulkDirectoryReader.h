#pragma once
// Lists a directory with as few system calls as the kernel allows: names in large
// batches (getdents64), then each entry's attributes with one statx relative to the
// directory that never follows a link, triggers an automount or waits for a remote
// server. Falls back to the POSIX reader when the file system refuses batch listing.

#include "Scanner/ListingInParts.h"
#include "Scanner/PlatformIO.h"
#include "Scanner/SystemCalls.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace brevanto {

class BulkDirectoryReader final : public DirectoryReading, public DirectoryPartsReading {
public:
    /// The bytes of names each batch call can return.
    static constexpr size_t bufferSize = 0x40000;

    explicit BulkDirectoryReader(SystemCalls& calls = SystemCalls::real())
        : calls_(&calls)
        , descriptors_(std::make_shared<PlatformIO::DirectoryDescriptorCache>())
        , fileSystems_(std::make_shared<FileSystemTypes>()) {}

    DirectoryReaderKind kind() const override { return DirectoryReaderKind::bulk; }
    std::expected<DirectoryListing, DirectoryReadError> list(const RawPath& directory) const override;
    /// The directory opened with its first batch of names read, or, where the file
    /// system refuses batch listing, listed whole by the stream reader.
    std::expected<Opened, DirectoryReadError> open(const RawPath& directory) const override;

    /// The bytes of the entry `name` in the open directory that it shares with no other
    /// file (a final link is not followed): all its allocated bytes where the file system
    /// cannot share extents, else its unshared extents, at most its allocation. Absent on
    /// any failure and for anything but a regular file.
    static std::optional<int64_t> privateSize(int directory, std::string_view name,
                                              SystemCalls& calls = SystemCalls::real());

private:
    SystemCalls* calls_;
    // The deep folders of the walk this reader lists, so that their subfolders open
    // relative to them.
    std::shared_ptr<PlatformIO::DirectoryDescriptorCache> descriptors_;

    /// The file-system type of every device listed so far: a device number stands for
    /// one mounted file system, so its type is asked once rather than for every folder.
    struct FileSystemTypes {
        /// Unique to this table among all a process makes, for the threads' last look.
        const uint64_t serial = nextSerial();
        std::mutex mutex;
        std::unordered_map<uint64_t, long> types; // guarded by mutex

        static uint64_t nextSerial() {
            static std::atomic<uint64_t> last{0};
            return ++last;
        }
    };
    std::shared_ptr<FileSystemTypes> fileSystems_;
};

} // namespace brevanto
