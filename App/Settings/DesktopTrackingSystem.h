#pragma once
// The change-tracking model's desktop of a running application: the XDG autostart
// entry of this program and the session bus's notification service.

#include "Model/TrackingSystem.h"

namespace brevanto {

TrackingSystem desktopTrackingSystem();

} // namespace brevanto
