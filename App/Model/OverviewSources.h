#pragma once
// Where the overview's figures come from besides the index: the disk layout, the files
// that processes hold open after they were deleted, and the builder of the usage bar.
// A seam, so that tests give fixed values; the application's are the system's.

#include "StorageAccounting/OverviewUsage.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/UnlinkedOpenFile.h"

#include <functional>

namespace brevanto {

struct OverviewSources {
    /// Blocking: reads the system; called off the GUI thread.
    std::function<StorageLayout()> readLayout;
    /// Blocking: walks the user's processes; called off the GUI thread.
    std::function<UnlinkedOpenFileReport(Date now)> inspectOpenFiles;
    /// Pure.
    std::function<OverviewUsage(const OverviewUsage::Inputs&)> build;

    /// The layout from sysfs, the open files of at most 8,192 of the user's processes,
    /// and the accounting's builder.
    static OverviewSources system();
};

} // namespace brevanto
