#pragma once
// Lists a directory one name at a time: the directory stream, then one status call
// per entry relative to the directory. The simple reader, and the bulk reader's
// fallback.

#include "Scanner/PlatformIO.h"
#include "Scanner/SystemCalls.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

#include <memory>

namespace brevanto {

class POSIXDirectoryReader final : public DirectoryReading {
public:
    explicit POSIXDirectoryReader(SystemCalls& calls = SystemCalls::real())
        : calls_(&calls)
        , descriptors_(std::make_shared<PlatformIO::DirectoryDescriptorCache>()) {}

    DirectoryReaderKind kind() const override { return DirectoryReaderKind::posix; }
    std::expected<DirectoryListing, DirectoryReadError> list(const RawPath& directory) const override;
    /// Lists an already opened directory; the descriptor is closed in every case.
    std::expected<DirectoryListing, DirectoryReadError> list(UniqueFd directory) const;

private:
    SystemCalls* calls_;
    // The deep folders of the walk this reader lists, so that their subfolders open
    // relative to them.
    std::shared_ptr<PlatformIO::DirectoryDescriptorCache> descriptors_;
};

/// Fills `entry`, whose name is set, with the status of that name in the open directory,
/// never following a final link and never triggering an automount: one statx, or the
/// older fstatat where statx is missing, forbidden or leaves a needed figure out. Both
/// readers take every entry through here, so they report the same facts. On failure
/// the entry keeps what the directory itself said (its type byte and inode, on the
/// directory's device) and carries the error number; the result is false then.
bool readEntryStatus(SystemCalls& calls, int directory, DirectoryEntry& entry, unsigned char direntType,
                     uint64_t inode, uint64_t directoryDevice);

} // namespace brevanto
