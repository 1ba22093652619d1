/*
 * Opens and configures connections and runs SQL on them. A connection comes from `open`, which
 * installs the busy timeout and the `file_kind` SQL function before handing it out, so both can be
 * relied on afterwards. Queries go through `prepare`, one-off scripts through `execute`, and
 * failures come back as the library's code with its message.
 */
#include "StorageIndex/SQLiteConnection.h"

#include "StorageIndex/KindLabel.h"

#include <mutex>
#include <sqlite3.h>
#include <string>

namespace brevanto {

namespace {

// Called by the library for `file_kind(kind, name)` in SQL. A NULL name, or a kind and name
// without a label, gives NULL, not an error.
void fileKindFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 2) {
        sqlite3_result_null(context);
        return;
    }
    int64_t kind = sqlite3_value_int64(argv[0]);
    // The text is fetched before its length: the fetch may convert the value to UTF-8, and the
    // byte count must describe the converted form.
    const unsigned char* text = sqlite3_value_text(argv[1]);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    std::string_view name(reinterpret_cast<const char*>(text),
                          static_cast<size_t>(sqlite3_value_bytes(argv[1])));
    std::optional<std::string> label = kindLabelOfRawKind(kind, name);
    if (!label) {
        sqlite3_result_null(context);
        return;
    }
    // The label dies when this function returns, so the transient marker has the library copy it.
    sqlite3_result_text64(context, label->data(), label->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

void SQLiteConnection::Close::operator()(sqlite3* handle) const {
    // With statements still unfinalized, this form of close succeeds and the library frees the
    // connection once the last of them is gone.
    sqlite3_close_v2(handle);
}

std::expected<SQLiteConnection, SQLiteError> SQLiteConnection::open(const RawPath& path, bool readOnly) {
    // The library counts every allocation under one global lock unless told otherwise
    // before it starts; nothing here reads those counts. Told once, before the first
    // connection (later it is too late, and the answer is ignored).
    static std::once_flag configured;
    std::call_once(configured, [] { (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    auto cPath = path.cString();
    if (!cPath)
        return std::unexpected(SQLiteError{SQLITE_CANTOPEN, "the path holds a NUL byte"});
    int flags = readOnly ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)
                         : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    sqlite3* raw = nullptr;
    int result = sqlite3_open_v2(*cPath, &raw, flags, nullptr);
    if (result != SQLITE_OK) {
        // The library usually hands out a handle even when opening fails. It holds the message and
        // must still be closed, and the message is copied first because closing frees it.
        std::string message = raw ? sqlite3_errmsg(raw) : "open failed";
        if (raw)
            sqlite3_close_v2(raw);
        return std::unexpected(SQLiteError{result, std::move(message)});
    }
    // Owned from here on, so a failed registration below closes the handle on return.
    SQLiteConnection connection(raw);
    sqlite3_busy_timeout(raw, busyTimeoutMilliseconds);
    // Functions belong to one connection, so each one opened registers it anew. SQLite accepts
    // only functions marked deterministic in index expressions.
    result = sqlite3_create_function_v2(raw, "file_kind", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        fileKindFunction, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        return std::unexpected(connection.error(result));
    return connection;
}

std::expected<SQLiteStatement, SQLiteError> SQLiteConnection::prepare(std::string_view sql) const {
    sqlite3_stmt* statement = nullptr;
    // The length is passed, so the view needs no terminating NUL. The persistent flag tells the
    // library that the statement is likely to be kept and reused.
    int result = sqlite3_prepare_v3(handle(), sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (result != SQLITE_OK) {
        if (statement)
            sqlite3_finalize(statement);
        return std::unexpected(error(result));
    }
    // Empty text or a lone comment compiles without an error but yields no statement.
    if (!statement)
        return std::unexpected(SQLiteError{SQLITE_MISUSE, "the text holds no statement"});
    return SQLiteStatement(statement, handle());
}

std::expected<void, SQLiteError> SQLiteConnection::execute(std::string_view sql) const {
    // The library reads up to a NUL, which a view does not promise, hence the copy.
    std::string text(sql);
    char* message = nullptr;
    int result = sqlite3_exec(handle(), text.c_str(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        SQLiteError failure{result, message ? std::string(message) : std::string(sqlite3_errmsg(handle()))};
        sqlite3_free(message);
        return std::unexpected(std::move(failure));
    }
    // Freeing a null message does nothing.
    sqlite3_free(message);
    return {};
}

std::expected<std::optional<int64_t>, SQLiteError> SQLiteConnection::scalarInt(std::string_view sql) const {
    auto statement = prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    auto row = statement->step();
    if (!row)
        return std::unexpected(row.error());
    if (!*row || statement->isNull(0))
        return std::optional<int64_t>{};
    return std::optional<int64_t>{statement->columnInt64(0)};
}

int64_t SQLiteConnection::lastInsertRowID() const {
    return sqlite3_last_insert_rowid(handle());
}

int64_t SQLiteConnection::changes() const {
    return sqlite3_changes(handle());
}

bool SQLiteConnection::inTransaction() const {
    // Autocommit is off between BEGIN and the COMMIT or ROLLBACK. Some errors roll a transaction
    // back by themselves, and this shows it.
    return sqlite3_get_autocommit(handle()) == 0;
}

bool SQLiteConnection::isReadOnly() const {
    return sqlite3_db_readonly(handle(), "main") == 1;
}

std::expected<JournalCheckpoint, SQLiteError> SQLiteConnection::checkpointJournal() const {
    // The truncating checkpoint calls the busy handler while readers are in the journal;
    // without one it copies what it can and answers busy at once.
    sqlite3_busy_timeout(handle(), 0);
    int result = sqlite3_wal_checkpoint_v2(handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // Taken before the timeout is restored, since a later library call may replace the
    // connection's message.
    SQLiteError failure = error(result);
    sqlite3_busy_timeout(handle(), busyTimeoutMilliseconds);
    // Busy is an expected outcome, reported as an unfinished checkpoint; other codes are failures.
    if (result != SQLITE_OK && result != SQLITE_BUSY)
        return std::unexpected(std::move(failure));
    return JournalCheckpoint{result == SQLITE_OK};
}

SQLiteError SQLiteConnection::error(int code) const {
    return SQLiteError{code, sqlite3_errmsg(handle())};
}

} // namespace brevanto
