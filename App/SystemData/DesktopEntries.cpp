/*
 * Searches the given folders in two passes and accepts a file in either pass only if it parses as
 * a visible application entry. The identifier pass goes through every folder before the display
 * name pass starts, so a file name match in the last folder beats a Name= match in the first.
 */
#include "SystemData/DesktopEntries.h"

#include "AppInventory/DesktopEntry.h"
#include "AppInventory/FileProbe.h"

#include <algorithm>
#include <string_view>

namespace brevanto::DesktopEntries {

namespace {

constexpr std::string_view suffix = ".desktop";
/// Entries looked through per folder for a name.
constexpr std::int64_t folderLimit = 5000;

/// A name that stays one component of the folder it is put in.
bool isPlainFileName(const std::string& name) {
    // The slash test rejects text such as "x/../../y", which would otherwise lead out of the
    // folder.
    return !name.empty() && name != "." && name != ".." && name.front() != '.' &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

/// The entry at `path` when it is one that starts an application.
std::optional<DesktopEntry> launchable(const RawPath& path) {
    auto entry = DesktopEntry::read(path);
    if (!entry || !entry->hasGroup(DesktopEntry::mainGroup))
        return std::nullopt;
    // Comparing with a filled optional also turns away an entry that has no Type at all.
    if (entry->string("Type") != std::optional<std::string>("Application"))
        return std::nullopt;
    if (entry->boolean("Hidden").value_or(false))
        return std::nullopt;
    return std::move(*entry);
}

} // namespace

std::optional<RawPath> owner(const std::vector<RawPath>& folders,
                             const std::optional<std::string>& identifier,
                             const std::optional<std::string>& displayName) {
    if (identifier && isPlainFileName(*identifier))
        for (const RawPath& folder : folders) {
            RawPath path = folder.appending(*identifier + std::string(suffix));
            if (launchable(path))
                return path;
        }
    // Without this return, an absent display name would equal the absent Name of an entry that
    // lacks one.
    if (!displayName || displayName->empty())
        return std::nullopt;
    for (const RawPath& folder : folders) {
        auto names = FileProbe::names(folder, folderLimit);
        if (!names)
            continue;
        // Sorting makes the result independent of listing order: if a.desktop and b.desktop carry
        // the same Name, a.desktop is returned.
        std::vector<std::string> sorted(names->begin(), names->end());
        std::sort(sorted.begin(), sorted.end());
        for (const std::string& name : sorted) {
            if (!name.ends_with(suffix))
                continue;
            RawPath path = folder.appending(name);
            auto entry = launchable(path);
            if (entry && entry->string("Name") == displayName)
                return path;
        }
    }
    return std::nullopt;
}

} // namespace brevanto::DesktopEntries
