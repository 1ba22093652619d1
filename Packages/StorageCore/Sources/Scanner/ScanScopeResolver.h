#pragma once
// Turns a volume or a folder the user picked into the roots a scan walks. A scan of the
// startup volume walks "/" and, beside it, each file system the startup disk keeps apart
// (a separately mounted /home), so that the user's files are measured exactly once.

#include "Scanner/FirmlinkMap.h"
#include "Scanner/VolumePlatform.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/Volume.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace brevanto {

class ScanScopeResolver {
public:
    /// Why a folder cannot be scanned; `description()` is the text the user sees.
    struct ResolutionError {
        struct PathNotFound {
            std::string path; // display text
            int32_t errorNumber = 0;
            bool operator==(const PathNotFound&) const = default;
        };
        struct NotADirectory {
            std::string path; // display text
            bool operator==(const NotADirectory&) const = default;
        };

        std::variant<PathNotFound, NotADirectory> value;

        std::string description() const;
        bool operator==(const ResolutionError&) const = default;
    };

    explicit ScanScopeResolver(FirmlinkMap firmlinks = FirmlinkMap::empty(),
                               std::shared_ptr<const VolumePlatform> platform = VolumePlatform::system());

    FirmlinkMap firmlinks;

    /// "/" first; then the data volume with what the firmlinks already reach, when there
    /// are firmlinks; then every other visible mount that holds the startup disk's data.
    /// The "/" root leaves those other mounts to their own roots.
    std::vector<ScanRoot> startupVolumeGroupRoots() const;
    std::vector<ScanRoot> roots(const Volume& volume) const;
    /// The folder's real path (links followed) as one root, or the startup roots when it
    /// is "/".
    std::expected<std::vector<ScanRoot>, ResolutionError> roots(const RawPath& folder) const;

private:
    std::shared_ptr<const VolumePlatform> platform_;
};

} // namespace brevanto
