// The application's views, registered with the shell. When a page, slot or sheet
// lands, its factory is added here (and its folder to the Shell library's DEPS):
//
//     views.pages[Page::space] = [](ViewContext& context) { return new SpaceView(context.model()); };
//     views.sidebar = [](ViewContext& context) { return new SidebarView(context); };

#include "Activity/ActivityView.h"
#include "Activity/TrackingModel.h"
#include "Applications/ApplicationsModel.h"
#include "Applications/ApplicationsView.h"
#include "Cleanup/CleanupHistoryView.h"
#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupSettings.h"
#include "Cleanup/CleanupSheet.h"
#include "Cleanup/DuplicatesView.h"
#include "Coverage/CoverageView.h"
#include "Coverage/InvestigationActions.h"
#include "Coverage/InvestigationSummary.h"
#include "Drives/DrivesView.h"
#include "Explorer/ExplorerPage.h"
#include "Monitor/MenuBarMonitor.h"
#include "Monitor/MonitorView.h"
#include "Overview/LiveScanView.h"
#include "Overview/OverviewView.h"
#include "Settings/OnboardingView.h"
#include "Settings/SettingsView.h"
#include "Shell/FileDialogPanel.h"
#include "Shell/ShellViews.h"
#include "Sidebar/SidebarView.h"
#include "Sidebar/WorkspaceBar.h"
#include "SmartCleanup/SmartCleanupModel.h"
#include "SmartCleanup/SmartCleanupSettings.h"
#include "SmartCleanup/SmartCleanupView.h"
#include "Space/SpaceModel.h"
#include "Space/SpaceRequests.h"
#include "Space/SpaceView.h"
#include "SystemData/SystemDataModel.h"
#include "SystemData/SystemDataView.h"
#include "Visualization/VisualizationPanes.h"

#include <QSystemTrayIcon>

