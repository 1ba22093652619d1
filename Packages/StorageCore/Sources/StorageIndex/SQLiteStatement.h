#pragma once
// One prepared statement and the binding and column conventions every caller of the
// index follows: parameters numbered from 1, absent optionals as NULL, text and blobs
// copied by the library at bind time, NULL columns read as absent.

#include "StorageDomain/RawPath.h"
#include "StorageIndex/SQLiteError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace brevanto {

class SQLiteStatement {
public:
    /// Takes ownership of a statement prepared on `connection`.
    SQLiteStatement(sqlite3_stmt* handle, sqlite3* connection)
        : handle_(handle)
        , connection_(connection) {}
    SQLiteStatement(SQLiteStatement&& other) noexcept;
    SQLiteStatement& operator=(SQLiteStatement&& other) noexcept;
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;
    ~SQLiteStatement();

    sqlite3_stmt* handle() const { return handle_; }
    sqlite3* connection() const { return connection_; }

    // Binding. A bind the library refuses is kept and reported by the next `step`,
    // so that a statement is never run with a parameter silently missing.
    void bindInt64(int index, int64_t value);
    void bindInt64(int index, std::optional<int64_t> value);
    void bindBool(int index, bool value);
    void bindBool(int index, std::optional<bool> value);
    void bindDouble(int index, double value);
    void bindDouble(int index, std::optional<double> value);
    void bindText(int index, std::string_view text);
    void bindText(int index, const std::string& text) { bindText(index, std::string_view(text)); }
    void bindText(int index, const char* text) { bindText(index, std::string_view(text)); }
    void bindText(int index, const std::optional<std::string>& text);
    void bindBlob(int index, std::string_view bytes);
    void bindPath(int index, const RawPath& path) { bindBlob(index, path.bytes()); }
    void bindNull(int index);
    /// A value the library made, its type kept.
    void bindValue(int index, const sqlite3_value* value);

    /// True when a row is available, false when the statement has finished.
    std::expected<bool, SQLiteError> step();
    /// Resets the statement and clears its bindings, ready for the next execution.
    void reset();

    /// Resets and clears the statement when the scope ends, on every way out.
    class ResetGuard {
    public:
        explicit ResetGuard(SQLiteStatement& statement)
            : statement_(&statement) {}
        ResetGuard(const ResetGuard&) = delete;
        ResetGuard& operator=(const ResetGuard&) = delete;
        ~ResetGuard() { statement_->reset(); }

    private:
        SQLiteStatement* statement_;
    };
    [[nodiscard]] ResetGuard resetOnExit() { return ResetGuard(*this); }

    // Columns, numbered from 0.
    bool isNull(int column) const;
    int64_t columnInt64(int column) const;
    std::optional<int64_t> columnOptionalInt64(int column) const;
    double columnDouble(int column) const;
    std::optional<double> columnOptionalDouble(int column) const;
    /// The text of a column; NULL reads as the empty text.
    std::string columnText(int column) const;
    std::optional<std::string> columnOptionalText(int column) const;
    /// The bytes of a blob column; NULL or an empty blob reads as no bytes.
    std::string columnBlob(int column) const;
    RawPath columnPath(int column) const { return RawPath(columnBlob(column)); }

private:
    void noteBind(int result);

    sqlite3_stmt* handle_ = nullptr;
    sqlite3* connection_ = nullptr;
    int pendingBindFailure_ = 0;
};

} // namespace brevanto
