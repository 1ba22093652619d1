/*
 * Picks a volume's symbol and its kind by testing its properties from the most telling to the
 * least; the first match wins, so a network volume is never described by its roles or flags.
 */
#include "Design/VolumeLabels.h"

#include "StorageAccounting/PlatformText.h"

namespace brevanto::VolumeLabels {

namespace {
// An image the system mounts for itself is a snap, a container layer or the like here.
constexpr PlatformText systemImage{"macOS image", "System image"};
} // namespace

std::string_view symbolName(const Volume& volume) {
    if (!volume.isLocal)
        return "server.rack";
    if (volume.roles.contains(VolumeRole::osManagedImage))
        return "opticaldiscdrive";
    // An unknown flag is not equal to false, so such a volume goes on to the removable test, and
    // gets the internal symbol unless it is known to be removable.
    if (volume.isInternal == false)
        return "externaldrive";
    return volume.isRemovable == true ? "externaldrive" : "internaldrive";
}

QString kindDescription(const Volume& volume) {
    if (!volume.isLocal)
        return QStringLiteral("Network");
    if (volume.roles.contains(VolumeRole::osManagedImage)) {
        std::string_view text = systemImage.shown();
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (volume.roles.contains(VolumeRole::systemSealed) || volume.roles.contains(VolumeRole::startupData) ||
        volume.roles.contains(VolumeRole::systemSupport))
        return QStringLiteral("Startup disk");
    // Tests whether the flag is known, not its value; the dereference below depends on this
    // return.
    if (!volume.isInternal)
        return QStringLiteral("Unknown");
    if (*volume.isInternal)
        return QStringLiteral("Internal");
    return volume.isRemovable == true ? QStringLiteral("Removable") : QStringLiteral("External");
}

} // namespace brevanto::VolumeLabels
