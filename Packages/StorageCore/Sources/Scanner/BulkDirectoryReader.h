#pragma once
// Lists a directory with as few system calls as the kernel allows: names in large
// batches (getdents64), then each entry's attributes with one statx relative to the
// directory that never follows a link, triggers an automount or waits for a remote
// server. Falls back to the POSIX reader when the file system refuses batch listing.

#include "Scanner/SystemCalls.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

#include <cstddef>

namespace brevanto {

class BulkDirectoryReader final : public DirectoryReading {
public:
    /// The bytes of names each batch call can return.
    static constexpr size_t bufferSize = 0x40000;

    explicit BulkDirectoryReader(SystemCalls& calls = SystemCalls::real())
        : calls_(&calls) {}

    DirectoryReaderKind kind() const override { return DirectoryReaderKind::bulk; }
    std::expected<DirectoryListing, DirectoryReadError> list(const RawPath& directory) const override;

private:
    SystemCalls* calls_;
};

} // namespace brevanto
