#pragma once
// Where the quick wins and the scan recommendations look in a scan: the well-known
// folders of the user and of the developer tools. Each table comes as macOS lays these
// folders out and as its Linux twin with the same meanings; the running platform picks
// its own. A place whose folders cannot exist on a platform has no locations there and
// is simply never found.

#include "StorageDomain/RawPath.h"
#include "StorageIndex/OverviewRecords.h"
#include "StorageIndex/XdgFolders.h"

#include <optional>
#include <string>
#include <vector>

namespace brevanto {

struct QuickWinLocations {
    struct Place {
        QuickWin::Kind kind = QuickWin::Kind::downloads;
        /// Looked at in this order; the first one found gives the win its node.
        std::vector<RawPath> locations;

        bool operator==(const Place&) const = default;
    };

    /// One entry per place, in the order of `QuickWin::Kind` (large files excluded).
    std::vector<Place> places;

    /// Downloads, the Trash, Library caches and logs, the simulators and Xcode's derived
    /// data below `home`.
    static QuickWinLocations darwinTable(const RawPath& home);
    /// The XDG download folder, the home Trash's files, the XDG cache folder; nothing
    /// for the simulators and derived data, which have no Linux home.
    static QuickWinLocations linuxTable(const RawPath& home, const XdgFolders& folders);
    static QuickWinLocations forRunningPlatform(const RawPath& home);

    bool operator==(const QuickWinLocations&) const = default;
};

struct RecommendationLocations {
    /// The code editor's own data folder (caches, logs, cached installers).
    RawPath editorData;
    /// The folder of the editor's installed extensions.
    RawPath editorExtensions;
    /// The folder of the system's downloaded assets; absent where it cannot exist.
    std::optional<RawPath> systemAssets;
    /// A whole extension folder name: identifier, version, optional platform suffix.
    std::string extensionFolderPattern;

    static constexpr std::string_view darwinSystemAssets = "/System/Library/AssetsV2";

    /// The editor under Library/Application Support, the given assets folder, and the
    /// extension names of that platform's builds.
    static RecommendationLocations darwinTable(const RawPath& home,
                                               const RawPath& systemAssets = RawPath(darwinSystemAssets));
    /// The editor under the XDG configuration folder, no system assets, and extension
    /// names with the Linux platform suffixes.
    static RecommendationLocations linuxTable(const RawPath& home, const XdgFolders& folders);
    static RecommendationLocations forRunningPlatform(const RawPath& home);

    bool operator==(const RecommendationLocations&) const = default;
};

} // namespace brevanto
