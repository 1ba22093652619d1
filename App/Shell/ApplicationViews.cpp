// The application's views, registered with the shell. When a page, slot or sheet
// lands, its factory is added here (and its folder to the Shell library's DEPS):
//
//     views.pages[Page::space] = [](ViewContext& context) { return new SpaceView(context.model()); };
//     views.sidebar = [](ViewContext& context) { return new SidebarView(context); };

#include "Drives/DrivesView.h"
#include "Shell/ExplorerStandIn.h"
#include "Shell/ShellViews.h"
#include "Sidebar/SidebarView.h"
#include "Sidebar/WorkspaceBar.h"

namespace brevanto {

ShellViews applicationViews(std::shared_ptr<DesktopServices> desktop) {
    ShellViews views;
    views.pages[Page::explorer] = [](ViewContext& context) {
        return new ExplorerStandIn(context.model(), context.pageToolbar());
    };
    views.pages[Page::drives] = [desktop](ViewContext& context) {
        return new DrivesView(context.model(), desktop);
    };
    views.sidebar = [](ViewContext& context) { return new SidebarView(context.model(), true); };
    views.workspaceBar = [](ViewContext& context) {
        return new WorkspaceBar(context.model(), [&context] { context.openSettings(); });
    };
    return views;
}

} // namespace brevanto
