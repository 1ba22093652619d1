#pragma once
// Turning rows of the node column list into FileNodes. Rows that do not make sense are
// mapped, not refused: an unknown kind reads as `other`, counts are clamped or cut to
// their field's width.

#include "StorageDomain/FileNode.h"
#include "StorageIndex/SQLiteError.h"
#include "StorageIndex/SQLiteStatement.h"

#include <expected>
#include <vector>

namespace brevanto {

/// The node held by the current row, whose node columns start at `firstColumn`.
FileNode nodeFromRow(const SQLiteStatement& statement, int firstColumn = 0);

/// Steps the statement to its end and maps every remaining row. The statement is not
/// reset afterwards.
std::expected<std::vector<FileNode>, SQLiteError> collect(SQLiteStatement& statement);

} // namespace brevanto
