#pragma once
// One scan from its writer to its summary, as the thread that waits for it runs it: the
// index's writer for the scan row, the mount table of now, and the scanner streaming
// into the writer until it ends. A writer that stops (a database error, the index's
// volume running low) cancels the scan through its token.

#include "Model/StorageIndexInterface.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/ScanModels.h"
#include "StorageIndex/IndexSpacePolicy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brevanto {

struct ScanRunner {
    /// How the scan ended.
    struct Outcome {
        /// The writer could not be made; nothing was scanned.
        std::optional<std::string> writerError;
        ScanSummary summary{};
        /// The failure that stopped the writer.
        std::optional<std::string> writeFailure;
    };

    /// Blocks until the scan of `scanID` has ended.
    static Outcome run(StorageIndexInterface& index, int64_t scanID, const ScanOptions& options,
                       const IndexSpacePolicy& space, std::shared_ptr<ScanCancellation> cancellation,
                       const std::string& firmlinkFile, std::function<void(const ScanProgress&)> progress);
};

} // namespace brevanto
