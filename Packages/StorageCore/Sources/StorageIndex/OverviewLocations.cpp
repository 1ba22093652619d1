/*
 * Builds the tables of folders that OverviewQueries looks up in a scan, one pair for macOS and one
 * for Linux. The functions only join paths and never touch the disk, so a listed folder need not
 * exist. Both platforms' tables are compiled everywhere; only the forRunningPlatform functions
 * depend on the build.
 */
#include "StorageIndex/OverviewLocations.h"

namespace brevanto {

namespace {

// Anchored at both ends, so the whole folder name must match. "pub.my-tool-1.2.3-darwin-x64"
// captures "pub.my-tool" and "1.2.3"; the suffix is matched but not captured.
constexpr std::string_view darwinExtensionPattern =
    "^([A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+)-([0-9]+\\.[0-9]+\\.[0-9]+)(?:-darwin-arm64|-darwin-x64|-universal)?$";

// The editor's platform-specific extension builds for Linux, glibc and musl.
constexpr std::string_view linuxExtensionPattern =
    "^([A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+)-([0-9]+\\.[0-9]+\\.[0-9]+)"
    "(?:-linux-x64|-linux-arm64|-linux-armhf|-alpine-x64|-alpine-arm64|-universal)?$";

} // namespace

QuickWinLocations QuickWinLocations::darwinTable(const RawPath& home) {
    RawPath library = home.appending("Library");
    // Order counts inside a place too: with both Caches and Logs in the scan, the win takes its
    // node from Caches.
    return {{
        {QuickWin::Kind::downloads, {home.appending("Downloads")}},
        {QuickWin::Kind::trash, {home.appending(".Trash")}},
        {QuickWin::Kind::cachesAndLogs, {library.appending("Caches"), library.appending("Logs")}},
        {QuickWin::Kind::simulators, {library.appending("Developer/CoreSimulator")}},
        {QuickWin::Kind::derivedData, {library.appending("Developer/Xcode/DerivedData")}},
    }};
}

// The home path is not read, since the XDG folders already hold full paths.
QuickWinLocations QuickWinLocations::linuxTable(const RawPath&, const XdgFolders& folders) {
    std::vector<RawPath> downloads;
    // Without a download folder the place keeps its row with an empty list, so both tables have
    // the same kinds in the same order.
    if (folders.downloadFolder)
        downloads.push_back(*folders.downloadFolder);
    return {{
        {QuickWin::Kind::downloads, std::move(downloads)},
        // Only the trashed items themselves: "info" holds the small records of where
        // they came from, which go with them.
        {QuickWin::Kind::trash, {folders.dataHome.appending("Trash").appending("files")}},
        // Programs keep both caches and their logs in the cache folder here.
        {QuickWin::Kind::cachesAndLogs, {folders.cacheHome}},
        {QuickWin::Kind::simulators, {}},
        {QuickWin::Kind::derivedData, {}},
    }};
}

QuickWinLocations QuickWinLocations::forRunningPlatform(const RawPath& home) {
#if defined(__APPLE__)
    return darwinTable(home);
#else
    return linuxTable(home, XdgFolders::forHome(home));
#endif
}

RecommendationLocations RecommendationLocations::darwinTable(const RawPath& home,
                                                             const RawPath& systemAssets) {
    // Filled by position. The first two members have the same type, so swapping them would still
    // compile.
    return {
        home.appending("Library").appending("Application Support").appending("Code"),
        home.appending(".vscode").appending("extensions"),
        systemAssets,
        std::string(darwinExtensionPattern),
    };
}

RecommendationLocations RecommendationLocations::linuxTable(const RawPath& home, const XdgFolders& folders) {
    // The extensions folder hangs off the home itself and does not move with the XDG configuration
    // folder.
    return {
        folders.configHome.appending("Code"),
        home.appending(".vscode").appending("extensions"),
        std::nullopt,
        std::string(linuxExtensionPattern),
    };
}

RecommendationLocations RecommendationLocations::forRunningPlatform(const RawPath& home) {
#if defined(__APPLE__)
    return darwinTable(home);
#else
    return linuxTable(home, XdgFolders::forHome(home));
#endif
}

} // namespace brevanto
