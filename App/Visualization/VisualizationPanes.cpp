#include "Visualization/VisualizationPanes.h"

#include "Visualization/AgeMapPane.h"
#include "Visualization/FolderCardsPane.h"
#include "Visualization/SunburstPane.h"
#include "Visualization/TopSizesPane.h"
#include "Visualization/TreemapPane.h"
#include "Visualization/VisualPaneHost.h"

namespace brevanto::VisualizationPanes {

QWidget* make(AppModel& app, ExplorerModel& explorer, ExplorerModel::Mode mode, QWidget* parent) {
    if (mode == ExplorerModel::Mode::topSizes)
        return new TopSizesPane(app, explorer, parent);
    if (mode == ExplorerModel::Mode::ageMap)
        return new AgeMapPane(app, explorer, std::make_shared<QtClock>(), parent);
    if (mode == ExplorerModel::Mode::cards) {
        auto* host = new ExplorerCardsHost(app, explorer);
        auto* pane = new FolderCardsPane(*host, parent);
        host->setParent(pane);
        return pane;
    }
    if (mode != ExplorerModel::Mode::treemap && mode != ExplorerModel::Mode::sunburst)
        return nullptr;
    auto* host = new ExplorerPaneHost(app, explorer);
    PaintedPane* pane = mode == ExplorerModel::Mode::treemap
                            ? static_cast<PaintedPane*>(new TreemapPane(*host, parent))
                            : new SunburstPane(*host, parent);
    // The pane owns its host: each pane starts with fresh state and drops it with the mode.
    host->setParent(pane);
    return pane;
}

ExplorerView::PaneMaker install() {
    return ExplorerView::setPaneMaker(&make);
}

} // namespace brevanto::VisualizationPanes
