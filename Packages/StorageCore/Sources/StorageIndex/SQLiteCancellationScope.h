#pragma once
// Lets a long query be abandoned: while the scope lives, the library asks every 4,096
// virtual-machine steps whether the query's token is cancelled, and a cancelled token
// makes the running step fail with SQLITE_INTERRUPT. The handler is removed when the
// scope ends, on every way out.

#include "StorageIndex/SQLiteConnection.h"

#include <concepts>
#include <functional>

namespace brevanto {

class SQLiteCancellationScope {
public:
    static constexpr int instructionsBetweenChecks = 4096;

    SQLiteCancellationScope(const SQLiteConnection& connection, std::function<bool()> isCancelled);

    /// Any token that answers `isCancelled()`; it must outlive the scope.
    template <class Token>
    requires requires(const Token& token) {
        { token.isCancelled() } -> std::convertible_to<bool>;
    }
    SQLiteCancellationScope(const SQLiteConnection& connection, const Token& token)
        : SQLiteCancellationScope(connection, [&token] { return static_cast<bool>(token.isCancelled()); }) {}

    SQLiteCancellationScope(const SQLiteCancellationScope&) = delete;
    SQLiteCancellationScope& operator=(const SQLiteCancellationScope&) = delete;
    ~SQLiteCancellationScope();

private:
    static int poll(void* scope);

    sqlite3* handle_;
    std::function<bool()> isCancelled_;
};

} // namespace brevanto
