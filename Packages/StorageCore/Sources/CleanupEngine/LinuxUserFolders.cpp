// The user's standard folders on a Linux desktop: the folders `user-dirs.dirs` names
// (localised, such as "Bilder", or moved), read when the policy for a user is made.

#include "CleanupEngine/ProtectedPathPolicy.h"
#include "StorageIndex/XdgFolders.h"

namespace brevanto {

ProtectedPathPolicy ProtectedPathPolicy::forUser(const RawPath& home, std::vector<RawPath> ownData) {
    std::vector<RawPath> folders;
    for (const auto& [name, path] : XdgFolders::userDirs(home))
        folders.push_back(path);
    return ProtectedPathPolicy(std::move(ownData)).withStandardFolders(home, folders);
}

} // namespace brevanto
