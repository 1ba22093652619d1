#pragma once
// The image of an installed application: what its desktop entry's "Icon" names (a file
// by its absolute path, else a name of the icon theme, the Flatpak exports' icons
// included), else the bundled application symbol. An entry is outside input: its image
// is read off the GUI thread, from regular files only, opened without waiting on a FIFO
// and no larger than `fileLimit`.

#include "StorageDomain/AppInventoryRecords.h"

#include <QIcon>
#include <QImage>
#include <QStringList>

namespace brevanto {

/// Where theme names are looked for: icon folders in the order they count, and the
/// themes to try in each before "hicolor".
struct IconSearch {
    QStringList folders;
    QStringList themes;

    /// This desktop's: "icons" of $XDG_DATA_HOME and of $XDG_DATA_DIRS, the Flatpak
    /// exports' icons and the theme Qt draws with. GUI thread (it asks Qt for the theme).
    static IconSearch current();
};

/// An icon file larger than this is not read.
inline constexpr std::int64_t iconFileLimit = 8 << 20;
/// The edge images are made at, in pixels.
inline constexpr int iconEdge = 64;

/// The image the application's entry names, `iconEdge` pixels square at most; null when
/// there is none that can be read. Blocks on the disk: never call it on the GUI thread.
QImage applicationImage(const InstalledApplication& app, const IconSearch& search);
/// The bundled symbol an application without an image of its own shows.
QIcon applicationPlaceholder();

} // namespace brevanto
