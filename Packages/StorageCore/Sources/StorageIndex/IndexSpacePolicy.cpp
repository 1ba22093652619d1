#include "StorageIndex/IndexSpacePolicy.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <limits>

namespace brevanto {

IndexSpacePolicy IndexSpacePolicy::standard() {
    return IndexSpacePolicy{
        .minimumFreeBytes = 1'000'000'000,
        .warningFreeBytes = 5'000'000'000,
        // What one node adds to the index, with room to spare: bench/scan measures 110
        // bytes on a generated tree whose names average 15 bytes and 119 on /usr (19
        // bytes), and each further byte of name costs about two (the name and its search
        // key), so a home with long names comes near 150; while a scan is written the
        // journal holds copies of the pages it changed besides.
        .bytesPerObject = 160,
        .availableBytes = &IndexSpacePolicy::statfsAvailableBytes,
    };
}

int64_t IndexSpacePolicy::estimatedIndexBytes(int64_t objectCount) const {
    if (objectCount <= 0 || bytesPerObject <= 0)
        return 0;
    return saturatingMultiply(objectCount, bytesPerObject);
}

SpacePreflight IndexSpacePolicy::preflight(std::optional<int64_t> estimatedObjects,
                                           const RawPath& indexLocation) const {
    SpacePreflight result;
    result.availableBytes = availableBytes ? availableBytes(indexLocation) : std::nullopt;
    result.estimatedObjects = estimatedObjects;
    result.minimumFreeBytes = minimumFreeBytes;
    const auto& available = result.availableBytes;
    if (estimatedObjects) {
        int64_t estimate = estimatedIndexBytes(*estimatedObjects);
        result.estimatedIndexBytes = estimate;
        if (!available) {
            result.verdict = SpacePreflight::Verdict::unknown;
        } else {
            // Saturated: an estimate too large to represent leaves nothing, never a wrap to plenty.
            int64_t remaining = saturatingSubtract(*available, estimate);
            if (remaining < minimumFreeBytes)
                result.verdict = SpacePreflight::Verdict::insufficient;
            else if (remaining < warningFreeBytes)
                result.verdict = SpacePreflight::Verdict::tight;
            else
                result.verdict = SpacePreflight::Verdict::ok;
        }
    } else {
        result.verdict = available && *available < minimumFreeBytes ? SpacePreflight::Verdict::insufficient
                                                                    : SpacePreflight::Verdict::unknown;
    }
    return result;
}

SpaceDecision IndexSpacePolicy::decision(const SpacePreflight& preflight) const {
    switch (preflight.verdict) {
    case SpacePreflight::Verdict::ok:
        return SpaceDecision::start;
    case SpacePreflight::Verdict::tight:
        return SpaceDecision::confirm;
    case SpacePreflight::Verdict::insufficient:
        return SpaceDecision::refuse;
    case SpacePreflight::Verdict::unknown:
        if (preflight.availableBytes && *preflight.availableBytes < minimumFreeBytes)
            return SpaceDecision::refuse;
        if (preflight.availableBytes && *preflight.availableBytes < warningFreeBytes)
            return SpaceDecision::confirm;
        return SpaceDecision::start;
    }
    return SpaceDecision::confirm;
}

} // namespace brevanto

size_t std::hash<brevanto::SpacePreflight>::operator()(const brevanto::SpacePreflight& p) const noexcept {
    size_t h = std::hash<int>{}(static_cast<int>(p.verdict));
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::optional<int64_t>>{}(p.availableBytes));
    mix(std::hash<std::optional<int64_t>>{}(p.estimatedIndexBytes));
    mix(std::hash<std::optional<int64_t>>{}(p.estimatedObjects));
    mix(std::hash<int64_t>{}(p.minimumFreeBytes));
    return h;
}
