// The application's views, registered with the shell. When a page, slot or sheet
// lands, its factory is added here (and its folder to the Shell library's DEPS):
//
//     views.pages[Page::drives] = [](ViewContext& context) { return new DrivesView(context.model()); };
//     views.sidebar = [](ViewContext& context) { return new SidebarView(context); };

#include "Shell/ShellViews.h"

namespace brevanto {

ShellViews applicationViews() {
    ShellViews views;
    return views;
}

} // namespace brevanto
