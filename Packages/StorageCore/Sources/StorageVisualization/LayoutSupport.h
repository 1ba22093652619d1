#pragma once
// Steps every layout shares: which entries take part and in what order, their summed
// weight, and the walk that hands out one parent's angle to its children.

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace brevanto::layout {

/// The entries of weight > 0, heaviest first. The sort is stable, so equal weights keep
/// the caller's order and the picture does not reshuffle between two equal loads.
template <class Entry>
std::vector<const Entry*> heaviestFirst(const std::vector<Entry>& entries) {
    std::vector<const Entry*> kept;
    kept.reserve(entries.size());
    for (const Entry& entry : entries)
        if (entry.weight > 0)
            kept.push_back(&entry);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Entry* a, const Entry* b) { return a->weight > b->weight; });
    return kept;
}

/// Weights add up at the limits of Int64 rather than past them: a plain sum of sizes near
/// INT64_MAX would be undefined and could turn a whole picture into nothing.
template <class Iterator>
std::int64_t weightSum(Iterator first, Iterator last) {
    std::int64_t sum = 0;
    for (; first != last; ++first) {
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(*first)>>)
            sum = saturatingAdd(sum, (*first)->weight);
        else
            sum = saturatingAdd(sum, first->weight);
    }
    return sum;
}

/// Hands out a parent's angular slice [start, start + span) from its start onwards. A
/// child's slice never runs past the parent's end: with a sum that stopped at INT64_MAX
/// the children's shares can add up to more than the whole, and rounding can overshoot
/// the last one by a hair.
class SliceCursor {
public:
    SliceCursor(double start, double span)
        : position_(start)
        , end_(start + span) {}

    double position() const { return position_; }

    /// The next slice of `angle`, as (start, end); the cursor moves past it.
    std::pair<double, double> take(double angle) {
        const double begin = position_;
        const double finish = std::clamp(begin + angle, begin, std::max(begin, end_));
        position_ = finish;
        return {begin, finish};
    }

private:
    double position_;
    double end_;
};

} // namespace brevanto::layout
