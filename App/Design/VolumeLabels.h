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

/// In place of a capacity or free-space figure that could not be read.
inline const QString unknownFigure = QStringLiteral("Unknown");
/// In place of "… free" for such a volume.
inline const QString unknownFreeSpace = QStringLiteral("Free space unknown");
/// Why the figures are unknown.
inline const QString unknownCapacityNote =
    QStringLiteral("This file system did not answer in time, so its capacity and free space are unknown.");

} // namespace brevanto::VolumeLabels
