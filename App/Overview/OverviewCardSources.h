#pragma once
// What the Overview's cleanup card and its System Data card read of two page models (the
// cleanup rules' one, in Model/CleanupSummarySource.h, and the System Data report's, in
// Model/SystemDataSummarySource.h). Each card stands on the page only when the application hands it a
// source, so that no card shows a state that nothing produces.

#include "Model/CleanupSummarySource.h"
#include "Model/SystemDataSummarySource.h"
#include "StorageAccounting/OverviewUsage.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/SystemDataModels.h"

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brevanto {

/// The views of the usage section's investigation block that the Coverage page family
/// makes (it builds on this one, so it is handed in). Either may be empty.
struct InvestigationViews {
    /// What a volume scan measured against the space in use.
    std::function<QWidget*(const OverviewUsage&)> summary;
    /// The folders the scan missed, each measurable again, and the ways on.
    std::function<QWidget*()> actions;
};

/// The sources the application has; a card without its source is not placed.
struct OverviewCardSources {
    CleanupSummarySource* cleanup = nullptr;
    SystemDataSummarySource* systemData = nullptr;
    InvestigationViews investigation;
};

} // namespace brevanto
