#pragma once
// What the benchmarks over a finished index look up first: its latest completed scan and
// that scan's folder with the most children, read straight from the index's tables.

#include "StorageIndex/StorageIndex.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace brevanto::bench {

/// The integer `sql` answers; exits with a message when there is none.
inline int64_t scalar(const SQLiteConnection& connection, const std::string& sql) {
    auto value = connection.scalarInt(sql);
    if (!value || !*value) {
        std::fprintf(stderr, "no answer to %s\n", sql.c_str());
        std::exit(1);
    }
    return **value;
}

inline int64_t scalar(StorageIndex& index, const std::string& sql) {
    return index.withConnection([&](const SQLiteConnection& connection) { return scalar(connection, sql); });
}

struct LargestFolder {
    int64_t scan = 0;
    int64_t nodes = 0;  // in the scan
    int64_t folder = 0; // the node with the most children
    int64_t children = 0;
};

/// Over any connection to the index, a read-only one included.
template <class Index>
LargestFolder largestFolder(Index& index) {
    LargestFolder found;
    found.scan = scalar(index, "SELECT id FROM scans WHERE state = 'completed' ORDER BY id DESC LIMIT 1");
    std::string ofScan = std::to_string(found.scan);
    found.nodes = scalar(index, "SELECT count(*) FROM nodes WHERE scan_id = " + ofScan);
    found.folder =
        scalar(index, "SELECT parent_id FROM nodes WHERE scan_id = " + ofScan +
                          " AND parent_id IS NOT NULL GROUP BY parent_id ORDER BY count(*) DESC LIMIT 1");
    found.children = scalar(index, "SELECT count(*) FROM nodes WHERE scan_id = " + ofScan +
                                       " AND parent_id = " + std::to_string(found.folder));
    return found;
}

} // namespace brevanto::bench
