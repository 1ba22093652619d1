#pragma once
// The System Data model's services on this machine: the user's home folder, the bundled
// rule catalogue, the folders desktop entries live in, and `gio launch` to start one.

#include "Model/AsyncWork.h"
#include "StorageDomain/RawPath.h"
#include "SystemData/SystemDataModel.h"

#include <optional>
#include <string>
#include <vector>

namespace brevanto {

/// Every service but `system`, `desktop` and `clock`, which the caller adds.
SystemDataServices systemDataServices(AsyncWork& work);

/// The "applications" folders of `dataHome` and then of each of `dataDirs` (a
/// colon-separated list), in that order; relative entries are ignored, as the base
/// directory rules ask. Empty values take their defaults (`~/.local/share`, and
/// "/usr/local/share:/usr/share").
std::vector<RawPath> desktopEntryFolders(const std::optional<std::string>& dataHome,
                                         const std::optional<std::string>& dataDirs,
                                         const std::optional<RawPath>& home);

} // namespace brevanto
