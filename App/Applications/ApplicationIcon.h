#pragma once
// The image of an installed application: what its desktop entry's "Icon" names (a file
// by its absolute path, else a name of the icon theme, the Flatpak exports' icons
// included), else the bundled application symbol.

#include "StorageDomain/AppInventoryRecords.h"

#include <QIcon>
#include <QStringList>

namespace brevanto {

/// `themeFolders`: icon folders searched besides the theme's own; the live lookup passes
/// the Flatpak exports' "share/icons".
QIcon applicationIcon(const InstalledApplication& app, const QStringList& themeFolders);
/// The exports' icon folders of the user's and the system's Flatpak installations.
QStringList flatpakIconFolders();

} // namespace brevanto
