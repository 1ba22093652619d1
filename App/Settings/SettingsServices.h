#pragma once
// What the settings window and the onboarding take besides the application model: the
// folder chooser of "Add Folder…", whether the desktop has a system tray, and the
// Cleanup tab's content, which the cleanup pages provide.

#include "Model/OpenPanel.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace brevanto {

struct SettingsServices {
    /// Absent: every choice is cancelled.
    std::shared_ptr<OpenPanel> panels;
    /// Asked each time the Activity tab is shown; absent: there is no tray.
    std::function<bool()> trayAvailable;
    /// The Cleanup tab's content; absent: a placeholder.
    std::function<QWidget*()> cleanupSettings;
};

} // namespace brevanto
