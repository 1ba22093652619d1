#pragma once
// A closed range of Int64 values; the lower bound is never above the upper one.
// Its JSON form is [lower, upper].

#include <cstdint>

#include "StorageDomain/Json.h"

namespace brevanto {

struct Int64Range {
    std::int64_t lower = 0;
    std::int64_t upper = 0;

    bool contains(std::int64_t v) const { return v >= lower && v <= upper; }
    bool operator==(const Int64Range&) const = default;
};

void to_json(Json& j, const Int64Range& range);
void from_json(const Json& j, Int64Range& range);

} // namespace brevanto

template <>
struct std::hash<brevanto::Int64Range> {
    size_t operator()(const brevanto::Int64Range& r) const noexcept {
        return std::hash<std::int64_t>{}(r.lower) * 31 + std::hash<std::int64_t>{}(r.upper);
    }
};
