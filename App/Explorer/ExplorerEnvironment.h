#pragma once
// What every explorer view starts from: the application model, and through it the
// explorer model it owns.

#include "Explorer/ExplorerModel.h"

namespace brevanto {

class AppModel;

/// The application model's explorer. The views are made only over the Explorer page's
/// own model (never an inert stand-in): anything else is a fault of the caller, and fatal.
ExplorerModel& explorerOf(AppModel& app);

} // namespace brevanto
