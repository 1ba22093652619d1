/*
 * Owns one prepared statement and carries values into and out of it. A run binds parameters, calls
 * `step` until it returns false, reads columns while it returns true, and calls `reset` before the
 * next run. Bind failures are collected in `pendingBindFailure_` and surface at `step`, so the
 * bind methods need no result.
 */
#include "StorageIndex/SQLiteStatement.h"

#include <sqlite3.h>
#include <utility>

namespace brevanto {

// The source gives up its handle, so its destructor does not finalize the statement a second time.
// The connection is only borrowed and may stay set in both.
SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr))
    , connection_(other.connection_)
    , pendingBindFailure_(std::exchange(other.pendingBindFailure_, 0)) {}

SQLiteStatement& SQLiteStatement::operator=(SQLiteStatement&& other) noexcept {
    // Without this test a self-move would finalize the very statement it is meant to keep.
    if (this != &other) {
        if (handle_)
            sqlite3_finalize(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        connection_ = other.connection_;
        pendingBindFailure_ = std::exchange(other.pendingBindFailure_, 0);
    }
    return *this;
}

SQLiteStatement::~SQLiteStatement() {
    if (handle_)
        sqlite3_finalize(handle_);
}

void SQLiteStatement::noteBind(int result) {
    // The first refusal is kept: with an index out of range followed by a good bind, `step` still
    // reports the bad index.
    if (result != SQLITE_OK && pendingBindFailure_ == 0)
        pendingBindFailure_ = result;
}

void SQLiteStatement::bindInt64(int index, int64_t value) {
    noteBind(sqlite3_bind_int64(handle_, index, value));
}

void SQLiteStatement::bindInt64(int index, std::optional<int64_t> value) {
    value ? bindInt64(index, *value) : bindNull(index);
}

void SQLiteStatement::bindBool(int index, bool value) {
    bindInt64(index, int64_t{value ? 1 : 0});
}

void SQLiteStatement::bindBool(int index, std::optional<bool> value) {
    value ? bindBool(index, *value) : bindNull(index);
}

void SQLiteStatement::bindDouble(int index, double value) {
    noteBind(sqlite3_bind_double(handle_, index, value));
}

void SQLiteStatement::bindDouble(int index, std::optional<double> value) {
    value ? bindDouble(index, *value) : bindNull(index);
}

void SQLiteStatement::bindText(int index, std::string_view text) {
    // The explicit length keeps an inner NUL from cutting the text short; the
    // transient marker makes the library copy the bytes now.
    noteBind(sqlite3_bind_text64(handle_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void SQLiteStatement::bindText(int index, const std::optional<std::string>& text) {
    text ? bindText(index, std::string_view(*text)) : bindNull(index);
}

void SQLiteStatement::bindBlob(int index, std::string_view bytes) {
    // A zero-length blob is still a blob, not NULL: a NOT NULL column accepts it.
    static const char empty = 0;
    // A null pointer would bind NULL, and an empty view may hold one; the address of `empty` with
    // length 0 gives a blob of no bytes.
    noteBind(sqlite3_bind_blob64(handle_, index, bytes.empty() ? &empty : bytes.data(), bytes.size(),
                                 SQLITE_TRANSIENT));
}

void SQLiteStatement::bindValue(int index, const sqlite3_value* value) {
    noteBind(sqlite3_bind_value(handle_, index, value));
}

void SQLiteStatement::bindNull(int index) {
    noteBind(sqlite3_bind_null(handle_, index));
}

std::expected<bool, SQLiteError> SQLiteStatement::step() {
    // The statement is not run, and each further `step` fails the same way until `reset`. The text
    // comes from the code because later calls may have replaced the connection's message.
    if (pendingBindFailure_ != 0) {
        int code = pendingBindFailure_;
        return std::unexpected(SQLiteError{code, sqlite3_errstr(code)});
    }
    int result = sqlite3_step(handle_);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    return std::unexpected(SQLiteError{result, sqlite3_errmsg(connection_)});
}

void SQLiteStatement::reset() {
    // The result is ignored: it only repeats the failure of the last `step`, which that call has
    // already returned.
    sqlite3_reset(handle_);
    // A reset alone keeps the bindings, so a value from the previous run could slip into the next
    // one.
    sqlite3_clear_bindings(handle_);
    pendingBindFailure_ = 0;
}

bool SQLiteStatement::isNull(int column) const {
    return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

int64_t SQLiteStatement::columnInt64(int column) const {
    return sqlite3_column_int64(handle_, column);
}

std::optional<int64_t> SQLiteStatement::columnOptionalInt64(int column) const {
    // The plain read turns NULL into 0, so the type is asked first, before a read can convert the
    // value.
    if (isNull(column))
        return std::nullopt;
    return columnInt64(column);
}

double SQLiteStatement::columnDouble(int column) const {
    return sqlite3_column_double(handle_, column);
}

std::optional<double> SQLiteStatement::columnOptionalDouble(int column) const {
    if (isNull(column))
        return std::nullopt;
    return columnDouble(column);
}

std::string SQLiteStatement::columnText(int column) const {
    const unsigned char* text = sqlite3_column_text(handle_, column);
    if (!text)
        return {};
    // The length is asked after the text, so it counts the UTF-8 form, and inner NULs survive. The
    // copy is needed because the library's pointer is valid only until the next step, reset or
    // conversion.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(handle_, column)));
}

std::optional<std::string> SQLiteStatement::columnOptionalText(int column) const {
    if (isNull(column))
        return std::nullopt;
    return columnText(column);
}

std::string SQLiteStatement::columnBlob(int column) const {
    const void* bytes = sqlite3_column_blob(handle_, column);
    int length = sqlite3_column_bytes(handle_, column);
    // The library returns a null pointer for a blob of no bytes as well as for NULL.
    if (!bytes || length < 1)
        return {};
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(length));
}

} // namespace brevanto
