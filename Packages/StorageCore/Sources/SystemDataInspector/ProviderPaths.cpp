/*
 * Turns the providers' folder tables into full paths and gathers them into one list per platform,
 * chosen at compile time. The folders come from the providers' own static tables, so a folder
 * added to a table used here joins the list without a change in this code. Nothing is tested for
 * existence or filtered for duplicates at this stage.
 */
#include "SystemDataInspector/ProviderPaths.h"

#include "SystemDataInspector/CreativeStorageProvider.h"
#include "SystemDataInspector/DockerStorageProvider.h"
#include "SystemDataInspector/LocalModelStorageProvider.h"
#include "SystemDataInspector/PackageManagerStorageProvider.h"
#include "SystemDataInspector/XcodeStorageProvider.h"

namespace brevanto::ProviderPaths {

RawPath resolved(const RawPath& home, std::string_view folder) {
    // An absolute folder must leave here, or its components would be appended below `home`.
    if (folder.starts_with('/'))
        return RawPath(folder);
    RawPath path = home;
    const RawPath relative(folder); // the components are views into it
    for (std::string_view component : relative.components())
        path = path.appending(component);
    return path;
}

std::vector<RawPath> candidatePaths(const RawPath& home) {
#ifdef __linux__
    return linuxCandidatePaths(home);
#else
    return darwinCandidatePaths(home);
#endif
}

std::vector<RawPath> darwinCandidatePaths(const RawPath& home) {
    std::vector<RawPath> paths;
    for (const XcodeStorageProvider::Folder& folder : XcodeStorageProvider::folders(home))
        paths.push_back(folder.path);
    // The loop keeps the returned vector alive until it ends and nothing reads it afterwards, so
    // its elements can be moved out.
    for (RawPath& root :
         LocalModelStorageProvider::modelRoots(home, LocalModelStorageProvider::darwinRootFolders()))
        paths.push_back(std::move(root));
    for (RawPath& place : DockerStorageProvider::darwinStoragePlaces(home))
        paths.push_back(std::move(place));
    return paths;
}

// Xcode is never installed here, so its folders are never asked about; the developer
// tools' and creative applications' folders are, and are sized before the pass too.
std::vector<RawPath> linuxCandidatePaths(const RawPath& home) {
    std::vector<RawPath> paths =
        LocalModelStorageProvider::modelRoots(home, LocalModelStorageProvider::linuxRootFolders());
    for (RawPath& place : DockerStorageProvider::linuxStoragePlaces(home))
        paths.push_back(std::move(place));
    // `paths()` leaves out an unset second folder, so a tool with one folder adds one path and no
    // empty entry is resolved against `home`.
    for (const PackageManagerStorageProvider::Tool& tool : PackageManagerStorageProvider::linuxTools())
        for (std::string_view folder : tool.paths())
            paths.push_back(resolved(home, folder));
    for (const CreativeStorageProvider::Item& item : CreativeStorageProvider::linuxItems())
        paths.push_back(resolved(home, item.relativePath));
    return paths;
}

} // namespace brevanto::ProviderPaths
