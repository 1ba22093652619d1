/*
 * Words the failures of cancellable queries and tells a cancellation from a database error.
 */
#include "StorageIndex/QueryCancellation.h"

#include <sqlite3.h>

namespace brevanto {

std::string IndexQueryError::text() const {
    return kase == Case::cancelled ? "The operation was cancelled." : sqlite.text();
}

IndexQueryError queryFailure(const SQLiteError& error, const QueryCancellation& cancellation) {
    // Both must hold: an interrupt without a cancelled token stays a database error.
    if (error.code == SQLITE_INTERRUPT && cancellation.isCancelled())
        return IndexQueryError::cancelled();
    return error;
}

} // namespace brevanto
