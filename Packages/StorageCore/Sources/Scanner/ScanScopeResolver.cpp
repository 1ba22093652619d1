/*
 * Decides whether a choice is scanned as one root or as the whole startup group. Both roots
 * overloads end in startupVolumeGroupRoots when the choice leads to the startup disk, so picking
 * "/" gives the same roots as picking the startup volume. A folder is first resolved and checked
 * through the platform object, and failures come back as error values rather than exceptions.
 */
#include "Scanner/ScanScopeResolver.h"

#include "Scanner/MountTable.h"
#include "Scanner/VolumeInventory.h"

#include <system_error>

namespace brevanto {

namespace {

std::string errorText(int32_t errorNumber) {
    return std::system_category().message(errorNumber);
}

} // namespace

std::string ScanScopeResolver::ResolutionError::description() const {
    if (const auto* missing = std::get_if<PathNotFound>(&value))
        return "Cannot access " + missing->path + ": " + errorText(missing->errorNumber);
    return std::get<NotADirectory>(value).path + " is not a folder";
}

ScanScopeResolver::ScanScopeResolver(FirmlinkMap firmlinks, std::shared_ptr<const VolumePlatform> platform)
    : firmlinks(std::move(firmlinks))
    , platform_(std::move(platform)) {}

std::vector<ScanRoot> ScanScopeResolver::startupVolumeGroupRoots() const {
    std::vector<ScanRoot> roots{ScanRoot{RawPath("/"), ScanRoot::Purpose::startupVolumeRoot, {}}};
    if (!firmlinks.links.empty())
        roots.push_back(ScanRoot{FirmlinkMap::dataVolumeMountPath(), ScanRoot::Purpose::dataVolumeRemainder,
                                 firmlinks.dataVolumeTargets()});

    // On Linux the startup disk's data can sit on file systems of its own (/home). They
    // join the group as roots of their own, and the "/" root leaves them to those roots
    // rather than skipping them as foreign mount points.
    std::vector<MountEntry> entries = platform_->mountEntries();
    // Built from the same vector that the loop walks, so index i means the same mount in the table
    // and in entries.
    MountTable table(entries, FirmlinkMap::empty());
    for (size_t i = 0; i < entries.size(); ++i) {
        const MountEntry& entry = entries[i];
        if (!table.isVisible(i) || entry.mountPath.bytes() == "/" ||
            VolumeInventory::role(entry) != VolumeRole::startupData)
            continue;
        // A path may already be a root, such as the data volume added above, or be listed twice;
        // adding it again would count its files twice.
        bool known = false;
        for (const ScanRoot& root : roots)
            known = known || root.path == entry.mountPath;
        if (known)
            continue;
        // Both steps belong together: without this one, "/" would not know that the mount has a
        // root of its own.
        roots.front().coveredElsewhere.push_back(entry.mountPath);
        roots.push_back(ScanRoot{entry.mountPath, ScanRoot::Purpose::dataVolumeRemainder, {}});
    }
    return roots;
}

std::vector<ScanRoot> ScanScopeResolver::roots(const Volume& volume) const {
    if (volume.roles.contains(VolumeRole::systemSealed) || volume.roles.contains(VolumeRole::startupData))
        return startupVolumeGroupRoots();
    return {ScanRoot{volume.mountPath, ScanRoot::Purpose::selected, {}}};
}

std::expected<std::vector<ScanRoot>, ScanScopeResolver::ResolutionError>
ScanScopeResolver::roots(const RawPath& folder) const {
    using Error = ResolutionError;
    // Links are resolved before the test for "/", so a link that points to "/" also gets the
    // startup group.
    std::expected<RawPath, int> real = platform_->realPath(folder);
    if (!real)
        return std::unexpected(Error{Error::PathNotFound{folder.displayString(), real.error()}});
    std::expected<PathStatus, int> status = platform_->status(*real);
    if (!status)
        return std::unexpected(Error{Error::PathNotFound{real->displayString(), status.error()}});
    if (!status->isDirectory())
        return std::unexpected(Error{Error::NotADirectory{real->displayString()}});
    if (real->bytes() == "/")
        return startupVolumeGroupRoots();
    return std::vector<ScanRoot>{ScanRoot{*real, ScanRoot::Purpose::selected, {}}};
}

} // namespace brevanto
