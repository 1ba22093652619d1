#pragma once
// Streams the duplicate candidates of one scan: files with a single link whose logical
// size (above 0) at least one other such file shares, largest size first, in batches
// that never split a group of equal size. It reads on a read-only connection of its
// own, so the index keeps serving other calls meanwhile, and serialises its own calls.
//
// No read of the index lasts beyond one call, so that the journal can be checkpointed
// between calls however long the caller takes over a batch: the first call reads the
// key (logical size, identifier) of every single-link file with a size, keeps those of
// the sizes at least two share, in order, and each call then reads its batch's rows by
// key, many to a statement. A call that fails or is cancelled leaves the position where
// it was, so the next call goes on from there.
//
// A cursor opened for a folder the scan holds reads the files of that folder's subtree
// alone, and sizes shared within it: files elsewhere could never join a group of files
// below the folder.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/QueryCancellation.h"
#include "StorageIndex/SQLiteConnection.h"
#include "StorageIndex/SQLiteStatement.h"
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
    /// How many candidates there are, and their logical bytes.
    struct Totals {
        int64_t files = 0;
        int64_t bytes = 0;
        bool operator==(const Totals&) const = default;
    };

    /// Opens the index file read-only and prepares the candidate statements for `scan`;
    /// with `below`, for the files below that folder when the scan holds it.
    static std::expected<std::unique_ptr<DuplicateCandidateCursor>, SQLiteError>
    open(const RawPath& indexFile, int64_t scan, const std::optional<RawPath>& below = std::nullopt);
    /// The same on the file of an open index.
    static std::expected<std::unique_ptr<DuplicateCandidateCursor>, SQLiteError>
    open(const StorageIndex& index, int64_t scan) {
        return open(index.url(), scan);
    }

    DuplicateCandidateCursor(const DuplicateCandidateCursor&) = delete;
    DuplicateCandidateCursor& operator=(const DuplicateCandidateCursor&) = delete;

    /// At least `target` candidates unless they run out, always ending at a size
    /// boundary; empty once the candidates are exhausted or for a target of 0 or less.
    /// A candidate whose row has gone meanwhile (its scan was deleted) is left out.
    std::expected<std::vector<FileNode>, IndexQueryError>
    nextBatch(int64_t target, const QueryCancellation& cancellation = {});

    /// Every candidate, counted once the first batch has read them; absent before.
    std::optional<Totals> totals();

    /// Candidates read by one statement of a batch.
    static constexpr size_t rowsPerStatement = 500;
    /// How much of the index file the cursor's connection reads through a mapping.
    static constexpr int64_t mappedBytes = int64_t{1} << 30;

private:
    struct Key {
        int64_t logicalBytes;
        int64_t id;
    };

    DuplicateCandidateCursor(SQLiteConnection connection, SQLiteStatement keys, SQLiteStatement row)
        : connection_(std::move(connection))
        , keysQuery_(std::move(keys))
        , rowQuery_(std::move(row)) {}

    std::expected<void, IndexQueryError> readKeys(const QueryCancellation& cancellation);
    /// Appends the rows of keys [begin, end) that are still there, in the keys' order.
    std::expected<void, IndexQueryError> readRows(const std::vector<Key>& keys, size_t begin, size_t end,
                                                  std::vector<FileNode>& batch,
                                                  const QueryCancellation& cancellation);

    std::mutex mutex_; // guards everything below: one call at a time
    SQLiteConnection connection_;
    SQLiteStatement keysQuery_; // the candidates' keys in order, the scan bound
    SQLiteStatement rowQuery_;  // the nodes of up to `rowsPerStatement` identifiers
    int64_t scan_ = 0;
    std::optional<std::vector<Key>> keys_; // absent until read whole
    Totals totals_;                        // of `keys_`, once read
    size_t position_ = 0;                  // the next key to return
};

} // namespace brevanto
