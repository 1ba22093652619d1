#pragma once
// Places the painted panes in the explorer view's Treemap and Sunburst modes.

#include "Explorer/ExplorerView.h"

namespace brevanto::VisualizationPanes {

/// The pane of `mode` over the explorer, or nothing for a mode these panes do not draw.
QWidget* make(AppModel& app, ExplorerModel& explorer, ExplorerModel::Mode mode, QWidget* parent);
/// Installs `make` as the explorer view's pane maker; returns the one it replaces.
ExplorerView::PaneMaker install();

} // namespace brevanto::VisualizationPanes
