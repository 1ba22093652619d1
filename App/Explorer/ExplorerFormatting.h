#pragma once
// The texts the explorer's views write for figures: sizes by the metric in the user's
// unit style, counts with the locale's digit grouping and shares as percentages, all in
// the user's locale (from the environment, as ICU reads it); dates are the Design
// library's `DateFormatting`. Each locale-bound text also takes an ICU locale name
// ("en_US") for tests.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/FileNode.h"

#include <QString>
#include <cstdint>
#include <string_view>

namespace brevanto::ExplorerFormatting {

/// `ByteFormatting::string` as a QString.
QString bytes(std::int64_t count, ByteUnitStyle style);
/// The node's size by `metric`, after "≥ " when the node is `incomplete` (its size is a
/// lower bound).
QString size(const FileNode& node, SizeMetric metric, ByteUnitStyle style);
/// The count with the locale's grouping, "1,000".
QString count(std::int64_t value);
/// `ratio` as a percentage with exactly `fractionDigits` digits after the point: 0.053
/// and 1 give "5.3%" in U.S. English.
QString percent(double ratio, int fractionDigits);
QString percent(double ratio, int fractionDigits, std::string_view localeID);

} // namespace brevanto::ExplorerFormatting
