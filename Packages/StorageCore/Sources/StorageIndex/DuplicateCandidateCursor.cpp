#include "StorageIndex/DuplicateCandidateCursor.h"

#include "StorageIndex/NodeQueryText.h"
#include "StorageIndex/NodeRows.h"
#include "StorageIndex/SQLiteCancellationScope.h"
#include "StorageIndex/Schema.h"

namespace brevanto {

auto DuplicateCandidateCursor::open(const RawPath& indexFile, int64_t scan)
    -> std::expected<std::unique_ptr<DuplicateCandidateCursor>, SQLiteError> {
    auto connection = SQLiteConnection::open(indexFile, true);
    if (!connection)
        return std::unexpected(connection.error());
    auto query = connection->prepare(
        "SELECT " + std::string(Schema::nodeColumns) +
        " FROM nodes\nWHERE scan_id=?1 AND kind=1 AND link_count=1 AND logical_bytes IN (\n"
        "  SELECT logical_bytes FROM nodes WHERE scan_id=?1 AND kind=1 AND link_count=1 AND logical_bytes>0\n"
        "  GROUP BY logical_bytes HAVING count(*)>1\n) ORDER BY logical_bytes DESC,id");
    if (!query)
        return std::unexpected(query.error());
    query->bindInt64(1, scan);
    return std::unique_ptr<DuplicateCandidateCursor>(
        new DuplicateCandidateCursor(std::move(*connection), std::move(*query)));
}

auto DuplicateCandidateCursor::nextBatch(int64_t target, const QueryCancellation& cancellation)
    -> std::expected<std::vector<FileNode>, IndexQueryError> {
    std::lock_guard lock(mutex_);
    if (failure_)
        return std::unexpected(*failure_);
    if (!query_ || target <= 0)
        return std::vector<FileNode>{};
    // The first step builds the whole table of shared sizes before it yields a row: the
    // progress handler keeps even that step cancellable.
    SQLiteCancellationScope interruptible(connection_, cancellation);
    bool ended = false;
    auto next = [&]() -> std::expected<std::optional<FileNode>, IndexQueryError> {
        auto row = query_->step();
        if (!row)
            return std::unexpected(queryFailure(row.error(), cancellation));
        if (!*row)
            return std::nullopt;
        if (cancellation.isCancelled())
            return std::unexpected(IndexQueryError::cancelled());
        return nodeFromRow(*query_);
    };
    auto batch = batching_.nextBatch(
        target, next, [](const FileNode& n) { return n.measurement.logicalBytes; }, ended);
    if (!batch) {
        failure_ = batch.error();
        query_.reset();
        return std::unexpected(batch.error());
    }
    if (ended)
        query_.reset();
    return batch;
}

} // namespace brevanto
