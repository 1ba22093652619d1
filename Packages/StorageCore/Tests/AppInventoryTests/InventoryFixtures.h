#pragma once
// A fake home in a temporary folder with its XDG folders, and the applications the
// resolver, the leftover detector and the planner are given, made the way discovery
// makes them.

#include "AppInventory/LibraryLocations.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "TestSupport/TempTree.h"

#include <optional>
#include <string>
#include <string_view>

namespace brevanto::test {

struct FakeHome {
    TempTree tree;

    RawPath home() const { return RawPath(tree.path("home")); }
    RawPath path(std::string_view relative) const { return RawPath(tree.path(relative)); }
    /// The XDG layout of `home`: ~/.config, ~/.local/share, ~/.cache and ~/.local/state,
    /// the system's folder "etc" in the tree.
    LibraryLocations xdg() const {
        LibraryLocations l = LibraryLocations::forXdg(
            home(), XdgFolders{home().appending(".config"), home().appending(".local").appending("share"),
                               home().appending(".cache"), home().appending(".local").appending("state"),
                               std::nullopt});
        l.systemLibrary = path("etc");
        return l;
    }
    /// The Library layout: home/Library and the tree's "Library".
    LibraryLocations library() const { return LibraryLocations(home(), std::nullopt, path("Library")); }

    /// Makes a folder below the home.
    RawPath folder(std::string_view relative) const {
        return RawPath(tree.makeDirectory("home/" + std::string(relative)));
    }
    RawPath file(std::string_view relative, std::string_view contents = "x") const {
        return RawPath(tree.writeFile("home/" + std::string(relative), contents));
    }
};

using Manager = InstalledApplication::Desktop::Manager;

inline InstalledApplication desktopApp(RawPath path, std::string desktopID,
                                       std::optional<std::string> identifier,
                                       std::optional<Manager> manager = std::nullopt,
                                       std::optional<std::string> package = std::nullopt) {
    InstalledApplication app;
    app.path = std::move(path);
    app.discoveryRoot = RawPath("/usr/share/applications");
    app.bundleIdentifier = std::move(identifier);
    app.name = desktopID.substr(0, desktopID.find('.'));
    app.desktop = InstalledApplication::Desktop{desktopID, RawPath("/usr/share/applications/" + desktopID),
                                                std::nullopt, manager, std::move(package)};
    return app;
}

inline InstalledApplication bundleApp(RawPath path, std::optional<std::string> identifier) {
    InstalledApplication app;
    app.discoveryRoot = path.parent().value_or(RawPath("/"));
    app.path = std::move(path);
    app.bundleIdentifier = std::move(identifier);
    app.name = std::string(app.path.lastComponent());
    return app;
}

} // namespace brevanto::test
