/*
 * Turns blocking index calls into futures: a method moves or copies its arguments into a closure
 * together with a shared pointer to the index, and the pool runs that closure. Inside it, the call
 * goes either straight to the index or through withConnection(), which lends a connection to a
 * short-lived query object. Errors travel back as the unexpected side of the result, not as
 * exceptions raised here. The writer takes another path: it is made on the calling thread and
 * wrapped so that a scan can stream into it.
 */
#include "Model/StorageIndexAdapter.h"

#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/IndexWriter.h"
#include "StorageIndex/OverviewQueries.h"
#include "StorageIndex/ScanSnapshotBuilder.h"

#include <span>

namespace brevanto {

namespace {

// Gives the index's writer the ScanWriter interface by forwarding each call unchanged. Batches,
// the final summary and the failure query reach the same IndexWriter in the order the scanner
// makes them, and the shared pointer keeps it alive as long as this wrapper.
class IndexWriterAdapter final : public ScanWriter {
public:
    explicit IndexWriterAdapter(std::shared_ptr<IndexWriter> writer)
        : writer_(std::move(writer)) {}
    void accept(const std::vector<NodeRecord>& nodes) override { writer_->accept(nodes); }
    void accept(const std::vector<CoverageIssue>& issues) override { writer_->accept(issues); }
    void acceptUnfinishedFolders(const std::vector<NodeRecord>& folders) override {
        writer_->acceptUnfinishedFolders(folders);
    }
    bool finish(const ScanSummary& summary) override { return writer_->finish(summary); }
    std::optional<std::string> writeFailure() override { return writer_->writeFailure(); }

private:
    std::shared_ptr<IndexWriter> writer_;
};

// A null token becomes a default QueryCancellation, so callers may leave the argument out. A real
// token is dereferenced here; the pool closures that call this hold the shared pointer by value,
// which keeps the token alive until the query returns.
QueryCancellation queryCancellation(const StorageIndexInterface::Cancellation& token) {
    return token ? QueryCancellation(*token) : QueryCancellation();
}

} // namespace

StorageIndexAdapter::StorageIndexAdapter(std::shared_ptr<StorageIndex> index, AsyncWork& work)
    : index_(std::move(index))
    , work_(work) {}

std::expected<RawPath, IndexError> StorageIndexAdapter::Opener::defaultURL() const {
    return StorageIndex::defaultURL();
}

QFuture<StorageIndexOpener::Opened> StorageIndexAdapter::Opener::open(RawPath url) {
    // The closure captures the AsyncWork and not the Opener, so the Opener may go away while the
    // index is being opened. The AsyncWork must still be there, because the new adapter keeps
    // using it. The return type is spelled out since the two returns have different types.
    return work_.run([url = std::move(url), &work = work_]() -> Opened {
        auto opened = StorageIndex::open(url);
        if (!opened)
            return std::unexpected(opened.error());
        // Ownership of the opened index passes to a shared pointer, which later tasks copy to keep
        // it alive.
        return std::make_shared<StorageIndexAdapter>(std::shared_ptr<StorageIndex>(std::move(*opened)), work);
    });
}

RawPath StorageIndexAdapter::url() const {
    return index_->url();
}

QFuture<StorageIndexInterface::Result<int64_t>>
StorageIndexAdapter::beginScan(const ScanOptions& options, const std::optional<Volume>& volume) {
    // `options` and `volume` are references to the caller's objects, so they are copied: the task
    // may start after the caller has returned.
    return work_.run([index = index_, options, volume] { return index->beginScan(options, volume); });
}

QFuture<StorageIndexInterface::Result<std::unordered_map<int64_t, int64_t>>>
StorageIndexAdapter::cloneDuplicateBytes(int64_t scanID) {
    // The pattern for queries that need a connection. The outer closure owns its values because it
    // outlives this method; the inner one may capture by reference because withConnection() has
    // returned its result before the outer closure ends. The query object lives only inside the
    // inner call, so the connection is not kept past it.
    return work_.run([index = index_, scanID] {
        return index->withConnection([&](const SQLiteConnection& connection) {
            return IndexTreeQueries(connection).cloneDuplicateBytes(scanID);
        });
    });
}

QFuture<std::expected<ScanCoverage, IndexFailure>> StorageIndexAdapter::coverage(int64_t scanID,
                                                                                 int64_t sampleLimit) {
    return work_.run([index = index_, scanID, sampleLimit] { return index->coverage(scanID, sampleLimit); });
}

QFuture<StorageIndexInterface::QueryResult<std::vector<FileTypeTotal>>>
StorageIndexAdapter::fileTypeTotals(int64_t scanID, Cancellation cancellation) {
    // Holding the token by value lets the caller drop its own copy while the query runs.
    return work_.run([index = index_, scanID, cancellation] {
        return index->withConnection([&](const SQLiteConnection& connection) {
            return OverviewQueries(connection).fileTypeTotals(scanID, queryCancellation(cancellation));
        });
    });
}

QFuture<StorageIndexInterface::Result<std::vector<CoverageIssue>>>
StorageIndexAdapter::issues(int64_t scanID, std::optional<CoverageIssueKind> kind, int64_t limit) {
    return work_.run([index = index_, scanID, kind, limit] { return index->issues(scanID, kind, limit); });
}

QFuture<StorageIndexInterface::Result<std::unordered_map<int64_t, StorageIndexInterface::NodeList>>>
StorageIndexAdapter::largestChildren(int64_t scanID, std::vector<int64_t> parentIDs, SizeMetric metric,
                                     bool includeHidden, int64_t limitPerParent) {
    // The vector is moved into the closure, and the span below only views it. The ids must
    // therefore stay in the outer closure until the query has returned.
    return work_.run(
        [index = index_, scanID, parentIDs = std::move(parentIDs), metric, includeHidden, limitPerParent] {
            return index->withConnection([&](const SQLiteConnection& connection) {
                return IndexTreeQueries(connection)
                    .largestChildren(scanID, std::span<const int64_t>(parentIDs), metric, includeHidden,
                                     limitPerParent);
            });
        });
}

QFuture<StorageIndexInterface::Result<std::optional<ScanSession>>>
StorageIndexAdapter::latestScan(std::vector<ScanRoot> roots) {
    return work_.run([index = index_, roots = std::move(roots)] { return index->latestScan(roots); });
}

QFuture<StorageIndexInterface::Result<std::optional<StorageSnapshot>>>
StorageIndexAdapter::makeSnapshot(int64_t scanID, std::string title, StorageSnapshot::Source source,
                                  int maxDepth, int64_t maxEntries) {
    return work_.run([index = index_, scanID, title = std::move(title), source, maxDepth, maxEntries] {
        // The namespace is needed: inside this class the plain name would find the member
        // function, not the free function that takes the index.
        return brevanto::makeSnapshot(*index, scanID, title, source, maxDepth, maxEntries);
    });
}

StorageIndexInterface::Result<std::shared_ptr<ScanWriter>>
StorageIndexAdapter::makeWriter(int64_t scanID, IndexSpacePolicy space,
                                std::function<void(const std::string&)> onFailure) {
    // Runs on the calling thread, without the pool, and so returns a result instead of a future.
    // `onFailure` is handed to the index's writer, the one that detects failures; the wrapper adds
    // no reporting of its own.
    auto writer = index_->makeWriter(scanID, std::move(space), std::move(onFailure));
    if (!writer)
        return std::unexpected(writer.error());
    return std::make_shared<IndexWriterAdapter>(std::move(*writer));
}

QFuture<StorageIndexInterface::Result<int64_t>> StorageIndexAdapter::markInterruptedScans() {
    return work_.run([index = index_] { return index->markInterruptedScans(); });
}

QFuture<StorageIndexInterface::Result<std::optional<FileNode>>> StorageIndexAdapter::node(int64_t scanID,
                                                                                          RawPath path) {
    return work_.run([index = index_, scanID, path = std::move(path)] {
        return index->withConnection([&](const SQLiteConnection& connection) {
            return IndexTreeQueries(connection).node(scanID, path);
        });
    });
}

// Looks up the other way round from node(): from a node id to its path.
QFuture<StorageIndexInterface::Result<std::optional<RawPath>>> StorageIndexAdapter::path(int64_t scanID,
                                                                                         int64_t nodeID) {
    return work_.run([index = index_, scanID, nodeID] {
        return index->withConnection([&](const SQLiteConnection& connection) {
            return IndexTreeQueries(connection).path(scanID, nodeID);
        });
    });
}

QFuture<StorageIndexInterface::Result<std::vector<std::optional<RawPath>>>>
StorageIndexAdapter::paths(int64_t scanID, std::vector<int64_t> nodeIDs) {
    return work_.run([index = index_, scanID, nodeIDs = std::move(nodeIDs)] {
        // One task and one borrowed connection serve the whole list, which spares a trip through
        // the pool for each id.
        return index->withConnection(
            [&](const SQLiteConnection& connection) -> Result<std::vector<std::optional<RawPath>>> {
                const IndexTreeQueries queries(connection);
                std::vector<std::optional<RawPath>> found;
                found.reserve(nodeIDs.size());
                // Each id adds exactly one entry, so found[i] belongs to nodeIDs[i]. For ids 7, 9
                // and 4 with node 9 gone, the result is a path, an absent entry and a path.
                // Repeated ids give repeated entries, and an empty list gives an empty result.
                for (const int64_t id : nodeIDs) {
                    auto path = queries.path(scanID, id);
                    // An error is not the same as an absent path: it ends the loop and drops the
                    // paths already found, so callers never get a partial list.
                    if (!path)
                        return std::unexpected(path.error());
                    found.push_back(std::move(*path));
                }
                return found;
            });
    });
}

QFuture<StorageIndexInterface::Result<IndexMaintenance>>
StorageIndexAdapter::pruneScans(int64_t keepingLatest) {
    return work_.run([index = index_, keepingLatest] { return index->pruneScans(keepingLatest); });
}

QFuture<StorageIndexInterface::Result<std::vector<QuickWin>>>
StorageIndexAdapter::quickWins(int64_t scanID, RawPath home, int64_t largeFileBytes,
                               std::vector<RawPath> leftOut) {
    // `home` and `leftOut` are moved into the closure, as the parameters themselves are gone once
    // this method returns.
    return work_.run(
        [index = index_, scanID, home = std::move(home), largeFileBytes, leftOut = std::move(leftOut)] {
            return index->withConnection([&](const SQLiteConnection& connection) {
                return OverviewQueries(connection).quickWins(scanID, home, largeFileBytes, leftOut);
            });
        });
}

QFuture<StorageIndexInterface::QueryResult<std::vector<ScanRecommendation>>>
StorageIndexAdapter::recommendations(int64_t scanID, RawPath home, Cancellation cancellation) {
    return work_.run([index = index_, scanID, home = std::move(home), cancellation] {
        // Takes the index itself instead of a borrowed connection, so this closure does not call
        // withConnection(). The qualified name again avoids the member of the same name.
        return brevanto::recommendations(*index, scanID, home, queryCancellation(cancellation));
    });
}

QFuture<StorageIndexInterface::Result<IndexMaintenance>> StorageIndexAdapter::resetIndex() {
    return work_.run([index = index_] { return index->resetIndex(); });
}

QFuture<StorageIndexInterface::Result<StorageIndexInterface::NodeList>>
StorageIndexAdapter::rootNodes(int64_t scanID) {
    return work_.run([index = index_, scanID] {
        return index->withConnection([&](const SQLiteConnection& connection) {
            return IndexTreeQueries(connection).rootNodes(scanID);
        });
    });
}

QFuture<StorageIndexInterface::Result<StorageIndexInterface::NodeList>>
StorageIndexAdapter::children(int64_t scanID, int64_t parentID, SizeMetric metric, int64_t limit,
                              int64_t offset) {
    // Paging goes by position: with `limit` 50 and `offset` 100, the page holds children 101 to
    // 150. Keep `metric` the same from page to page, or the positions refer to different orders.
    return work_.run([index = index_, scanID, parentID, metric, limit, offset] {
        return index->withConnection([&](const SQLiteConnection& connection) {
            return IndexTreeQueries(connection).children(scanID, parentID, metric, limit, offset);
        });
    });
}

QFuture<StorageIndexInterface::Result<std::optional<ScanSession>>> StorageIndexAdapter::scan(int64_t scanID) {
    // Callers have two things to test: the result may hold an error, and a successful one may
    // still hold an empty optional.
    return work_.run([index = index_, scanID] { return index->scan(scanID); });
}

QFuture<StorageIndexInterface::Result<std::vector<ScanSession>>> StorageIndexAdapter::scans(int64_t limit) {
    return work_.run([index = index_, limit] { return index->scans(limit); });
}

} // namespace brevanto
