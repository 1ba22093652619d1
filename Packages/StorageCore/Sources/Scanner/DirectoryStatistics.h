#pragma once
// What the file system records about one folder as an object, without listing it, and
// the fixed statement that this cannot tell the size of the folder's contents.

#include "Scanner/SystemCalls.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

struct DirectoryStatistics {
    RawPath path;
    /// Allocated size of the folder object itself.
    std::optional<int64_t> directoryAllocatedBytes;
    /// Data length of the folder object itself.
    std::optional<int64_t> directoryLength;
    /// No Linux file system keeps one; always absent here.
    std::optional<uint64_t> recursiveGenerationCount;
    std::string limitation;
    /// The error number when the attributes could not be read.
    std::optional<int32_t> errorCode;

    std::optional<bool> isStatisticsMaintained() const {
        if (!recursiveGenerationCount)
            return std::nullopt;
        return *recursiveGenerationCount != 0;
    }

    bool operator==(const DirectoryStatistics&) const = default;
};

namespace DirectoryStatisticsProbe {

/// The limitation text as macOS words it, and the one shown on this platform (the macOS
/// text names that operating system).
struct LimitationText {
    std::string_view darwin;
    std::string_view shown;
};
inline constexpr LimitationText limitationTexts{
    "macOS offers no supported interface for a folder's total size without listing it. Directory attributes "
    "describe the folder object only, so its contents stay unknown.",
    "Linux offers no supported interface for a folder's total size without listing it. Directory attributes "
    "describe the folder object only, so its contents stay unknown."};
inline constexpr std::string_view limitation = limitationTexts.shown;

/// Never fails: trouble is the record's error number. A final symbolic link is not
/// followed (the link itself is asked about).
DirectoryStatistics inspect(const RawPath& path, SystemCalls& calls = SystemCalls::real());

} // namespace DirectoryStatisticsProbe

} // namespace brevanto

template <>
struct std::hash<brevanto::DirectoryStatistics> {
    size_t operator()(const brevanto::DirectoryStatistics& s) const noexcept;
};
