#pragma once
// Where the Activity page's charts put their marks: byte marks from 0 up that read as
// round figures in the unit style on screen ("250 MB", "256 MiB"), marks on a time axis
// at round local times ("3 PM", "Mar 4", "Jun"), and which bars of a row of weeks carry
// a label when not all of them fit.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/Date.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace brevanto::ChartScale {

/// Evenly spaced marks from 0 to the first at or above `maximum` (which counts as 1
/// when below it), about `intervals` steps apart. A step is 1, 2, 2.5 or 5 times a power
/// of ten of the style's largest unit not above `maximum` (a power of 1000 or of 1024),
/// and never less than one byte.
std::vector<std::int64_t> byteMarks(std::int64_t maximum, ByteUnitStyle style, int intervals = 4);

/// Marks of a time axis from `first` to `last`, at round local times.
struct TimeMarks {
    std::vector<Date> marks;
    /// The ICU skeleton their labels are written in ("jmm", "j", "MMMd", "MMM", "y").
    std::string_view skeleton;
};

/// The marks of the shortest step (1 minute up to a year) that puts at most `maximumCount`
/// marks between `first` and `last`, both included; local midnights for days, firsts of
/// the month for months.
TimeMarks timeMarks(Date first, Date last, int maximumCount);

/// Of `count` slots `slotWidth` wide, every `stride`-th carries a label, counted back from
/// the last: the least stride among 1, 2, 3, 4, 6 and `count` whose slots hold a label
/// `labelWidth` wide with `gap` beside it.
int labelStride(int count, double slotWidth, double labelWidth, double gap);

} // namespace brevanto::ChartScale
