/*
 * Carries one scan through on the calling thread: it makes the writer, reads the mounts and
 * firmlinks, scans into the writer and then collects both the summary and the writer's own
 * verdict. The scanner and the writer's failure callback share one cancellation token.
 */
#include "Model/ScanRunner.h"

#include "Scanner/FirmlinkMap.h"
#include "Scanner/MountTable.h"
#include "Scanner/Scanner.h"

namespace brevanto {

ScanRunner::Outcome ScanRunner::run(StorageIndexInterface& index, int64_t scanID, const ScanOptions& options,
                                    const IndexSpacePolicy& space,
                                    std::shared_ptr<ScanCancellation> cancellation,
                                    const std::string& firmlinkFile,
                                    std::function<void(const ScanProgress&)> progress) {
    Outcome outcome;
    // The callback keeps its own reference to the token, which stays valid however late the writer
    // fails.
    auto writer =
        index.makeWriter(scanID, space, [cancellation](const std::string&) { cancellation->cancel(); });
    if (!writer) {
        outcome.writerError = writer.error().text();
        return outcome;
    }
    // Read once for the mount table and once for the scan.
    MountTable mounts = MountTable::current(FirmlinkMap::startupDisk(firmlinkFile));
    FirmlinkMap firmlinks = FirmlinkMap::startupDisk(firmlinkFile);
    outcome.summary = Scanner::scan(options, *writer, mounts, firmlinks, cancellation, std::move(progress));
    // Asked after the scan has returned, so the answer covers the batches it handed over.
    outcome.writeFailure = (*writer)->writeFailure();
    return outcome;
}

} // namespace brevanto
