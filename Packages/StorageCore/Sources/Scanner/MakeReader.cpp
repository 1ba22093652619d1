/*
 * Builds a new directory reader on each call: `bulk` gives a BulkDirectoryReader, every other kind
 * a POSIXDirectoryReader.
 */
#include "Scanner/MakeReader.h"

#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/POSIXDirectoryReader.h"

namespace brevanto {

std::unique_ptr<DirectoryReading> makeReader(DirectoryReaderKind kind) {
    if (kind == DirectoryReaderKind::bulk)
        return std::make_unique<BulkDirectoryReader>();
    return std::make_unique<POSIXDirectoryReader>();
}

} // namespace brevanto
