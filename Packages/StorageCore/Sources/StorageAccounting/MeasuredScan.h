#pragma once
// What a stored scan measured, as the space breakdown and the overview bar take it: the
// per-device usages and the volumes the scan covered from their root.

#include "StorageDomain/Date.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/ValueHash.h"
#include "StorageDomain/Volume.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

struct MeasuredScan {
    std::vector<VolumeUsage> volumes{};
    /// Volume identifiers (device nodes without "/dev/" and without a snapshot slice) of
    /// the volumes the scan started at the root of.
    std::set<std::string> wholeVolumes{};
    /// The scan ran to its end; it was not stopped.
    bool isComplete = false;
    /// Carried for the callers; the breakdown does not read it.
    std::optional<Date> finishedAt{};
    /// The device numbers of the same volumes, by which a file system of Linux, which has
    /// no volume identifiers of that kind, knows it was scanned whole.
    std::set<std::uint64_t> wholeDevices{};

    /// The volumes the roots cover whole: for the startup volume's root every system or
    /// startup data volume, for any other root the volume mounted exactly there. A
    /// volume scanned only from a folder below its mount point is not whole.
    static std::set<std::string> wholeVolumesOf(const std::vector<ScanRoot>& roots,
                                                const std::vector<Volume>& volumes);
    /// The device numbers of the volumes `wholeVolumesOf` counts.
    static std::set<std::uint64_t> wholeDevicesOf(const std::vector<ScanRoot>& roots,
                                                  const std::vector<Volume>& volumes);

    bool operator==(const MeasuredScan&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::MeasuredScan> {
    size_t operator()(const brevanto::MeasuredScan& m) const noexcept {
        return brevanto::hashValues(m.volumes, m.wholeVolumes, m.wholeDevices, m.isComplete, m.finishedAt);
    }
};
