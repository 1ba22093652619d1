/*
 * Builds the widget for an explorer mode. Five modes get a pane that sees the models only through
 * a new ExplorerPaneHost; top sizes and age map take the models directly. The returned widget
 * belongs to `parent` when there is one.
 */
#include "Visualization/VisualizationPanes.h"

#include "Visualization/AgeMapPane.h"
#include "Visualization/BubblesPane.h"
#include "Visualization/FolderCardsPane.h"
#include "Visualization/MindMapPane.h"
#include "Visualization/SunburstPane.h"
#include "Visualization/TopSizesPane.h"
#include "Visualization/TreemapPane.h"
#include "Visualization/VisualPaneHost.h"

namespace brevanto::VisualizationPanes {

namespace {

/// The pane owns its host: each pane starts with fresh state and drops it with the mode.
template <typename Pane, typename Host>
QWidget* overHost(Host* host, QWidget* parent) {
    // The pane needs the host in its constructor, so the host is made first and adopted
    // afterwards. As a child object it is deleted by the base class destructor, after the pane's
    // own members are gone.
    auto* pane = new Pane(*host, parent);
    host->setParent(pane);
    return pane;
}

} // namespace

QWidget* make(AppModel& app, ExplorerModel& explorer, ExplorerModel::Mode mode, QWidget* parent) {
    using Mode = ExplorerModel::Mode;
    switch (mode) {
    case Mode::treemap:
        return overHost<TreemapPane>(new ExplorerPaneHost(app, explorer), parent);
    case Mode::sunburst:
        return overHost<SunburstPane>(new ExplorerPaneHost(app, explorer), parent);
    case Mode::bubbles:
        return overHost<BubblesPane>(new ExplorerPaneHost(app, explorer), parent);
    case Mode::mindMap:
        return overHost<MindMapPane>(new ExplorerPaneHost(app, explorer), parent);
    case Mode::cards:
        return overHost<FolderCardsPane>(new ExplorerPaneHost(app, explorer), parent);
    case Mode::topSizes:
        return new TopSizesPane(app, explorer, parent);
    case Mode::ageMap:
        return new AgeMapPane(app, explorer, std::make_shared<QtClock>(), parent);
    // The caller has to expect a null pointer for the remaining modes.
    default:
        return nullptr;
    }
}

} // namespace brevanto::VisualizationPanes
