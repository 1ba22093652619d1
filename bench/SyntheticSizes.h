#pragma once
// Seeded draws and make-tree's file sizes, for the benchmarks that build their trees in
// memory instead of on disk.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace brevanto::bench {

class Draws {
public:
    explicit Draws(std::uint64_t seed)
        : engine_(seed) {}
    double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : engine_() % n; }

private:
    std::mt19937_64 engine_;
};

/// A file's size: 8 % empty, the rest heavy-tailed from 700 bytes up to 256 GiB.
inline std::int64_t fileSize(Draws& draws) {
    if (draws.unit() < 0.08)
        return 0;
    const double size = 700 / std::pow(1.0 - draws.unit(), 1.0 / 1.15);
    return static_cast<std::int64_t>(std::min(size, 256.0 * 1024 * 1024 * 1024));
}

} // namespace brevanto::bench
