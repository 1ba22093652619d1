#pragma once
// The System Data model's services on this machine: the user's home folder, the bundled
// rule catalogue, the folders desktop entries live in, and `gio launch` to start one.

#include "Model/AsyncWork.h"
#include "SystemData/SystemDataModel.h"

namespace brevanto {

/// Every service but `system`, `desktop` and `clock`, which the caller adds.
SystemDataServices systemDataServices(AsyncWork& work);

} // namespace brevanto
