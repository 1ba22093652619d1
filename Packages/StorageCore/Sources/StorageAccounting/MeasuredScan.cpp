#include "StorageAccounting/MeasuredScan.h"

#include "StorageDomain/StorageLayout.h"

namespace brevanto {

std::set<std::string> MeasuredScan::wholeVolumesOf(const std::vector<ScanRoot>& roots,
                                                   const std::vector<Volume>& volumes) {
    std::set<std::string> whole;
    for (const ScanRoot& root : roots)
        for (const Volume& volume : volumes) {
            bool covered = root.purpose == ScanRoot::Purpose::startupVolumeRoot
                               ? volume.roles.contains(VolumeRole::systemSealed) ||
                                     volume.roles.contains(VolumeRole::startupData)
                               : volume.mountPath == root.path;
            if (covered)
                whole.insert(APFSVolume::volumeIdentifier(volume.deviceNode));
        }
    return whole;
}

} // namespace brevanto
