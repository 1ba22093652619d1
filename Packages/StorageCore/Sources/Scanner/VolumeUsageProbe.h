#pragma once
// A volume's own space figures (size, free, available, used) as its file system reports
// them, checked for sense and set beside the volume's identity, independent of any scan
// and of the disk tools. Linux answers with statvfs, in f_frsize units.

#include "Scanner/VolumePlatform.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SystemDataModels.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <variant>

namespace brevanto::VolumeUsageProbe {

/// Why no measurement could be made; `description()` is the text the user sees.
struct Failure {
    /// The space request itself failed (statvfs; ETIMEDOUT when a network or FUSE
    /// mount did not answer in time).
    struct Call {
        int32_t errorNumber = 0;
        bool operator==(const Call&) const = default;
    };
    /// An answer shorter than its fixed layout; statvfs answers in a whole struct and
    /// never gives one.
    struct ShortBuffer {
        int64_t byteCount = 0;
        bool operator==(const ShortBuffer&) const = default;
    };
    /// A figure the file system did not return; statvfs returns every figure.
    struct AttributeMissing {
        std::string name;
        bool operator==(const AttributeMissing&) const = default;
    };
    struct Implausible {
        std::string detail;
        bool operator==(const Implausible&) const = default;
    };

    std::variant<Call, ShortBuffer, AttributeMissing, Implausible> value;

    std::string description() const;
    bool operator==(const Failure&) const = default;
};

/// The four figures in bytes.
struct SpaceFigures {
    int64_t size = 0;
    int64_t free = 0;
    int64_t available = 0;
    int64_t used = 0;
    bool operator==(const SpaceFigures&) const = default;
};

/// Size, free (f_bfree), available (f_bavail) and used (blocks minus free blocks, as df
/// counts it) in bytes, each product saturating.
SpaceFigures spaceFigures(const FileSystemFigures& figures);
/// The figures when they make sense, else `Implausible` with the numbers. The available
/// figure is never compared with the size, and no figure is adjusted.
std::expected<SpaceFigures, Failure> checked(const SpaceFigures& figures);

/// Measures the volume that holds `path` (which need not be its mount point). A network
/// or FUSE mount is asked off this thread and given at most the time-out.
std::expected<VolumeUsageMeasurement, Failure>
read(const RawPath& path, Date now,
     const std::shared_ptr<const VolumePlatform>& platform = VolumePlatform::system(),
     std::chrono::milliseconds liveQueryTimeout = std::chrono::milliseconds(1000));

} // namespace brevanto::VolumeUsageProbe

template <>
struct std::hash<brevanto::VolumeUsageProbe::Failure> {
    size_t operator()(const brevanto::VolumeUsageProbe::Failure& failure) const noexcept;
};
