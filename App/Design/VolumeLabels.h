#pragma once
// How a volume is labelled in lists and pickers: its symbol image and its kind
// ("Startup disk", "External", "Network", ...), from its locality, roles and the
// internal and removable flags.

#include "StorageDomain/Volume.h"

#include <QString>
#include <string_view>

namespace brevanto::VolumeLabels {

/// "server.rack", "opticaldiscdrive", "externaldrive" or "internaldrive".
std::string_view symbolName(const Volume& volume);
/// "Network", "System image", "Startup disk", "Unknown", "Internal", "Removable" or
/// "External".
QString kindDescription(const Volume& volume);

} // namespace brevanto::VolumeLabels
