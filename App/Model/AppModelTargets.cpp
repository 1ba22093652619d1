#include "Model/AppModel.h"

namespace brevanto {

// Until the start-up work reads the index, the drives keep the scans they have and a
// selection loads no stored scan: it shows the page and takes the target.

QFuture<void> AppModel::refreshDriveScans() {
    return readyFuture();
}

QFuture<void> AppModel::select(ScanTarget target, std::optional<Page> page) {
    if (page)
        setPage(*page);
    if (activity_ == Activity::idle)
        setSelection(std::move(target));
    return readyFuture();
}

} // namespace brevanto
