/*
 * Builds the base folders of either layout. Both share one constructor, and a filled `xdg` is what
 * marks the Linux layout, so forXdg() sets it afterwards.
 */
#include "AppInventory/LibraryLocations.h"

#include "AppInventory/FileProbe.h"

namespace brevanto {

// `home` is declared before `userLibrary` and so is set first. The default reads `this->home`
// because the parameter of the same name has been moved from by then.
LibraryLocations::LibraryLocations(RawPath home, std::optional<RawPath> userLibrary, RawPath systemLibrary)
    : home(std::move(home))
    , userLibrary(userLibrary ? std::move(*userLibrary) : this->home.appending("Library"))
    , systemLibrary(std::move(systemLibrary)) {}

LibraryLocations LibraryLocations::forXdg(RawPath home, XdgFolders folders) {
    LibraryLocations locations(home, home, RawPath("/etc"));
    locations.xdg = std::move(folders);
    return locations;
}

std::optional<LibraryLocations> LibraryLocations::current() {
    std::optional<RawPath> home = FileProbe::currentHomeFolder();
    if (!home)
        return std::nullopt;
#ifdef __linux__
    // The inventory opens nothing through a link: each folder as it really is.
    XdgFolders folders = XdgFolders::forHome(*home);
    // A folder for which no real path comes back stays as XdgFolders gave it.
    for (RawPath* folder : {&folders.configHome, &folders.dataHome, &folders.cacheHome, &folders.stateHome})
        *folder = FileProbe::canonicalHome(*folder).value_or(*folder);
    return forXdg(std::move(*home), std::move(folders));
#else
    return LibraryLocations(*home, std::nullopt, RawPath("/Library"));
#endif
}

} // namespace brevanto
