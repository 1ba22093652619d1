#pragma once
// The texts the explorer's views write for figures: sizes by the metric in the user's
// unit style, counts with the locale's digit grouping and shares as percentages, all in
// the user's locale (from the environment, as ICU reads it); dates are the Design
// library's `DateFormatting`. Each locale-bound text also takes an ICU locale name
// ("en_US") for tests.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/ScanModels.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brevanto::ExplorerFormatting {

/// `ByteFormatting::string` as a QString.
QString bytes(std::int64_t count, ByteUnitStyle style);
/// The node's size by `metric`, after "≥ " when the node is `incomplete` (its size is a
/// lower bound).
QString size(const FileNode& node, SizeMetric metric, ByteUnitStyle style);
/// Whether the scan of `scanID` is `session`, stopped before its end.
bool isStoppedScan(const std::optional<ScanSession>& session, std::optional<std::int64_t> scanID);
/// A folder of a stopped scan with nothing measured in it: the stop came before the scan
/// reached it, and its size says nothing.
bool notMeasured(const FileNode& node, bool scanStopped);
/// `size`, or "Not measured" for a folder the stopped scan never reached.
QString size(const FileNode& node, SizeMetric metric, ByteUnitStyle style, bool scanStopped);
/// The count with the locale's grouping, "1,000".
QString count(std::int64_t value);
/// `ratio` as a percentage with exactly `fractionDigits` digits after the point: 0.053
/// and 1 give "5.3%" in U.S. English.
QString percent(double ratio, int fractionDigits);
QString percent(double ratio, int fractionDigits, std::string_view localeID);

} // namespace brevanto::ExplorerFormatting
