#pragma once
// A connection to an index file that the benchmark may not change: opened read-only and
// immutable (no lock, no journal, nothing written beside the file), so several benchmarks
// can read one large index at once while another holder keeps it open.

#include "StorageIndex/SQLiteConnection.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>

namespace brevanto::bench {

/// Opens `path` read-only; exits with a message when it cannot. Must come before any
/// other use of SQLite in the process, which reads file names as URIs from then on.
inline SQLiteConnection openReadOnly(const std::string& path) {
    if (sqlite3_config(SQLITE_CONFIG_URI, 1) != SQLITE_OK) {
        std::fprintf(stderr, "SQLite was started before the index was opened\n");
        std::exit(1);
    }
    // Every byte outside the unreserved set is escaped, so the path reads as itself.
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    uri += "?mode=ro&immutable=1";
    auto connection = SQLiteConnection::open(RawPath(uri), true);
    if (!connection) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), connection.error().message.c_str());
        std::exit(1);
    }
    return std::move(*connection);
}

} // namespace brevanto::bench
