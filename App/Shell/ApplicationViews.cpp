// The application's views, registered with the shell. When a page, slot or sheet
// lands, its factory is added here (and its folder to the Shell library's DEPS):
//
//     views.pages[Page::drives] = [](ViewContext& context) { return new DrivesView(context.model()); };
//     views.sidebar = [](ViewContext& context) { return new SidebarView(context); };

#include "Settings/OnboardingView.h"
#include "Settings/SettingsView.h"
#include "Shell/FileDialogPanel.h"
#include "Shell/ShellViews.h"

#include <QSystemTrayIcon>

namespace brevanto {

ShellViews applicationViews() {
    ShellViews views;
    views.onboarding = [](ViewContext& context) { return new OnboardingView(context.model()); };
    views.settings = [](ViewContext& context) {
        return new SettingsView(context.model(), {.panels = std::make_shared<FileDialogPanel>(),
                                                  .trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable,
                                                  .cleanupSettings = {}});
    };
    return views;
}

} // namespace brevanto
