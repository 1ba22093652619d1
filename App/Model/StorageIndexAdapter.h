/*
 * The opener is the way in: it names the default location, opens an index there or elsewhere, and
 * its future yields a ready adapter. From then on the models call the adapter through the
 * interface and receive futures, while url() and makeWriter() answer directly on the calling
 * thread. Adapter and opener share one AsyncWork that neither owns, whereas the index is held by
 * shared pointer and passed along to the tasks.
 */
#pragma once
// The scan index behind StorageIndexInterface: each call runs the index's blocking call
// on the application's pool. The index serialises its own calls; the calls keep it
// alive until they end, also when the model has let it go.

#include "Model/AsyncWork.h"
#include "Model/StorageIndexInterface.h"
#include "StorageIndex/StorageIndex.h"

#include <memory>

namespace brevanto {

class StorageIndexAdapter : public StorageIndexInterface {
public:
    // `index` must not be null, since the methods use it unchecked. `work` is kept by reference
    // and must outlive the adapter.
    StorageIndexAdapter(std::shared_ptr<StorageIndex> index, AsyncWork& work);

    /// Opens real indexes on the pool.
    class Opener final : public StorageIndexOpener {
    public:
        // The same `work` is handed on to each adapter that open() makes, so it must outlive those
        // as well as the Opener.
        explicit Opener(AsyncWork& work)
            : work_(work) {}
        std::expected<RawPath, IndexError> defaultURL() const override;
        QFuture<Opened> open(RawPath url) override;

    private:
        AsyncWork& work_;
    };

    RawPath url() const override;
    QFuture<Result<int64_t>> beginScan(const ScanOptions& options,
                                       const std::optional<Volume>& volume) override;
    QFuture<Result<NodeList>> children(int64_t scanID, int64_t parentID, SizeMetric metric, int64_t limit,
                                       int64_t offset) override;
    QFuture<Result<std::unordered_map<int64_t, int64_t>>> cloneDuplicateBytes(int64_t scanID) override;
    QFuture<std::expected<ScanCoverage, IndexFailure>> coverage(int64_t scanID, int64_t sampleLimit) override;
    QFuture<QueryResult<std::vector<FileTypeTotal>>> fileTypeTotals(int64_t scanID,
                                                                    Cancellation cancellation) override;
    QFuture<Result<std::vector<CoverageIssue>>> issues(int64_t scanID, std::optional<CoverageIssueKind> kind,
                                                       int64_t limit) override;
    QFuture<Result<std::unordered_map<int64_t, NodeList>>>
    largestChildren(int64_t scanID, std::vector<int64_t> parentIDs, SizeMetric metric, bool includeHidden,
                    int64_t limitPerParent) override;
    QFuture<Result<std::optional<ScanSession>>> latestScan(std::vector<ScanRoot> roots) override;
    QFuture<Result<std::optional<StorageSnapshot>>> makeSnapshot(int64_t scanID, std::string title,
                                                                 StorageSnapshot::Source source, int maxDepth,
                                                                 int64_t maxEntries) override;
    // May block the caller while the writer is made. The writer returned holds no reference to
    // this adapter.
    Result<std::shared_ptr<ScanWriter>>
    makeWriter(int64_t scanID, IndexSpacePolicy space,
               std::function<void(const std::string&)> onFailure) override;
    QFuture<Result<int64_t>> markInterruptedScans() override;
    QFuture<Result<std::optional<FileNode>>> node(int64_t scanID, RawPath path) override;
    QFuture<Result<std::optional<RawPath>>> path(int64_t scanID, int64_t nodeID) override;
    // One failed lookup fails the whole call, while a node without a path only leaves its own
    // entry absent.
    QFuture<Result<std::vector<std::optional<RawPath>>>> paths(int64_t scanID,
                                                               std::vector<int64_t> nodeIDs) override;
    QFuture<Result<IndexMaintenance>> pruneScans(int64_t keepingLatest) override;
    QFuture<Result<std::vector<QuickWin>>> quickWins(int64_t scanID, RawPath home, int64_t largeFileBytes,
                                                     std::vector<RawPath> leftOut) override;
    QFuture<QueryResult<std::vector<ScanRecommendation>>> recommendations(int64_t scanID, RawPath home,
                                                                          Cancellation cancellation) override;
    QFuture<Result<IndexMaintenance>> resetIndex() override;
    QFuture<Result<NodeList>> rootNodes(int64_t scanID) override;
    QFuture<Result<std::optional<ScanSession>>> scan(int64_t scanID) override;
    QFuture<Result<std::vector<ScanSession>>> scans(int64_t limit) override;

private:
    // Tasks copy this pointer and do not capture `this`, so the adapter may be destroyed while a
    // call is still running.
    std::shared_ptr<StorageIndex> index_;
    // Not owned. Being a reference, it also rules out assigning one adapter to another.
    AsyncWork& work_;
};

} // namespace brevanto
