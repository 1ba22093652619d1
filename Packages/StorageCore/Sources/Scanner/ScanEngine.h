#pragma once
// The engine of one scan: walks the roots on a coordinator and a pool of worker
// threads, lists every directory once, sums directories from the leaves up and streams
// node and issue batches to a sink, while it publishes progress snapshots and gives up
// on listings that stop moving.

#include "Scanner/MountTable.h"
#include "Scanner/ScanCancellation.h"
#include "StorageAccounting/ScanIssueRetention.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace brevanto {

namespace detail {
class ScanEngineCore;
}

class ScanEngine {
public:
    /// Issues kept in the summary; every issue still reaches the sink.
    static constexpr std::size_t retainedIssueLimit = ScanIssueRetention::sampleLimit;
    /// Workers given up by the watchdog that are replaced; later ones are not.
    static constexpr int maxAbandonedWorkers = 32;
    static constexpr int defaultLiveEntryLimit = 200;
    /// How long a listing may go without reading a new entry.
    static constexpr std::chrono::nanoseconds defaultListingTimeout = std::chrono::seconds(15);
    /// Entries of one part of a listing, where the reader lists in parts: a larger
    /// folder is measured and handed to the sink a part at a time, its parts' status
    /// calls spread over the workers, so that no folder is ever held whole.
    static constexpr std::size_t defaultListingPartSize = 4096;

    /// An engine for one scan. The worker count is `options.maxConcurrency`, at least 1.
    /// A negative live-entry limit counts as 0, a part size of 0 as 1.
    ScanEngine(ScanOptions options, std::shared_ptr<const DirectoryReading> reader,
               std::shared_ptr<ScanSink> sink, MountTable mountTable, const FirmlinkMap& firmlinks,
               int liveEntryLimit = defaultLiveEntryLimit,
               std::chrono::nanoseconds listingTimeout = defaultListingTimeout,
               std::size_t listingPartSize = defaultListingPartSize);
    ~ScanEngine();
    ScanEngine(const ScanEngine&) = delete;
    ScanEngine& operator=(const ScanEngine&) = delete;

    /// Runs the scan on the calling thread, which serves as coordinator, until every
    /// worker has stopped or been given up; then calls the sink's `finish` once and
    /// returns the summary. Run once. `progress` is called on this thread.
    ScanSummary run(std::shared_ptr<ScanCancellation> cancellation,
                    std::chrono::nanoseconds progressInterval = std::chrono::milliseconds(150),
                    std::function<void(const ScanProgress&)> progress = {});

private:
    // Shared with the worker threads: one the watchdog gave up may outlive the engine
    // until its listing returns.
    std::shared_ptr<detail::ScanEngineCore> core_;
};

} // namespace brevanto
