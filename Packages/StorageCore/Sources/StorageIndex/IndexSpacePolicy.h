#pragma once
// How much free space the index needs: the preflight answer before a scan, and the
// floor below which a running scan stops writing. The free-space figure comes through
// a function, so tests can put any volume state in its place.

#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace brevanto {

/// The answer of a preflight.
struct SpacePreflight {
    enum class Verdict { ok, tight, insufficient, unknown };

    Verdict verdict = Verdict::unknown;
    /// The available bytes that were measured.
    std::optional<int64_t> availableBytes;
    /// The estimated growth of the index; absent when no object count was given.
    std::optional<int64_t> estimatedIndexBytes;
    /// The object count that was given.
    std::optional<int64_t> estimatedObjects;
    int64_t minimumFreeBytes = 0;

    bool operator==(const SpacePreflight&) const = default;
};

template <>
struct EnumNames<SpacePreflight::Verdict> {
    static constexpr std::array<std::pair<SpacePreflight::Verdict, std::string_view>, 4> values{{
        {SpacePreflight::Verdict::ok, "ok"},
        {SpacePreflight::Verdict::tight, "tight"},
        {SpacePreflight::Verdict::insufficient, "insufficient"},
        {SpacePreflight::Verdict::unknown, "unknown"},
    }};
};

/// What the application does with a preflight: start at once, ask the user first, or
/// not start at all (below the minimum no confirmation overrides the limit).
enum class SpaceDecision { start, confirm, refuse };

/// Bytes available to an unprivileged user on the volume holding a location, or absent.
using AvailableBytesProbe = std::function<std::optional<int64_t>(const RawPath& location)>;

struct IndexSpacePolicy {
    int64_t minimumFreeBytes = 0;
    int64_t warningFreeBytes = 0;
    int64_t bytesPerObject = 0;
    /// Callable from any thread.
    AvailableBytesProbe availableBytes;

    /// 1 GB minimum, 5 GB warning, 160 bytes per object, free space from `statvfs`.
    static IndexSpacePolicy standard();

    /// `f_bavail × f_frsize` of the nearest existing folder of `location` (at most 64
    /// steps up), saturating; absent when none answers.
    static std::optional<int64_t> statfsAvailableBytes(const RawPath& location);

    /// 0 for a count of 0 or less, else count × `bytesPerObject`, saturating.
    int64_t estimatedIndexBytes(int64_t objectCount) const;

    SpacePreflight preflight(std::optional<int64_t> estimatedObjects, const RawPath& indexLocation) const;

    SpaceDecision decision(const SpacePreflight& preflight) const;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::SpacePreflight> {
    size_t operator()(const brevanto::SpacePreflight& p) const noexcept;
};
