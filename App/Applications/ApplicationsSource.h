#pragma once
// What the Applications page's model reads of the machine: one inventory snapshot, the
// sizes of paths on disk and when applications were last used. Each call answers with a
// future finished on the GUI thread; the live source runs the blocking work on the
// application's pool.

#include "AppInventory/ApplicationInventory.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"

#include <QFuture>
#include <map>
#include <memory>
#include <vector>

namespace brevanto {

class AsyncWork;

class ApplicationsSource {
public:
    virtual ~ApplicationsSource() = default;

    /// This user's inventory, taken at `now`.
    virtual QFuture<InventorySnapshot> readInventory(Date now) = 0;
    /// What each path occupies, at most three at a time; a path that could not be
    /// measured, or never started because `cancellation` was set, is absent.
    virtual QFuture<std::map<RawPath, ItemMeasurement>>
    measure(std::vector<RawPath> paths, std::shared_ptr<ScanCancellation> cancellation) = 0;
    /// When each bundle was last used, for the bundles that have a date.
    virtual QFuture<std::map<RawPath, Date>> lastUsed(std::vector<RawPath> bundles) = 0;
};

/// The running system's, its work on `work`'s pool.
std::shared_ptr<ApplicationsSource> liveApplicationsSource(AsyncWork& work);

} // namespace brevanto
