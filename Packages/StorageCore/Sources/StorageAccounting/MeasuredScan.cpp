#include "StorageAccounting/MeasuredScan.h"

#include "StorageDomain/StorageLayout.h"

namespace brevanto {

namespace {

/// The volumes the roots cover whole: for the startup volume's root every system or
/// startup data volume, for any other root the volume mounted exactly there.
std::vector<const Volume*> coveredWhole(const std::vector<ScanRoot>& roots,
                                        const std::vector<Volume>& volumes) {
    std::vector<const Volume*> covered;
    for (const ScanRoot& root : roots)
        for (const Volume& volume : volumes)
            if (root.purpose == ScanRoot::Purpose::startupVolumeRoot
                    ? volume.roles.contains(VolumeRole::systemSealed) ||
                          volume.roles.contains(VolumeRole::startupData)
                    : volume.mountPath == root.path)
                covered.push_back(&volume);
    return covered;
}

} // namespace

std::set<std::string> MeasuredScan::wholeVolumesOf(const std::vector<ScanRoot>& roots,
                                                   const std::vector<Volume>& volumes) {
    std::set<std::string> whole;
    for (const Volume* volume : coveredWhole(roots, volumes))
        whole.insert(APFSVolume::volumeIdentifier(volume->deviceNode));
    return whole;
}

std::set<std::uint64_t> MeasuredScan::wholeDevicesOf(const std::vector<ScanRoot>& roots,
                                                     const std::vector<Volume>& volumes) {
    std::set<std::uint64_t> whole;
    for (const Volume* volume : coveredWhole(roots, volumes))
        whole.insert(volume->deviceID);
    return whole;
}

} // namespace brevanto
