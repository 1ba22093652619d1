#pragma once
// The one failure of the SQLite layer: the library's result code and its message.

#include <cstdint>
#include <string>

namespace brevanto {

struct SQLiteError {
    int32_t code = 0;
    std::string message;

    /// "SQLite error <code>: <message>", the form page models show after their prefixes.
    std::string text() const;

    bool operator==(const SQLiteError&) const = default;
};

} // namespace brevanto
