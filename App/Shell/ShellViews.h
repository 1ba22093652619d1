#pragma once
// The views the shell places, each made by a factory that the view's own folder
// provides: one per page, and one for each slot and sheet of the main window, the
// settings window's content and the tray's panel. The shell builds a view when it is
// shown and deletes it when it goes; a page without a factory shows a placeholder that
// names it, an empty slot stays empty, and a sheet without content is not presented.
// `applicationViews()` is the application's registry: a page developer adds a line
// there when a view lands.

#include "Model/Page.h"
#include "Shell/ViewContext.h"

#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace brevanto {

class DesktopServices;

/// Makes a view; the shell gives it its parent and deletes it.
using ViewFactory = std::function<QWidget*(ViewContext&)>;

struct ShellViews {
    /// The page views, by page.
    std::map<Page, ViewFactory> pages;
    /// The sidebar column's content.
    ViewFactory sidebar;
    /// The bar across the top of the page area.
    ViewFactory workspaceBar;
    /// The inspector column, open while the window's coverage flag is set.
    ViewFactory coverage;
    /// The cleanup review sheet, presented while the cleanup model has a session.
    ViewFactory cleanupSheet;
    /// The first-run sheet, presented while the model asks for onboarding.
    ViewFactory onboarding;
    /// The settings window's content.
    ViewFactory settings;
    /// The panel a click on the tray icon opens; without one the click opens the window.
    ViewFactory trayPanel;
};

/// Every view of the application that exists; they reach the desktop session through
/// `desktop`.
ShellViews applicationViews(std::shared_ptr<DesktopServices> desktop);

} // namespace brevanto
