#pragma once
// One open SQLite connection without the library's own mutex: its owner uses it from
// one thread at a time. Every connection waits up to five seconds for another
// connection's lock and knows the `file_kind` function the kind order is built on.

#include "StorageDomain/RawPath.h"
#include "StorageIndex/SQLiteError.h"
#include "StorageIndex/SQLiteStatement.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

struct sqlite3;

namespace brevanto {

/// How far a checkpoint of the write-ahead journal got.
struct JournalCheckpoint {
    /// Every page of the journal was copied into the database and the journal emptied.
    /// False when a reader still used pages of it.
    bool finished = true;

    bool operator==(const JournalCheckpoint&) const = default;
};

class SQLiteConnection {
public:
    static constexpr int busyTimeoutMilliseconds = 5000;

    /// Opens read-only, or read-write creating the file when it is missing.
    static std::expected<SQLiteConnection, SQLiteError> open(const RawPath& path, bool readOnly);

    SQLiteConnection(SQLiteConnection&&) noexcept = default;
    SQLiteConnection& operator=(SQLiteConnection&&) noexcept = default;

    /// The library's handle, for callers that bind, read and install callbacks directly.
    sqlite3* handle() const { return handle_.get(); }

    /// Compiles the first statement of `sql`; whatever follows it is ignored.
    std::expected<SQLiteStatement, SQLiteError> prepare(std::string_view sql) const;
    /// Runs every statement of `sql` in order, discarding rows.
    std::expected<void, SQLiteError> execute(std::string_view sql) const;
    /// The first column of the first row as an integer; absent without a row or for NULL.
    std::expected<std::optional<int64_t>, SQLiteError> scalarInt(std::string_view sql) const;

    int64_t lastInsertRowID() const;
    /// Rows changed by the most recent INSERT, UPDATE or DELETE.
    int64_t changes() const;
    /// Whether a transaction is open (the library is not in autocommit mode).
    bool inTransaction() const;
    /// Whether the library could open the main database only for reading (for a
    /// read-write open it falls back to reading when the file cannot be written).
    bool isReadOnly() const;

    /// Copies the write-ahead journal into the database and truncates it, without
    /// waiting: a reader that still uses the journal leaves the checkpoint unfinished
    /// instead of holding this connection up.
    std::expected<JournalCheckpoint, SQLiteError> checkpointJournal() const;

    /// The connection's current message, with `code`.
    SQLiteError error(int code) const;

private:
    struct Close {
        void operator()(sqlite3* handle) const;
    };
    explicit SQLiteConnection(sqlite3* handle)
        : handle_(handle) {}

    std::unique_ptr<sqlite3, Close> handle_;
};

} // namespace brevanto
