#include "Model/OverviewSources.h"

#include "Scanner/LinuxStorageLayoutReader.h"
#include "Scanner/OpenFileDescriptorInspector.h"

namespace brevanto {

OverviewSources OverviewSources::system() {
    OverviewSources sources;
    // This platform's disks, partitions and images come from sysfs; the disk tools of the
    // other platform, with their 20-second and 8 MiB limits, do not exist here.
    sources.readLayout = [] { return LinuxStorageLayoutReader().read(); };
    sources.inspectOpenFiles = [](Date now) { return OpenFileDescriptorInspector().inspect(now); };
    sources.build = &OverviewUsage::build;
    return sources;
}

} // namespace brevanto
