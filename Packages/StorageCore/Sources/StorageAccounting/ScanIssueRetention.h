#pragma once
// How many coverage issues one scan keeps with their paths. The scanner keeps no more,
// and comparisons of two scans' gaps say so when a scan had more.

#include <cstddef>

namespace brevanto {

struct ScanIssueRetention {
    static constexpr std::size_t sampleLimit = 10000;
};

} // namespace brevanto
