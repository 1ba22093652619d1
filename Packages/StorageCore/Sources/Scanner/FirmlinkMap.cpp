/*
 * Turns a text list of path pairs into links and translates paths from the data side back to the
 * system side. The parsing constructor cuts the text into lines and each line at its tabs, and
 * only pairs that pass its checks enter the links vector. aliases and dataVolumeTargets read that
 * vector without changing it. startupDisk returns a copy of the shared empty map, for which both
 * give empty results.
 */
#include "Scanner/FirmlinkMap.h"

#include "StorageDomain/ValueHash.h"

namespace brevanto {

namespace {

// Drops empty pieces, so a run of separators acts as one and blank lines vanish. The pieces are
// views into text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace

FirmlinkMap::FirmlinkMap(std::string_view contents, const RawPath& dataVolumeMount) {
    for (std::string_view line : split(contents, '\n')) {
        std::vector<std::string_view> pieces = split(line, '\t');
        if (pieces.size() != 2)
            continue;
        std::string_view systemSide = pieces[0];
        std::string_view dataSide = pieces[1];
        // split returns no empty pieces, so front() has a character to read on both sides.
        if (systemSide.front() != '/')
            continue;
        if (dataSide.front() == '/' || dataSide.find('\0') != std::string_view::npos)
            continue;
        std::vector<std::string_view> components = split(dataSide, '/');
        bool refused = false;
        // A ".." could lead out of the data volume, so one such component discards the whole line.
        for (std::string_view c : components)
            refused = refused || c == "." || c == "..";
        if (refused)
            continue;
        RawPath dataPath = dataVolumeMount;
        // With the mount /System/Volumes/Data, "Users" becomes /System/Volumes/Data/Users.
        for (std::string_view c : components)
            dataPath = dataPath.appending(c);
        links.push_back(Link{RawPath(systemSide), std::move(dataPath)});
    }
}

const RawPath& FirmlinkMap::dataVolumeMountPath() {
    static const RawPath path("/System/Volumes/Data");
    return path;
}

const FirmlinkMap& FirmlinkMap::empty() {
    static const FirmlinkMap map;
    return map;
}

FirmlinkMap FirmlinkMap::startupDisk(std::string_view) {
    // Linux file systems have no firmlinks; a stray file at the list's path must not
    // invent aliases for real mount points.
    return empty();
}

std::vector<RawPath> FirmlinkMap::aliases(const RawPath& path) const {
    std::vector<RawPath> result;
    for (const Link& link : links) {
        // No value means that the path does not lie under this link's data folder. Otherwise the
        // components below it are put after the system path: with /Users linked to
        // /System/Volumes/Data/Users, the path /System/Volumes/Data/Users/a gives /Users/a.
        std::optional<std::vector<std::string_view>> below = link.dataPath.relativeComponents(path);
        if (!below)
            continue;
        RawPath alias = link.systemPath;
        for (std::string_view c : *below)
            alias = alias.appending(c);
        result.push_back(std::move(alias));
    }
    return result;
}

std::vector<RawPath> FirmlinkMap::dataVolumeTargets() const {
    std::vector<RawPath> result;
    result.reserve(links.size());
    for (const Link& link : links)
        result.push_back(link.dataPath);
    return result;
}

} // namespace brevanto

size_t
std::hash<brevanto::FirmlinkMap::Link>::operator()(const brevanto::FirmlinkMap::Link& link) const noexcept {
    return brevanto::hashValues(link.systemPath, link.dataPath);
}

size_t std::hash<brevanto::FirmlinkMap>::operator()(const brevanto::FirmlinkMap& map) const noexcept {
    return brevanto::hashValues(map.links);
}
