/*
 * Answers the explorer's queries by running each as a job on the work pool with the index's
 * connection, and returns a future for the result. The read methods share one shape: they capture
 * their arguments by value, go through onConnection and build a short-lived query object inside
 * the job. Reads that take a cancellation token have it checked before the query starts and also
 * pass it to the query; the others bring their error to the common type through widened. The
 * nested opener creates the indexes and keeps weak references, by which it later finds the index
 * behind an interface.
 */
#include "Explorer/StorageExplorerIndex.h"

#include "Model/StorageIndexAdapter.h"
#include "StorageIndex/OverviewQueries.h"
#include "StorageIndex/SystemDataIndexQueries.h"

#include <algorithm>
#include <span>
#include <type_traits>

namespace brevanto {

namespace {

// The token may be null, for a read that nobody will cancel; the query then gets a default
// QueryCancellation.
QueryCancellation queryCancellation(const ExplorerIndex::Cancellation& token) {
    return token ? QueryCancellation(*token) : QueryCancellation();
}

/// A read that cannot be cancelled, in the error type of those that can.
template <class T>
ExplorerIndex::Result<T> widened(std::expected<T, SQLiteError> result) {
    if (!result)
        return std::unexpected(IndexQueryError(std::move(result.error())));
    // The parameter is this function's own, so its value can be moved out, which spares a copy of
    // a whole node list.
    return std::move(*result);
}

} // namespace

StorageExplorerIndex::StorageExplorerIndex(std::shared_ptr<StorageIndex> index, AsyncWork& work)
    : index_(std::move(index))
    , work_(work) {}

std::expected<RawPath, IndexError> StorageExplorerIndex::Opener::defaultURL() const {
    return StorageIndex::defaultURL();
}

QFuture<StorageIndexOpener::Opened> StorageExplorerIndex::Opener::open(RawPath url) {
    // The path is moved into the job because the parameter is gone when the job runs. The opener
    // itself is captured by pointer, so it has to outlive the jobs it started.
    return work_.run([this, url = std::move(url)]() -> Opened {
        auto opened = StorageIndex::open(url);
        if (!opened)
            return std::unexpected(opened.error());
        std::shared_ptr<StorageIndex> index(std::move(*opened));
        std::shared_ptr<StorageIndexInterface> adapter = std::make_shared<StorageIndexAdapter>(index, work_);
        // Locked only after the index is open, so a slow open on one pool thread does not hold up
        // storageIndex on another.
        std::lock_guard lock(mutex_);
        // Each successful open also drops the records whose adapter is gone, which keeps the list
        // from growing with every index opened.
        std::erase_if(opened_, [](const Known& known) { return known.adapter.expired(); });
        // The record is made before the adapter is returned, so whoever receives the adapter from
        // the future can already look up its index. Both pointers are stored as weak ones: being
        // on record keeps nothing open.
        opened_.push_back({adapter, index});
        return adapter;
    });
}

std::shared_ptr<ExplorerIndex>
StorageExplorerIndex::Opener::explorerIndex(const std::shared_ptr<StorageIndexInterface>& index) {
    auto storage = storageIndex(index);
    // The new explorer index takes a strong pointer and from then on keeps the storage index alive
    // by itself, whatever becomes of the adapter.
    return storage ? std::make_shared<StorageExplorerIndex>(std::move(storage), work_) : nullptr;
}

std::shared_ptr<StorageIndex>
StorageExplorerIndex::Opener::storageIndex(const std::shared_ptr<StorageIndexInterface>& index) {
    // Null has to be turned away before the search: an expired adapter also locks to null and
    // would compare equal to it.
    if (!index)
        return nullptr;
    std::lock_guard lock(mutex_);
    // Matches by the identity of the adapter. Its storage index may still be gone, as it is locked
    // separately; the search then runs on and ends with null.
    for (const Known& known : opened_)
        if (known.adapter.lock() == index)
            if (auto storage = known.index.lock())
                return storage;
    return nullptr;
}

template <class Body>
auto StorageExplorerIndex::onConnection(Body body) {
    // The job holds its own shared pointer to the index and not `this`, so a read still waiting in
    // the queue keeps the index alive even after this object is destroyed. The lambda is mutable
    // because the cancellable overload hands in a body that is mutable itself.
    return work_.run([index = index_, body = std::move(body)]() mutable {
        return index->withConnection([&](const SQLiteConnection& connection) { return body(connection); });
    });
}

template <class Body>
auto StorageExplorerIndex::onConnection(Cancellation cancellation, Body body) {
    return onConnection([cancellation, body = std::move(body)](const SQLiteConnection& connection) mutable {
        using Answer = decltype(body(connection));
        // Given up while it waited for the pool or for the index: the index is not touched.
        if (cancellation && cancellation->isCancelled()) {
            // The locations come back as a plain map, which has no place for an error, so a
            // cancelled read of them answers with an empty map. The other answers are expected
            // types and carry the cancelled error. The choice is made at compile time, since a map
            // could not be built from an unexpected value.
            if constexpr (std::is_same_v<Answer, std::unordered_map<int64_t, std::string>>)
                return Answer();
            else
                return Answer(std::unexpected(IndexQueryError::cancelled()));
        }
        return body(connection);
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>> StorageExplorerIndex::rootNodes(int64_t scanID) {
    return onConnection([scanID](const SQLiteConnection& connection) {
        return widened(IndexTreeQueries(connection).rootNodes(scanID));
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>> StorageExplorerIndex::ancestors(int64_t scanID,
                                                                                        int64_t nodeID) {
    // Only plain values are captured, since the call returns before the job has run and its
    // parameters are gone by then. The query object lives no longer than the job's use of the
    // connection.
    return onConnection([scanID, nodeID](const SQLiteConnection& connection) {
        return widened(IndexTreeQueries(connection).ancestors(scanID, nodeID));
    });
}

QFuture<ExplorerIndex::Result<std::optional<RawPath>>> StorageExplorerIndex::path(int64_t scanID,
                                                                                  int64_t nodeID) {
    return onConnection([scanID, nodeID](const SQLiteConnection& connection) {
        return widened(IndexTreeQueries(connection).path(scanID, nodeID));
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>>
StorageExplorerIndex::children(int64_t scanID, int64_t parentID, ChildOrder order, bool includeHidden,
                               int64_t limit, int64_t offset, Cancellation cancellation) {
    return onConnection(cancellation, [=](const SQLiteConnection& connection) {
        return IndexTreeQueries(connection)
            .children(scanID, parentID, order, includeHidden, limit, offset, queryCancellation(cancellation));
    });
}

QFuture<ExplorerIndex::Result<int64_t>> StorageExplorerIndex::childCount(int64_t scanID, int64_t parentID,
                                                                         bool includeHidden) {
    return onConnection([=](const SQLiteConnection& connection) {
        return widened(IndexTreeQueries(connection).childCount(scanID, parentID, includeHidden));
    });
}

QFuture<ExplorerIndex::Result<HiddenChildrenTotal>>
StorageExplorerIndex::hiddenChildrenTotal(int64_t scanID, int64_t parentID) {
    return onConnection([=](const SQLiteConnection& connection) {
        return widened(IndexTreeQueries(connection).hiddenChildrenTotal(scanID, parentID));
    });
}

QFuture<ExplorerIndex::Result<std::unordered_map<int64_t, ExplorerIndex::NodeList>>>
StorageExplorerIndex::largestChildren(int64_t scanID, std::vector<int64_t> parentIDs, SizeMetric metric,
                                      bool includeHidden, int64_t limitPerParent) {
    // The ids are moved into the job, which owns them; the span given to the query only borrows
    // them and is valid until the query returns.
    return onConnection([=, parentIDs = std::move(parentIDs)](const SQLiteConnection& connection) {
        return widened(IndexTreeQueries(connection)
                           .largestChildren(scanID, std::span<const int64_t>(parentIDs), metric,
                                            includeHidden, limitPerParent));
    });
}

QFuture<ExplorerIndex::Result<FindPage>>
StorageExplorerIndex::find(int64_t scanID, std::string query, FindFilter filter, bool includeHidden,
                           ChildOrder order, int64_t limit, int64_t offset, Cancellation cancellation) {
    // The token goes to onConnection for the check before the start and into the query for the
    // time it runs. The text and the filter are moved in by name, where the default capture would
    // copy them.
    return onConnection(cancellation, [=, query = std::move(query),
                                       filter = std::move(filter)](const SQLiteConnection& connection) {
        return FindQuery(connection)
            .find(scanID, query, filter, includeHidden, order, limit, offset,
                  queryCancellation(cancellation));
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>>
StorageExplorerIndex::findAfter(int64_t scanID, std::string query, FindFilter filter, bool includeHidden,
                                ChildOrder order, int64_t limit, int64_t after, int64_t offset,
                                Cancellation cancellation) {
    // Takes the same route as find, with `after` passed on beside the limit and the offset, but
    // answers with a node list instead of a FindPage.
    return onConnection(cancellation, [=, query = std::move(query),
                                       filter = std::move(filter)](const SQLiteConnection& connection) {
        return FindQuery(connection)
            .findAfter(scanID, query, filter, includeHidden, order, limit, after, offset,
                       queryCancellation(cancellation));
    });
}

QFuture<std::unordered_map<int64_t, std::string>>
StorageExplorerIndex::parentLocations(int64_t scanID, NodeList rows, Cancellation cancellation) {
    // The rows are kept in the job for as long as the span over them is in use. A caller cannot
    // tell a read cancelled before its start from one that found no locations, as both give an
    // empty map.
    return onConnection(cancellation, [=, rows = std::move(rows)](const SQLiteConnection& connection) {
        return FindQuery(connection)
            .parentLocations(scanID, std::span<const FileNode>(rows), queryCancellation(cancellation));
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>>
StorageExplorerIndex::largestFiles(int64_t scanID, SizeMetric metric, bool includeHidden, int64_t limit,
                                   Cancellation cancellation) {
    return onConnection(cancellation, [=](const SQLiteConnection& connection) {
        return IndexTreeQueries(connection)
            .largestFiles(scanID, metric, includeHidden, limit, queryCancellation(cancellation));
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>>
StorageExplorerIndex::largestDirectories(int64_t scanID, int64_t limit, int64_t offset) {
    // No token is taken here, so this class has no way to stop the read once it is queued.
    return onConnection([=](const SQLiteConnection& connection) {
        return widened(SystemDataIndexQueries(connection).largestDirectories(scanID, limit, offset));
    });
}

QFuture<ExplorerIndex::Result<AgeHistogram>>
StorageExplorerIndex::ageHistogram(int64_t scanID, std::optional<int64_t> under, Date now,
                                   AgeHistogram::Calendar calendar, Cancellation cancellation) {
    // The current time comes from the caller and is fixed when the read is requested, so a wait in
    // the queue does not shift the ages.
    return onConnection(cancellation,
                        [=, calendar = std::move(calendar)](const SQLiteConnection& connection) {
                            return OverviewQueries(connection)
                                .ageHistogram(scanID, under, now, calendar, queryCancellation(cancellation));
                        });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>>
StorageExplorerIndex::largeUntouchedFiles(int64_t scanID, Date olderThan, int64_t minimumBytes,
                                          int64_t limit) {
    return onConnection([=](const SQLiteConnection& connection) {
        return widened(
            OverviewQueries(connection).largeUntouchedFiles(scanID, olderThan, minimumBytes, limit));
    });
}

} // namespace brevanto
