// The user's own folders on a Linux desktop, read when the policy for a user is made:
// the standard folders `user-dirs.dirs` names (localised, such as "Bilder", or moved),
// and the XDG base folders that hold the Trash, the key stores and Brevanto's records.

#include "CleanupEngine/ProtectedPathPolicy.h"
#include "CleanupEngine/UserDataFolder.h"
#include "StorageIndex/XdgFolders.h"

#include <algorithm>

namespace brevanto {

namespace {

/// `folder` as paths below `home`: as it stands, and with the links on its way resolved
/// (the engine keeps its Trash and journal in the resolved folder), each related to the
/// home as given and to the home resolved. Cleanup judges paths below the home as given.
std::vector<RawPath> asBelowHome(const RawPath& home, const RawPath& folder) {
    const RawPath homes[] = {home, canonicalPath(home)};
    const RawPath forms[] = {folder, canonicalPath(folder)};
    std::vector<RawPath> paths;
    for (const RawPath& from : homes)
        for (const RawPath& form : forms) {
            auto below = from.relativeComponents(form);
            if (!below)
                continue;
            RawPath path = home;
            for (std::string_view name : *below)
                path = path.appending(name);
            if (std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(std::move(path));
        }
    return paths;
}

} // namespace

ProtectedPathPolicy ProtectedPathPolicy::forUser(const RawPath& home, std::vector<RawPath> ownData) {
    return forUser(home, std::move(ownData), XdgFolders::processEnvironment());
}

ProtectedPathPolicy ProtectedPathPolicy::forUser(const RawPath& home, std::vector<RawPath> ownData,
                                                 const XdgFolders::Environment& environment) {
    std::vector<RawPath> folders;
    for (const auto& [name, path] : XdgFolders::userDirs(home, environment))
        folders.push_back(path);
    const XdgFolders base = XdgFolders::forHome(home, environment, std::nullopt);
    return ProtectedPathPolicy(std::move(ownData))
        .withStandardFolders(home, folders)
        .withUserHome(home, asBelowHome(home, base.dataHome), asBelowHome(home, base.configHome));
}

} // namespace brevanto
