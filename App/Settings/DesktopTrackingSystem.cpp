/*
 * Pairs this program's autostart entry with a newly created notification service for the tracking
 * model.
 */
#include "Settings/DesktopTrackingSystem.h"

#include "Settings/SessionBusNotifications.h"
#include "Settings/XdgAutostart.h"

namespace brevanto {

TrackingSystem desktopTrackingSystem() {
    return {XdgAutostart::forThisProgram(), std::make_shared<SessionBusNotifications>()};
}

} // namespace brevanto