namespace brevanto {

namespace {

/// The Overview's cleanup card reads the Cleanup page's model; without it no card.
CleanupSummarySource* cleanupSummary(AppModel& model) {
    // The cast gives null when the factory made some other class, as a test's may. The card does
    // not own what it gets: the pointer leads to an object the model hands out by reference.
    auto* smart = qobject_cast<SmartCleanupModel*>(&model.smartCleanup());
    return smart ? &smart->summary() : nullptr;
}

/// Its System Data card reads the System Data page's model; without it no card.
SystemDataSummarySource* systemDataSummary(AppModel& model) {
    // As above, a different model class means a null source. The caller passes it on as it is, and
    // the Overview page is still built.
    auto* systemData = qobject_cast<SystemDataModel*>(&model.systemData());
    return systemData ? &systemData->cardSource() : nullptr;
}

} // namespace

// Only fills a table of factories: no widget is made until the shell calls one of them with its
// context. Many views keep callbacks that refer to that context, so it must outlive them. A
// factory whose page needs a concrete model returns null when the application model holds another
// implementation, and callers have to allow for that.
ShellViews applicationViews(std::shared_ptr<DesktopServices> desktop) {
    ShellViews views;
    views.pages[Page::overview] = [](ViewContext& context) {
        AppModel& model = context.model();
        // These two are factories as well, so the summary and the actions are built when the view
        // calls them, a new widget each time. They refer to the application model, which must
        // outlive the view.
        InvestigationViews investigation{
            .summary =
                [&model](const OverviewUsage& usage) { return new InvestigationSummary(model, usage); },
            .actions = [&model] { return new InvestigationActions(model); },
        };
        // Coverage is passed as a getter and a setter over the context, not as a value. The view
        // thus reads the present flag at each call, and a change it makes lands in the context
        // shared with the explorer.
        auto* view = new OverviewView(model,
                                      CoverageFlag{[&context] { return context.showCoverage(); },
                                                   [&context](bool show) { context.setShowCoverage(show); }},
                                      OverviewCardSources{.cleanup = cleanupSummary(model),
                                                          .systemData = systemDataSummary(model),
                                                          .investigation = investigation});
        // The view has to exist before it can place its own items in the toolbar the context
        // offers for this page.
        view->addToolbarItems(context.pageToolbar());
        return view;
    };
    views.pages[Page::explorer] = [](ViewContext& context) {
        AppModel& model = context.model();
        // The page shares the coverage flag with the Overview through the same context. The live
        // view is made on demand under the parent the page passes in, and the pane factory is a
        // plain function pointer, so it captures nothing.
        auto* page = new ExplorerPage(
            model, {.showCoverage = {[&context] { return context.showCoverage(); },
                                     [&context](bool show) { context.setShowCoverage(show); }},
                    .makeLiveView = [&model](QWidget* parent) { return new LiveScanView(model, parent); },
                    .previewReader = nullptr,
                    // The explorer's picture modes are drawn by the picture panes.
                    .makePane = &VisualizationPanes::make});
        page->addToolbarItems(context.pageToolbar());
        return page;
    };
    // The return type is written out because one path returns `nullptr` and another a
    // `SpaceView*`, from which a lambda cannot deduce a single type. The other factories with an
    // early null return do the same.
    views.pages[Page::space] = [](ViewContext& context) -> QWidget* {
        AppModel& model = context.model();
        // The application's page models make the real one; a test's may not.
        auto* space = dynamic_cast<SpaceModel*>(&model.space());
        // Without the real model there is no page, and the toolbar is left untouched because the
        // items are placed only after this check.
        if (!space)
            return nullptr;
        auto* view = new SpaceView(model, *space, std::make_shared<ModelSpaceRequests<AppModel>>(model));
        view->placeToolbarItems(context.pageToolbar());
        return view;
    };
    views.pages[Page::systemData] = [](ViewContext& context) -> QWidget* {
        AppModel& model = context.model();
        // The application's page models make the real one; a test's may not.
        auto* systemData = qobject_cast<SystemDataModel*>(&model.systemData());
        // This page adds nothing to the toolbar, so a single expression covers both outcomes.
        return systemData ? new SystemDataView(model, *systemData) : nullptr;
    };
    // The desktop is captured by value: each factory that needs it holds its own shared pointer,
    // so the services live at least as long as the table entry.
    views.pages[Page::applications] = [desktop](ViewContext& context) -> QWidget* {
        AppModel& model = context.model();
        // The application's page models make the real one; a test's may not.
        auto* applications = qobject_cast<ApplicationsModel*>(&model.applications());
        // Checked before the view is made, because the view takes the model by reference.
        if (!applications)
            return nullptr;
        auto* view = new ApplicationsView(model, *applications, desktop);
        view->placeToolbarItems(context.pageToolbar());
        return view;
    };
    // Needs only the application model and the desktop, so there is no cast here and no null
    // result.
    views.pages[Page::drives] = [desktop](ViewContext& context) {
        return new DrivesView(context.model(), desktop);
    };
    views.pages[Page::monitor] = [](ViewContext& context) -> QWidget* {
        AppModel& model = context.model();
        // The application's page models make the real one; a test's may not.
        auto* monitor = qobject_cast<MonitorModel*>(&model.monitor());
        return monitor ? new MonitorView(model, *monitor) : nullptr;
    };
    // `BrevantoApp::trayClicked` calls this at each click and owns the widget it gets. Null tells
    // it to show the main window instead. The callback handed to the panel reaches
    // `BrevantoApp::showMainWindow` through the context.
    views.trayPanel = [](ViewContext& context) -> QWidget* {
        auto* monitor = qobject_cast<MonitorModel*>(&context.model().monitor());
        return monitor
                   ? new MenuBarMonitor(context.model(), *monitor, [&context] { context.showMainWindow(); })
                   : nullptr;
    };
    views.pages[Page::activity] = [](ViewContext& context) -> QWidget* {
        AppModel& model = context.model();
        // The application's page models make the real tracking model; a test's may not.
        auto* tracking = qobject_cast<TrackingModel*>(&model.tracking());
        if (!tracking)
            return nullptr;
        // Opening the settings goes through the context, so the view needs no knowledge of the
        // window that holds them.
        auto* view = new ActivityView(
            model, *tracking,
            {.openSettings = [&context] { context.openSettings(); }, .now = {}, .calendar = std::nullopt});
        view->placeToolbarItems(context.pageToolbar());
        return view;
    };
    views.pages[Page::history] = [](ViewContext& context) -> QWidget* {
        AppModel& model = context.model();
        // The history view needs the concrete cleanup model, not the smart cleanup model that the
        // Cleanup page is built on.
        auto* cleanup = qobject_cast<CleanupModel*>(&model.cleanup());
        if (!cleanup)
            return nullptr;
        return new CleanupHistoryView(model, *cleanup);
    };
    views.pages[Page::duplicates] = [desktop](ViewContext& context) {
        AppModel& model = context.model();
        // The duplicates view takes the cleanup model through its interface, so any implementation
        // will do and this page is made even where the history page is not.
        return new DuplicatesView(model, model.cleanup(), desktop);
    };
    views.pages[Page::cleanup] = [desktop](ViewContext& context) -> QWidget* {
        AppModel& model = context.model();
        // The application's page models make the real one; a test's may not.
        auto* smart = qobject_cast<SmartCleanupModel*>(&model.smartCleanup());
        if (!smart)
            return nullptr;
        auto* view = new SmartCleanupView(
            model, *smart, [&context] { context.openSettings(); }, desktop);
        view->addToolbarItems(context.pageToolbar());
        return view;
    };
    views.coverage = [](ViewContext& context) { return new CoverageView(context.model()); };
    views.onboarding = [](ViewContext& context) { return new OnboardingView(context.model()); };
    views.settings = [](ViewContext& context) {
        AppModel& model = context.model();
        // The tray check is passed as a function, not as its result, so the settings can ask when
        // they need the answer. The cleanup pane is likewise built only when its factory is
        // called.
        return new SettingsView(model, {.panels = std::make_shared<FileDialogPanel>(),
                                        .trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable,
                                        .cleanupSettings = [&model]() -> QWidget* {
                                            // The application's page models make the real ones; a test's may
                                            // not.
                                            auto* cleanup = qobject_cast<CleanupModel*>(&model.cleanup());
                                            if (!cleanup)
                                                return nullptr;
                                            // The pane comes first because the automatic-cleanup
                                            // sections are built onto it. If only the smart
                                            // cleanup model is of another class, the pane is still
                                            // returned without them.
                                            auto* pane = new CleanupSettings(*cleanup);
                                            // The automatic-cleanup sections follow the tab's own.
                                            if (auto* smart =
                                                    qobject_cast<SmartCleanupModel*>(&model.smartCleanup()))
                                                new SmartCleanupSettings(*smart, *pane);
                                            return pane;
                                        }});
    };
    // Both callbacks go through the context. Quitting from the sheet therefore ends in
    // `BrevantoApp::quit`, with the same stopping of scans as any other Quit.
    views.cleanupSheet = [](ViewContext& context) -> QWidget* {
        AppModel& model = context.model();
        auto* cleanup = qobject_cast<CleanupModel*>(&model.cleanup());
        if (!cleanup)
            return nullptr;
        return new CleanupSheet(
            model, *cleanup, [&context] { context.openSettings(); }, [&context] { context.quit(); });
    };
    views.sidebar = [](ViewContext& context) { return new SidebarView(context.model(), true); };
    // The bar gets the same route to the settings as the pages, so each of them opens or raises
    // the one settings window.
    views.workspaceBar = [](ViewContext& context) {
        return new WorkspaceBar(context.model(), [&context] { context.openSettings(); });
    };
    return views;
}

} // namespace brevanto
