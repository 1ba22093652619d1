/*
 * Formats a failure, as in "SQLite error 5: database is locked".
 */
#include "StorageIndex/SQLiteError.h"

namespace brevanto {

std::string SQLiteError::text() const {
    return "SQLite error " + std::to_string(code) + ": " + message;
}

} // namespace brevanto
