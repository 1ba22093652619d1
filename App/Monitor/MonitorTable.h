#pragma once
// What the process and port lists' tables share: rows of the pages' table look without a
// selection, columns fitted to the width (one filler taking what is left), a stop button
// painted in the last column, the program path cut short in its middle, and a wheel that
// scrolls the page on once the table is at its end.

#include "Design/FittedColumns.h"

#include <optional>
#include <vector>

class QTableView;

namespace brevanto {

namespace MonitorTable {

inline constexpr int rowHeight = 28;

/// Sets up `table` (its model already set) with `columns`, `filler` taking the rest of
/// the width, the stop button in `stopColumn` and middle eliding in `middleElided`.
FittedColumns* setUp(QTableView& table, std::vector<FittedColumn> columns, size_t filler, int stopColumn,
                     std::optional<int> middleElided);

} // namespace MonitorTable

} // namespace brevanto
