#pragma once
// Lists a directory one name at a time: the directory stream, then one status call
// per entry relative to the directory. The simple reader, and the bulk reader's
// fallback.

#include "Scanner/SystemCalls.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

namespace brevanto {

class POSIXDirectoryReader final : public DirectoryReading {
public:
    explicit POSIXDirectoryReader(SystemCalls& calls = SystemCalls::real())
        : calls_(&calls) {}

    DirectoryReaderKind kind() const override { return DirectoryReaderKind::posix; }
    std::expected<DirectoryListing, DirectoryReadError> list(const RawPath& directory) const override;
    /// Lists an already opened directory; the descriptor is closed in every case.
    std::expected<DirectoryListing, DirectoryReadError> list(UniqueFd directory) const;

private:
    SystemCalls* calls_;
};

} // namespace brevanto
