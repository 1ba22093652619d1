#pragma once
// The base folders every ownership rule and every look at an application's support files
// start from: the home folder and the user's and the system's Library folders. Linux has
// no Library: there the user's folder is the home, the system's "/etc", and the XDG base
// folders hold what the Library's folders hold (support files, caches, settings, logs).

#include "StorageDomain/RawPath.h"
#include "StorageIndex/XdgFolders.h"

#include <optional>

namespace brevanto {

struct LibraryLocations {
    /// How the platform lays out an application's files.
    enum class Layout {
        library, // the Library folders' own: "Application Support", "Caches", …
        xdg,     // a Linux desktop's XDG base folders
    };

    RawPath home;
    RawPath userLibrary;
    RawPath systemLibrary;
    /// The XDG base folders of the Linux layout; absent for the Library's.
    std::optional<XdgFolders> xdg;

    /// The Library layout; `userLibrary` is home + "Library" unless given.
    LibraryLocations(RawPath home, std::optional<RawPath> userLibrary, RawPath systemLibrary);
    /// The Linux layout of `home`: the user's folder the home itself, the system's "/etc".
    static LibraryLocations forXdg(RawPath home, XdgFolders folders);
    /// This user's on the running platform (on Linux the XDG folders of this process's
    /// environment, each with its links resolved where it exists); absent without an
    /// absolute home folder.
    static std::optional<LibraryLocations> current();

    Layout layout() const { return xdg ? Layout::xdg : Layout::library; }

    /// Where the Linux layout keeps each sandboxed application's own folder (Flatpak's).
    RawPath containers() const { return home.appending(".var").appending("app"); }
    /// The system's folder of the applications' state in the Linux layout.
    static RawPath systemApplicationSupport() { return RawPath("/var/lib"); }

    bool operator==(const LibraryLocations&) const = default;
};

} // namespace brevanto
