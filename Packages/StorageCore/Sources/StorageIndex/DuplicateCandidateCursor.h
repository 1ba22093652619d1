#pragma once
// Streams the duplicate candidates of one scan: files with a single link whose logical
// size (above 0) at least one other such file shares, largest size first, in batches
// that never split a group of equal size. It reads on a read-only connection of its
// own, so the index keeps serving other calls meanwhile, and serialises its own calls.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/QueryCancellation.h"
#include "StorageIndex/SQLiteConnection.h"
#include "StorageIndex/SQLiteStatement.h"
#include "StorageIndex/SizeGroupBatching.h"
#include "StorageIndex/StorageIndex.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace brevanto {

class DuplicateCandidateCursor {
public:
    /// Opens the index file read-only and prepares the candidate statement for `scan`.
    static std::expected<std::unique_ptr<DuplicateCandidateCursor>, SQLiteError>
    open(const RawPath& indexFile, int64_t scan);
    /// The same on the file of an open index.
    static std::expected<std::unique_ptr<DuplicateCandidateCursor>, SQLiteError>
    open(const StorageIndex& index, int64_t scan) {
        return open(index.url(), scan);
    }

    DuplicateCandidateCursor(const DuplicateCandidateCursor&) = delete;
    DuplicateCandidateCursor& operator=(const DuplicateCandidateCursor&) = delete;

    /// At least `target` candidates unless they run out, always ending at a size
    /// boundary; empty once the candidates are exhausted or for a target of 0 or less.
    /// After a failure the cursor stays failed and gives the same error again, since
    /// reading on would start the candidates over.
    std::expected<std::vector<FileNode>, IndexQueryError>
    nextBatch(int64_t target, const QueryCancellation& cancellation = {});

private:
    DuplicateCandidateCursor(SQLiteConnection connection, SQLiteStatement query)
        : connection_(std::move(connection))
        , query_(std::move(query)) {}

    std::mutex mutex_; // guards everything below: one call at a time
    SQLiteConnection connection_;
    std::optional<SQLiteStatement> query_; // absent once exhausted or failed
    std::optional<IndexQueryError> failure_;
    SizeGroupBatching<FileNode> batching_;
};

} // namespace brevanto
