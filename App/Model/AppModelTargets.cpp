// Targets and navigation: which scan target is selected and which page is shown.

#include "Model/AppModel.h"

namespace brevanto {

QFuture<void> AppModel::select(ScanTarget target, std::optional<Page> page) {
    return selectTarget(std::move(target), page, true);
}

Task<void> AppModel::selectTarget(ScanTarget target, std::optional<Page> page, bool clearsError) {
    if (page)
        setPage(*page);
    // The selection stays while a scan runs.
    if (activity_ != Activity::idle)
        co_return;
    if (selection_ == target && session_)
        co_return;
    setSelection(std::move(target));
    if (clearsError)
        setErrorMessage(std::nullopt);
}

void AppModel::rebuildUsage(bool) {
    // The overview figures come with the overview's own work.
}

} // namespace brevanto
