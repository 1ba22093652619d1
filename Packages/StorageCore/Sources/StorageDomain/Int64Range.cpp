/*
 * Writes a range as an array of its two bounds and reads it back, refusing bounds in the wrong
 * order.
 */
#include "StorageDomain/Int64Range.h"

namespace brevanto {

void to_json(Json& j, const Int64Range& range) { j = Json::array({range.lower, range.upper}); }

void from_json(const Json& j, Int64Range& range) {
    if (!j.is_array() || j.size() != 2)
        throw JsonReadFailure("expected a range of two numbers");
    // Filled and checked apart, so a failed read leaves the caller's range as it was.
    Int64Range r;
    json::read(j[0], r.lower);
    json::read(j[1], r.upper);
    if (r.lower > r.upper)
        throw JsonReadFailure("range lower bound is above its upper bound");
    range = r;
}

} // namespace brevanto
