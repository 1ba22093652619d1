#pragma once
// The APFS volumes of the disk layout that belong to the operating system (System,
// Preboot, Recovery, VM and the others), each with where it is mounted and its own space
// figures read there. A layout without APFS containers, as every Linux layout is, has
// none.

#include "Scanner/MountEntry.h"
#include "Scanner/VolumePlatform.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/ValueHash.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

struct ProtectedVolumeUsage {
    /// As the layout lists it; its `capacityInUse` is the disk tool's own figure.
    APFSVolume volume{};
    std::string containerReference{};
    /// Absent when the volume is not mounted.
    std::optional<RawPath> mountPath{};
    /// The volume's own figures read at its mount point.
    std::optional<VolumeUsageMeasurement> attributeUsage{};
    /// Why `attributeUsage` is absent.
    std::optional<std::string> problem{};

    bool operator==(const ProtectedVolumeUsage&) const = default;
};

struct ProtectedVolumeReader {
    /// A volume with any of these roles (compared exactly) is protected.
    static constexpr const auto& protectedRoles = protectedVolumeRoles;

    static constexpr std::string_view notMountedProblem = "Not mounted; only diskutil's figure is available.";

    /// Whether any of the volume's roles is a protected one.
    static bool isProtected(const APFSVolume& volume);

    /// The protected volumes in layout order (container order, then volume order), each
    /// once however many protected roles it has. `containers`, when given, limits the
    /// walk to the containers it names (an empty set to none). A volume is matched to
    /// the first mount whose device node names it or one of its snapshots.
    static std::vector<ProtectedVolumeUsage>
    read(const StorageLayout& layout, const std::vector<MountEntry>& mounts,
         const std::optional<std::set<std::string>>& containers = std::nullopt,
         const std::shared_ptr<const VolumePlatform>& platform = VolumePlatform::system());
};

} // namespace brevanto

template <>
struct std::hash<brevanto::ProtectedVolumeUsage> {
    size_t operator()(const brevanto::ProtectedVolumeUsage& v) const noexcept {
        return brevanto::hashValues(v.volume, v.containerReference, v.mountPath, v.attributeUsage, v.problem);
    }
};
