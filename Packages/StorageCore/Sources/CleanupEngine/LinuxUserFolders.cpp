// The user's own folders on a Linux desktop, read when the policy for a user is made:
// the standard folders `user-dirs.dirs` names (localised, such as "Bilder", or moved),
// the XDG base folders that hold the Trash, the key stores and Brevanto's records, and
// where the links on the way take each of them and the table's own places.

#include "CleanupEngine/ProtectedPathPolicy.h"
#include "CleanupEngine/UserDataFolder.h"
#include "StorageIndex/XdgFolders.h"

#include <algorithm>
#include <cctype>
#include <iterator>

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

/// Where `names` below `home` lead through the links on their way, when that is
/// somewhere else below the home; nothing for a row with "*" in it, which names no one
/// place.
std::vector<RawPath> linkedBelowHome(const RawPath& home, const NamePath& names) {
    RawPath spelled = home;
    for (const std::string& name : names) {
        if (name == anyName)
            return {};
        spelled = spelled.appending(name);
    }
    std::vector<RawPath> linked = asBelowHome(home, spelled);
    std::erase(linked, spelled);
    return linked;
}

void add(std::vector<RawPath>& to, std::vector<RawPath> paths) {
    to.insert(to.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
}

} // namespace

ProtectedPathPolicy ProtectedPathPolicy::forUser(const RawPath& home, std::vector<RawPath> ownData) {
    return forUser(home, std::move(ownData), XdgFolders::processEnvironment());
}

ProtectedPathPolicy ProtectedPathPolicy::forUser(const RawPath& home, std::vector<RawPath> ownData,
                                                 const XdgFolders::Environment& environment) {
    const PolicyTable& table = PolicyTable::running();
    std::vector<RawPath> standard;
    for (const auto& [name, path] : XdgFolders::userDirs(home, environment))
        add(standard, asBelowHome(home, path));
    // The table's own names, as the desktop spells them ("Videos"), where a link takes them.
    for (const std::string& name : table.standardFolders) {
        std::string spelled = name;
        spelled[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(spelled[0])));
        add(standard, linkedBelowHome(home, {spelled}));
    }
    // Credentials where a link takes them, and the folders that hold them there: the
    // home holds them where they are spelled, but any other folder would carry them off.
    std::vector<RawPath> linked;
    for (const std::string& name : table.credentialFolders)
        add(linked, linkedBelowHome(home, {name}));
    for (const std::string& tool : table.configCredentialTools)
        add(linked, linkedBelowHome(home, {".config", tool}));
    for (const NamePath& row : table.credentialPaths)
        add(linked, linkedBelowHome(home, row));
    for (const NamePath& row : table.credentialFiles)
        add(linked, linkedBelowHome(home, row));
    const XdgFolders base = XdgFolders::forHome(home, environment, std::nullopt);
    return ProtectedPathPolicy(std::move(ownData))
        .withStandardFolders(home, standard)
        .withCredentialPlaces(home, linked)
        .withUserHome(home, asBelowHome(home, base.dataHome), asBelowHome(home, base.configHome));
}

} // namespace brevanto
