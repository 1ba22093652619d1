#include "Visualization/VisualizationPanes.h"

#include "Visualization/BubblesPane.h"
#include "Visualization/MindMapPane.h"
#include "Visualization/SunburstPane.h"
#include "Visualization/TreemapPane.h"
#include "Visualization/VisualPaneHost.h"

namespace brevanto::VisualizationPanes {

QWidget* make(AppModel& app, ExplorerModel& explorer, ExplorerModel::Mode mode, QWidget* parent) {
    if (mode == ExplorerModel::Mode::bubbles || mode == ExplorerModel::Mode::mindMap) {
        auto* host = new ExplorerPaneHost(app, explorer);
        QWidget* pane = mode == ExplorerModel::Mode::bubbles
                            ? static_cast<QWidget*>(new BubblesPane(*host, parent))
                            : new MindMapPane(*host, parent);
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
