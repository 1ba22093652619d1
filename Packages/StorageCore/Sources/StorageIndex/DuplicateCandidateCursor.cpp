#include "StorageIndex/DuplicateCandidateCursor.h"

#include "StorageIndex/NodeRows.h"
#include "StorageIndex/SQLiteCancellationScope.h"
#include "StorageIndex/Schema.h"

namespace brevanto {

auto DuplicateCandidateCursor::open(const RawPath& indexFile, int64_t scan)
    -> std::expected<std::unique_ptr<DuplicateCandidateCursor>, SQLiteError> {
    auto connection = SQLiteConnection::open(indexFile, true);
    if (!connection)
        return std::unexpected(connection.error());
    auto keys = connection->prepare(
        "SELECT logical_bytes, id FROM nodes\nWHERE scan_id=?1 AND kind=1 AND link_count=1 AND logical_bytes "
        "IN (\n"
        "  SELECT logical_bytes FROM nodes WHERE scan_id=?1 AND kind=1 AND link_count=1 AND logical_bytes>0\n"
        "  GROUP BY logical_bytes HAVING count(*)>1\n) ORDER BY logical_bytes DESC,id");
    if (!keys)
        return std::unexpected(keys.error());
    auto row = connection->prepare("SELECT " + std::string(Schema::nodeColumns) +
                                   " FROM nodes WHERE scan_id=?1 AND id=?2 AND logical_bytes=?3");
    if (!row)
        return std::unexpected(row.error());
    keys->bindInt64(1, scan);
    auto cursor = std::unique_ptr<DuplicateCandidateCursor>(
        new DuplicateCandidateCursor(std::move(*connection), std::move(*keys), std::move(*row)));
    cursor->scan_ = scan;
    return cursor;
}

std::expected<void, IndexQueryError>
DuplicateCandidateCursor::readKeys(const QueryCancellation& cancellation) {
    // The first step groups every file of the scan by size before it yields a key: the
    // progress handler keeps even that step cancellable.
    SQLiteCancellationScope interruptible(connection_, cancellation);
    auto reset = keysQuery_.resetOnExit();
    std::vector<Key> keys;
    while (true) {
        auto row = keysQuery_.step();
        if (!row)
            return std::unexpected(queryFailure(row.error(), cancellation));
        if (!*row)
            break;
        keys.push_back(Key{keysQuery_.columnInt64(0), keysQuery_.columnInt64(1)});
    }
    keys_ = std::move(keys);
    return {};
}

auto DuplicateCandidateCursor::nextBatch(int64_t target, const QueryCancellation& cancellation)
    -> std::expected<std::vector<FileNode>, IndexQueryError> {
    std::lock_guard lock(mutex_);
    if (target <= 0)
        return std::vector<FileNode>{};
    if (!keys_)
        if (auto read = readKeys(cancellation); !read)
            return std::unexpected(read.error());
    const std::vector<Key>& keys = *keys_;
    // One read for the whole batch rather than one a row (each takes the file's locks),
    // and none beyond this call.
    if (auto begun = connection_.execute("BEGIN"); !begun)
        return std::unexpected(queryFailure(begun.error(), cancellation));
    struct EndRead {
        const SQLiteConnection& connection;
        ~EndRead() { (void)connection.execute("COMMIT"); }
    } endRead{connection_};
    std::vector<FileNode> batch;
    size_t next = position_;
    while (next < keys.size()) {
        // At least the target, then on to the end of the last key's size group.
        size_t end = next;
        while (end < keys.size() && (static_cast<int64_t>(batch.size() + end - next) < target ||
                                     keys[end].logicalBytes == keys[end - 1].logicalBytes))
            ++end;
        for (size_t k = next; k < end; ++k) {
            if (cancellation.isCancelled())
                return std::unexpected(IndexQueryError::cancelled());
            auto reset = rowQuery_.resetOnExit();
            rowQuery_.bindInt64(1, scan_);
            rowQuery_.bindInt64(2, keys[k].id);
            rowQuery_.bindInt64(3, keys[k].logicalBytes);
            auto row = rowQuery_.step();
            if (!row)
                return std::unexpected(queryFailure(row.error(), cancellation));
            if (*row)
                batch.push_back(nodeFromRow(rowQuery_));
        }
        next = end;
        // Rows that went missing leave the batch short: fill it from the following groups.
        if (static_cast<int64_t>(batch.size()) >= target)
            break;
    }
    position_ = next;
    return batch;
}

} // namespace brevanto
