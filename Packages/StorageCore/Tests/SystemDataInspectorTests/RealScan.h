#pragma once
// A folder scanned from disk into a scan index the way the application scans: its scan
// roots resolved, the real scanner and the index's own writer.

#include "Scanner/MountTable.h"
#include "Scanner/ScanCancellation.h"
#include "Scanner/ScanScopeResolver.h"
#include "Scanner/Scanner.h"
#include "StorageIndex/IndexWriter.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/UnmeasuredIndexSpace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace brevanto::test {

/// The identifier of the finished scan of `folder`, or absent when it could not be made.
inline std::optional<std::int64_t> scanInto(StorageIndex& index, const std::string& folder) {
    auto roots = ScanScopeResolver().roots(RawPath(folder));
    if (!roots)
        return std::nullopt;
    ScanOptions options(*roots, DirectoryReaderKind::bulk, 2, false, {});
    auto scanID = index.beginScan(options, std::nullopt);
    if (!scanID)
        return std::nullopt;
    auto writer = index.makeWriter(*scanID, unmeasuredIndexSpace());
    if (!writer)
        return std::nullopt;
    ScanSummary summary = Scanner::scan(options, *writer, MountTable::current(FirmlinkMap::empty()),
                                        FirmlinkMap::empty(), std::make_shared<ScanCancellation>());
    (void)summary;
    if ((*writer)->writeFailure())
        return std::nullopt;
    return *scanID;
}

} // namespace brevanto::test
