#pragma once
// The highest memory footprint seen while a background rescan runs, raised by the
// sampler's thread and read by the rescan when it ends.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>

namespace brevanto {

class PeakFootprint {
public:
    /// Keeps the larger of the peak so far (0 before the first) and `sample`.
    void raise(std::int64_t sample) {
        std::lock_guard guard(lock_);
        peak_ = std::max(peak_.value_or(0), sample);
    }
    /// Absent while no sample was taken.
    std::optional<std::int64_t> peak() const {
        std::lock_guard guard(lock_);
        return peak_;
    }

private:
    mutable std::mutex lock_; // guards peak_
    std::optional<std::int64_t> peak_;
};

} // namespace brevanto
