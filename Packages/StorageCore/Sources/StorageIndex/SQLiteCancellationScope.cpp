/*
 * Installs a progress handler on the connection for the life of the scope; the library calls it
 * back with the scope's own address, so the object must stay where it was built.
 */
#include "StorageIndex/SQLiteCancellationScope.h"

#include <sqlite3.h>

namespace brevanto {

SQLiteCancellationScope::SQLiteCancellationScope(const SQLiteConnection& connection,
                                                 std::function<bool()> isCancelled)
    : handle_(connection.handle())
    , isCancelled_(std::move(isCancelled)) {
    sqlite3_progress_handler(handle_, instructionsBetweenChecks, &SQLiteCancellationScope::poll, this);
}

SQLiteCancellationScope::~SQLiteCancellationScope() {
    // A connection has one progress handler, so this removes whichever is installed.
    sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
}

int SQLiteCancellationScope::poll(void* scope) {
    auto* self = static_cast<SQLiteCancellationScope*>(scope);
    // Nonzero interrupts the running statement; an empty function counts as not cancelled.
    return self->isCancelled_ && self->isCancelled_() ? 1 : 0;
}

} // namespace brevanto
