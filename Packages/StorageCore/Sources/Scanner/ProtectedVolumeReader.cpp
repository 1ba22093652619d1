/*
 * Picks the protected volumes out of a disk layout and joins each with its mount and the figures
 * probed there. A missing mount or a failed probe becomes text on that volume's own entry, so one
 * bad volume never costs the others their results.
 */
#include "Scanner/ProtectedVolumeReader.h"

#include "Scanner/VolumeUsageProbe.h"

#include <algorithm>

namespace brevanto {

// A volume without roles is not protected: any_of over an empty list is false.
bool ProtectedVolumeReader::isProtected(const APFSVolume& volume) {
    return std::ranges::any_of(volume.roles, [](const std::string& role) {
        return std::ranges::find(protectedRoles, role) != protectedRoles.end();
    });
}

std::vector<ProtectedVolumeUsage>
ProtectedVolumeReader::read(const StorageLayout& layout, const std::vector<MountEntry>& mounts,
                            const std::optional<std::set<std::string>>& containers,
                            const std::shared_ptr<const VolumePlatform>& platform) {
    std::vector<ProtectedVolumeUsage> result;
    for (const APFSContainer& container : layout.containers) {
        if (containers && !containers->contains(container.reference))
            continue;
        for (const APFSVolume& volume : container.volumes) {
            if (!isProtected(volume))
                continue;
            // Filled by position, so the order of the struct's first two fields matters; the three
            // optionals start absent.
            ProtectedVolumeUsage usage{volume, container.reference};
            auto mount = std::ranges::find_if(mounts, [&](const MountEntry& entry) {
                return APFSVolume::volumeIdentifier(entry.deviceNode) == volume.deviceIdentifier;
            });
            if (mount == mounts.end()) {
                usage.problem = std::string(notMountedProblem);
            } else {
                usage.mountPath = mount->mountPath;
                auto measured = VolumeUsageProbe::read(mount->mountPath, Date::now(), platform);
                // Exactly one of attributeUsage and problem ends up set; a mount path beside a
                // problem means the probe failed.
                if (measured)
                    usage.attributeUsage = std::move(*measured);
                else
                    usage.problem = measured.error().description();
            }
            result.push_back(std::move(usage));
        }
    }
    return result;
}

} // namespace brevanto
