#pragma once
// How a long query learns that its caller has given up, and how it says so: any token
// that answers `isCancelled()` (the operation's cancellation token) is polled before
// the query, between rows and, through the library's progress handler, inside a step.

#include "StorageIndex/SQLiteError.h"

#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace brevanto {

class QueryCancellation {
public:
    /// Never cancelled.
    QueryCancellation() = default;

    /// Polls `token`, which must outlive every query given this object.
    template <class Token>
    requires(!std::same_as<std::remove_cvref_t<Token>, QueryCancellation>) && requires(const Token& token) {
        { token.isCancelled() } -> std::convertible_to<bool>;
    }
    QueryCancellation(const Token& token)
        : check_([&token] { return static_cast<bool>(token.isCancelled()); }) {}

    bool isCancelled() const { return check_ && check_(); }

private:
    std::function<bool()> check_;
};

/// The failure of a cancellable query: the database's error, or the caller's
/// cancellation (also when the library noticed it inside a step).
struct IndexQueryError {
    enum class Case { sqlite, cancelled };

    Case kase = Case::sqlite;
    SQLiteError sqlite; // meaningful for `sqlite` only

    IndexQueryError(SQLiteError error)
        : sqlite(std::move(error)) {}
    static IndexQueryError cancelled() {
        IndexQueryError error(SQLiteError{});
        error.kase = Case::cancelled;
        return error;
    }

    bool isCancelled() const { return kase == Case::cancelled; }
    /// The database error's text, or "The operation was cancelled."
    std::string text() const;

    bool operator==(const IndexQueryError& other) const {
        return kase == other.kase && (kase == Case::cancelled || sqlite == other.sqlite);
    }
};

/// `error` as a query failure: an interrupt that the caller's cancellation caused reads
/// as the cancellation, every other error as itself.
IndexQueryError queryFailure(const SQLiteError& error, const QueryCancellation& cancellation);

} // namespace brevanto
