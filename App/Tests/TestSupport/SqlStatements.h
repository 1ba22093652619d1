#pragma once
// Runs statements on a database file a test made, for the tests that change what a real
// scan stored (its sizes, its dates) before the application reads it.

#include <sqlite3.h>
#include <string>

namespace brevanto::test {

/// Runs `sql` on the database at `path`; whether it succeeded.
inline bool executeOn(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    bool done = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5'000);
        done = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return done;
}

} // namespace brevanto::test
