#include "StorageIndex/DuplicateCandidateCursor.h"

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/NodeRows.h"
#include "StorageIndex/SQLiteCancellationScope.h"
#include "StorageIndex/Schema.h"

#include <algorithm>
#include <unordered_map>

namespace brevanto {

auto DuplicateCandidateCursor::open(const RawPath& indexFile, int64_t scan,
                                    const std::optional<RawPath>& below)
    -> std::expected<std::unique_ptr<DuplicateCandidateCursor>, SQLiteError> {
    auto connection = SQLiteConnection::open(indexFile, true);
    if (!connection)
        return std::unexpected(connection.error());
    // A batch's rows lie all over the file: read through a mapping of it rather than
    // copied page by page into a small cache of the connection's own.
    if (auto mapped = connection->execute("PRAGMA mmap_size = " + std::to_string(mappedBytes)); !mapped)
        return std::unexpected(mapped.error());
    std::optional<int64_t> folder;
    if (below) {
        auto found = IndexTreeQueries(*connection).node(scan, *below);
        if (!found)
            return std::unexpected(found.error());
        if (*found && (*found)->kind == NodeKind::directory)
            folder = (*found)->id;
    }
    // Every single-link file with a size (below the folder: its subtree walked folder by
    // folder); the sizes are grouped here rather than by the library, which would build a
    // temporary b-tree of every file to do it.
    auto keys = connection->prepare(
        folder ? std::string_view(
                     "WITH RECURSIVE below(id) AS (\n"
                     "    SELECT ?2\n"
                     "    UNION\n"
                     "    SELECT n.id FROM nodes n INDEXED BY nodes_parent JOIN below b ON "
                     "n.scan_id=?1 AND n.parent_id=b.id AND n.kind=2\n"
                     ")\n"
                     "SELECT n.logical_bytes, n.id FROM below JOIN nodes n INDEXED BY nodes_parent ON "
                     "n.scan_id=?1 AND n.parent_id=below.id WHERE n.kind=1 AND n.link_count=1 AND "
                     "n.logical_bytes>0")
               : std::string_view("SELECT logical_bytes, id FROM nodes WHERE scan_id=?1 AND kind=1 AND "
                                  "link_count=1 AND logical_bytes>0"));
    if (!keys)
        return std::unexpected(keys.error());
    std::string placeholders;
    for (size_t i = 0; i < rowsPerStatement; ++i)
        placeholders += i == 0 ? "?" : ",?";
    auto row = connection->prepare("SELECT " + std::string(Schema::nodeColumns) +
                                   " FROM nodes WHERE scan_id=?1 AND id IN (" + placeholders + ")");
    if (!row)
        return std::unexpected(row.error());
    keys->bindInt64(1, scan);
    if (folder)
        keys->bindInt64(2, *folder);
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
    if (cancellation.isCancelled())
        return std::unexpected(IndexQueryError::cancelled());
    // Largest size first, identifiers ascending within a size; then only the sizes that
    // at least two files share.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.logicalBytes != b.logicalBytes ? a.logicalBytes > b.logicalBytes : a.id < b.id;
    });
    size_t kept = 0;
    for (size_t start = 0; start < keys.size();) {
        size_t end = start + 1;
        while (end < keys.size() && keys[end].logicalBytes == keys[start].logicalBytes)
            ++end;
        if (end - start > 1)
            for (size_t k = start; k < end; ++k)
                keys[kept++] = keys[k];
        start = end;
    }
    keys.resize(kept);
    keys.shrink_to_fit();
    totals_ = Totals{static_cast<int64_t>(keys.size()), 0};
    for (const Key& key : keys)
        totals_.bytes = saturatingAdd(totals_.bytes, key.logicalBytes);
    keys_ = std::move(keys);
    return {};
}

std::expected<void, IndexQueryError>
DuplicateCandidateCursor::readRows(const std::vector<Key>& keys, size_t begin, size_t end,
                                   std::vector<FileNode>& batch, const QueryCancellation& cancellation) {
    // A few statements of many identifiers each; the rows come in the library's order and
    // are put back into the keys' order here.
    std::unordered_map<int64_t, size_t> position;
    position.reserve(end - begin);
    for (size_t k = begin; k < end; ++k)
        position.emplace(keys[k].id, k - begin);
    std::vector<std::optional<FileNode>> found(end - begin);
    for (size_t first = begin; first < end; first += rowsPerStatement) {
        if (cancellation.isCancelled())
            return std::unexpected(IndexQueryError::cancelled());
        size_t last = std::min(end, first + rowsPerStatement);
        auto reset = rowQuery_.resetOnExit();
        rowQuery_.bindInt64(1, scan_);
        // Unused places repeat the chunk's last identifier.
        for (size_t i = 0; i < rowsPerStatement; ++i)
            rowQuery_.bindInt64(static_cast<int>(i) + 2, keys[std::min(first + i, last - 1)].id);
        while (true) {
            auto row = rowQuery_.step();
            if (!row)
                return std::unexpected(queryFailure(row.error(), cancellation));
            if (!*row)
                break;
            FileNode node = nodeFromRow(rowQuery_);
            auto at = position.find(node.id);
            // A row whose size changed meanwhile is no longer the candidate it was.
            if (at != position.end() &&
                node.measurement.logicalBytes == keys[begin + at->second].logicalBytes)
                found[at->second] = std::move(node);
        }
    }
    for (auto& node : found)
        if (node)
            batch.push_back(std::move(*node));
    return {};
}

auto DuplicateCandidateCursor::totals() -> std::optional<Totals> {
    std::lock_guard lock(mutex_);
    if (!keys_)
        return std::nullopt;
    return totals_;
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
        if (auto read = readRows(keys, next, end, batch, cancellation); !read)
            return std::unexpected(read.error());
        next = end;
        // Rows that went missing leave the batch short: fill it from the following groups.
        if (static_cast<int64_t>(batch.size()) >= target)
            break;
    }
    position_ = next;
    return batch;
}

} // namespace brevanto
