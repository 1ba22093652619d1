#pragma once
// Makes the explorer view's panes for its picture and list modes: treemap, sunburst,
// bubbles, mind map, cards, top sizes and age map. The application hands `make` to the
// explorer page, which builds on nothing of this library.

#include "Explorer/ExplorerView.h"

namespace brevanto::VisualizationPanes {

/// The pane of `mode` over the explorer, or nothing for a mode these panes do not draw.
QWidget* make(AppModel& app, ExplorerModel& explorer, ExplorerModel::Mode mode, QWidget* parent);

} // namespace brevanto::VisualizationPanes
