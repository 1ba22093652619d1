#pragma once
// Scans a real folder into a real index as the application stores a scan, for the view
// tests that picture what a person sees over a tree they made in a temporary folder. The
// test executable links Scanner and StorageIndex (TEST_DEPS) to use it.

#include "Scanner/MountTable.h"
#include "Scanner/Scanner.h"
#include "StorageIndex/IndexWriter.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/UnmeasuredIndexSpace.h"

#include <memory>
#include <string>

namespace brevanto::test {

/// Scans `folder` into the index at `indexPath` (made when missing); the scan's identifier
/// as digits, or the failure as text.
inline std::string scanInto(const std::string& folder, const std::string& indexPath) {
    auto opened = StorageIndex::open(RawPath(indexPath));
    if (!opened)
        return "cannot open the index";
    std::unique_ptr<StorageIndex> index = std::move(*opened);
    ScanOptions options({ScanRoot{RawPath(folder)}}, DirectoryReaderKind::bulk, 2, false, {});
    auto scanID = index->beginScan(options, std::nullopt);
    if (!scanID)
        return scanID.error().text();
    auto cancellation = std::make_shared<ScanCancellation>();
    auto writer = index->makeWriter(*scanID, unmeasuredIndexSpace(),
                                    [cancellation](const std::string&) { cancellation->cancel(); });
    if (!writer)
        return writer.error().text();
    Scanner::scan(options, *writer, MountTable::current(FirmlinkMap::empty()), FirmlinkMap::empty(),
                  cancellation);
    if (auto failure = (*writer)->writeFailure())
        return *failure;
    writer->reset();
    return std::to_string(*scanID);
}

} // namespace brevanto::test
