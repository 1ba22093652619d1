/*
 * Runs a whole scan as one blocking call: it picks the directory reader, builds the engine and
 * runs it on a named coordinator thread. The summary comes back through a local variable that the
 * coordinator fills.
 */
#include "Scanner/Scanner.h"

#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/EngineIO.h"
#include "Scanner/ListingProgress.h"
#include "Scanner/POSIXDirectoryReader.h"
#include "Scanner/ScanEngine.h"
#include "Scanner/ScanThread.h"

#include <algorithm>

namespace brevanto::Scanner {

// One processor still gives 2 workers, and 16 give 8.
int defaultWorkerCount() {
    return std::clamp(EngineIO::activeProcessorCount(), 2, 8);
}

ScanSummary scan(const ScanOptions& options, std::shared_ptr<ScanSink> sink, const MountTable& mountTable,
                 const FirmlinkMap& firmlinks, std::shared_ptr<ScanCancellation> cancellation,
                 std::function<void(const ScanProgress&)> progress) {
    // A caller may pass no cancellation; the engine still gets an object to work with.
    if (!cancellation)
        cancellation = std::make_shared<ScanCancellation>();
    // The readers report every entry they read, so the watchdog can tell a slow listing
    // from a stuck one.
    std::shared_ptr<const DirectoryReading> reader;
    if (options.reader == DirectoryReaderKind::bulk)
        reader = std::make_shared<BulkDirectoryReader>(ListingProgress::reportingCalls());
    else
        reader = std::make_shared<POSIXDirectoryReader>(ListingProgress::reportingCalls());
    ScanEngine engine(options, std::move(reader), std::move(sink), mountTable, firmlinks);
    ScanSummary summary;
    // Capturing locals by reference works because runJoined returns only after the body has ended,
    // so the summary is complete when it is read.
    ScanThread::runJoined("brv-scan-coord", [&] {
        summary = engine.run(cancellation, std::chrono::milliseconds(150), std::move(progress));
    });
    return summary;
}

} // namespace brevanto::Scanner
