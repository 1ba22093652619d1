#pragma once
// The explorer's tree reads over an index file that the benchmark may not change: a
// connection opened read-only and immutable (no lock, no journal, nothing written
// beside the file), so several benchmarks can read one large index at once while
// another holder keeps it open. The index stays as the scan left it: no migration, no
// lock taken, no file made.
//
// Only what the picture modes read is answered (the roots, a folder's chain, its
// children and count, the hidden total, the largest children per parent); the rest
// fails, which the explorer shows as a message.

#include "Explorer/ExplorerIndex.h"
#include "Model/AsyncWork.h"
#include "ReadOnlyConnection.h"
#include "StorageIndex/SQLiteConnection.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>
#include <sqlite3.h>
#include <string>

namespace brevanto::bench {

class ReadOnlyExplorerIndex final : public ExplorerIndex {
    // The helpers come first: the reads below deduce their types from them.
    template <class T>
    static Result<T> widened(std::expected<T, SQLiteError> result) {
        if (!result)
            return std::unexpected(IndexQueryError(std::move(result.error())));
        return std::move(*result);
    }

    /// Runs `body` on the pool with the tree queries of the connection.
    template <class Body>
    auto read(Body body) {
        return work_.run([this, body = std::move(body)] {
            return withConnection(
                [&](const SQLiteConnection& connection) { return body(IndexTreeQueries(connection)); });
        });
    }

    template <class T>
    QFuture<Result<T>> unanswered() {
        return work_.run([]() -> Result<T> {
            return std::unexpected(IndexQueryError(SQLiteError{SQLITE_MISUSE, "not read by this benchmark"}));
        });
    }

public:
    /// Opens `path` read-only; exits with a message when it cannot. Must come before any
    /// other use of SQLite in the process, which reads file names as URIs from then on.
    static std::shared_ptr<ReadOnlyExplorerIndex> open(const std::string& path, AsyncWork& work) {
        SQLiteConnection connection = openReadOnly(path);
        return std::shared_ptr<ReadOnlyExplorerIndex>(new ReadOnlyExplorerIndex(std::move(connection), work));
    }

    /// Runs `body` with the connection, one call at a time, on the calling thread.
    template <class Body>
    decltype(auto) withConnection(Body&& body) {
        std::lock_guard guard(mutex_);
        return body(connection_);
    }

    QFuture<Result<NodeList>> rootNodes(int64_t scanID) override {
        return read([scanID](const IndexTreeQueries& q) { return widened(q.rootNodes(scanID)); });
    }
    QFuture<Result<NodeList>> ancestors(int64_t scanID, int64_t nodeID) override {
        return read([=](const IndexTreeQueries& q) { return widened(q.ancestors(scanID, nodeID)); });
    }
    QFuture<Result<std::optional<RawPath>>> path(int64_t scanID, int64_t nodeID) override {
        return read([=](const IndexTreeQueries& q) { return widened(q.path(scanID, nodeID)); });
    }
    QFuture<Result<NodeList>> children(int64_t scanID, int64_t parentID, ChildOrder order, bool includeHidden,
                                       int64_t limit, int64_t offset, Cancellation cancellation) override {
        return read([=](const IndexTreeQueries& q) {
            return q.children(scanID, parentID, order, includeHidden, limit, offset,
                              cancellation ? QueryCancellation(*cancellation) : QueryCancellation());
        });
    }
    QFuture<Result<int64_t>> childCount(int64_t scanID, int64_t parentID, bool includeHidden) override {
        return read([=](const IndexTreeQueries& q) {
            return widened(q.childCount(scanID, parentID, includeHidden));
        });
    }
    QFuture<Result<HiddenChildrenTotal>> hiddenChildrenTotal(int64_t scanID, int64_t parentID) override {
        return read(
            [=](const IndexTreeQueries& q) { return widened(q.hiddenChildrenTotal(scanID, parentID)); });
    }
    QFuture<Result<std::unordered_map<int64_t, NodeList>>>
    largestChildren(int64_t scanID, std::vector<int64_t> parentIDs, SizeMetric metric, bool includeHidden,
                    int64_t limitPerParent) override {
        return read([=, parentIDs = std::move(parentIDs)](const IndexTreeQueries& q) {
            return widened(q.largestChildren(scanID, std::span<const int64_t>(parentIDs), metric,
                                             includeHidden, limitPerParent));
        });
    }

    QFuture<Result<FindPage>> find(int64_t, std::string, FindFilter, bool, ChildOrder, int64_t, int64_t,
                                   Cancellation) override {
        return unanswered<FindPage>();
    }
    QFuture<Result<NodeList>> findAfter(int64_t, std::string, FindFilter, bool, ChildOrder, int64_t, int64_t,
                                        int64_t, Cancellation) override {
        return unanswered<NodeList>();
    }
    QFuture<std::unordered_map<int64_t, std::string>> parentLocations(int64_t, NodeList,
                                                                      Cancellation) override {
        return work_.run([] { return std::unordered_map<int64_t, std::string>(); });
    }
    QFuture<Result<NodeList>> largestFiles(int64_t, SizeMetric, bool, int64_t, Cancellation) override {
        return unanswered<NodeList>();
    }
    QFuture<Result<NodeList>> largestDirectories(int64_t, int64_t, int64_t) override {
        return unanswered<NodeList>();
    }
    QFuture<Result<AgeHistogram>> ageHistogram(int64_t, std::optional<int64_t>, Date, AgeHistogram::Calendar,
                                               Cancellation) override {
        return unanswered<AgeHistogram>();
    }
    QFuture<Result<NodeList>> largeUntouchedFiles(int64_t, Date, int64_t, int64_t) override {
        return unanswered<NodeList>();
    }

private:
    ReadOnlyExplorerIndex(SQLiteConnection connection, AsyncWork& work)
        : connection_(std::move(connection))
        , work_(work) {}

    std::mutex mutex_;
    SQLiteConnection connection_;
    AsyncWork& work_;
};

} // namespace brevanto::bench
