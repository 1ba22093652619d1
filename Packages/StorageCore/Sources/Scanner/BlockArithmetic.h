#pragma once
// Byte and object counts made from what file systems report. The kernel's block and
// inode counts are unsigned 64-bit and a file system (or a broken driver) may report
// anything, so every product and sum saturates at the largest signed 64-bit value
// instead of overflowing.

#include <cstdint>
#include <limits>

namespace brevanto::BlockArithmetic {

inline constexpr int64_t maximum = std::numeric_limits<int64_t>::max();

/// An unsigned count as a signed one, clamped to the largest signed value.
constexpr int64_t clamped(uint64_t count) {
    return count > static_cast<uint64_t>(maximum) ? maximum : static_cast<int64_t>(count);
}

/// a + b for non-negative counts, saturating.
constexpr int64_t saturatingSum(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? std::numeric_limits<int64_t>::min() : maximum;
    return sum;
}

/// a * b for non-negative counts, saturating.
constexpr int64_t saturatingProduct(int64_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : maximum;
    return product;
}

/// The bytes of `blocks` blocks of `blockSize` bytes, each count clamped first.
constexpr int64_t bytes(uint64_t blockSize, uint64_t blocks) {
    return saturatingProduct(clamped(blockSize), clamped(blocks));
}

/// total - free for unsigned counts; 0 when free exceeds total.
constexpr uint64_t used(uint64_t total, uint64_t free) {
    return free > total ? 0 : total - free;
}

} // namespace brevanto::BlockArithmetic
