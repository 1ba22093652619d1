#pragma once
// The explorer's reads on the real scan index: each read is a job on the application's
// pool over the index's own connection (one at a time, as the index runs every call),
// and its answer comes back to the GUI thread by a queued call. A cancelled job stops at
// the query's next check and gives the connection back.
//
// The application model reaches the index through StorageIndexInterface; `Opener` opens
// the index for it and keeps, for each index it opened, the index behind it, so that the
// explorer reads the very index the application model shows.

#include "Explorer/ExplorerIndex.h"
#include "Model/AsyncWork.h"
#include "Model/StorageIndexInterface.h"
#include "StorageIndex/StorageIndex.h"

#include <memory>
#include <mutex>
#include <vector>

namespace brevanto {

class StorageExplorerIndex final : public ExplorerIndex {
public:
    StorageExplorerIndex(std::shared_ptr<StorageIndex> index, AsyncWork& work);

    /// Opens real indexes on the pool, as StorageIndexAdapter::Opener does, and answers
    /// the explorer's reads for each of them.
    class Opener final : public StorageIndexOpener {
    public:
        explicit Opener(AsyncWork& work)
            : work_(work) {}
        std::expected<RawPath, IndexError> defaultURL() const override;
        QFuture<Opened> open(RawPath url) override;

        /// The explorer's reads of an index this opener opened; nothing for any other.
        std::shared_ptr<ExplorerIndex> explorerIndex(const std::shared_ptr<StorageIndexInterface>& index);
        /// The index behind an interface this opener opened; null for any other, or once
        /// it is closed.
        std::shared_ptr<StorageIndex> storageIndex(const std::shared_ptr<StorageIndexInterface>& index);

    private:
        struct Known {
            std::weak_ptr<StorageIndexInterface> adapter;
            std::weak_ptr<StorageIndex> index;
        };

        AsyncWork& work_;
        std::mutex mutex_; // guards opened_: indexes are opened on the pool
        std::vector<Known> opened_;
    };

    QFuture<Result<NodeList>> rootNodes(int64_t scanID) override;
    QFuture<Result<NodeList>> ancestors(int64_t scanID, int64_t nodeID) override;
    QFuture<Result<std::optional<RawPath>>> path(int64_t scanID, int64_t nodeID) override;
    QFuture<Result<NodeList>> children(int64_t scanID, int64_t parentID, ChildOrder order, bool includeHidden,
                                       int64_t limit, int64_t offset, Cancellation cancellation) override;
    QFuture<Result<int64_t>> childCount(int64_t scanID, int64_t parentID, bool includeHidden) override;
    QFuture<Result<HiddenChildrenTotal>> hiddenChildrenTotal(int64_t scanID, int64_t parentID) override;
    QFuture<Result<std::unordered_map<int64_t, NodeList>>>
    largestChildren(int64_t scanID, std::vector<int64_t> parentIDs, SizeMetric metric, bool includeHidden,
                    int64_t limitPerParent) override;
    QFuture<Result<FindPage>> find(int64_t scanID, std::string query, FindFilter filter, bool includeHidden,
                                   ChildOrder order, int64_t limit, int64_t offset,
                                   Cancellation cancellation) override;
    QFuture<Result<NodeList>> findAfter(int64_t scanID, std::string query, FindFilter filter,
                                        bool includeHidden, ChildOrder order, int64_t limit, int64_t after,
                                        int64_t offset, Cancellation cancellation) override;
    QFuture<std::unordered_map<int64_t, std::string>> parentLocations(int64_t scanID, NodeList rows,
                                                                      Cancellation cancellation) override;
    QFuture<Result<NodeList>> largestFiles(int64_t scanID, SizeMetric metric, bool includeHidden,
                                           int64_t limit, Cancellation cancellation) override;
    QFuture<Result<NodeList>> largestDirectories(int64_t scanID, int64_t limit, int64_t offset) override;
    QFuture<Result<AgeHistogram>> ageHistogram(int64_t scanID, std::optional<int64_t> under, Date now,
                                               AgeHistogram::Calendar calendar,
                                               Cancellation cancellation) override;
    QFuture<Result<NodeList>> largeUntouchedFiles(int64_t scanID, Date olderThan, int64_t minimumBytes,
                                                  int64_t limit) override;

private:
    /// Runs `body` with the index's connection on the pool.
    template <class Body>
    auto onConnection(Body body);
    /// The same for a read that `cancellation` can stop.
    template <class Body>
    auto onConnection(Cancellation cancellation, Body body);

    std::shared_ptr<StorageIndex> index_;
    AsyncWork& work_;
};

} // namespace brevanto
