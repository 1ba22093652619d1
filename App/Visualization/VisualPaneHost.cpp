/*
 * Passes the panes' questions and requests on to the explorer model and the application model, and
 * turns those models' signals into the few a pane listens to. It keeps no copy of any state: a
 * getter asks its model at the time of the call, so a pane reads again after a signal. Both models
 * are held by reference and must outlive the host.
 */
#include "Visualization/VisualPaneHost.h"

#include "Explorer/ExplorerFormatting.h"
#include "Explorer/ExplorerModel.h"
#include "Explorer/NodeContextMenu.h"
#include "Model/AppModel.h"

namespace brevanto {

ExplorerPaneHost::ExplorerPaneHost(AppModel& app, ExplorerModel& explorer, QObject* parent)
    : VisualPaneHost(parent)
    , app_(app)
    , explorer_(explorer) {
    // One model signal can feed two of the host's: a selection change emits `changed` and
    // `selectionChanged`, a unit style change `changed` and `figuresChanged`. A metric change by
    // itself reaches only `figuresChanged`.
    connect(&explorer_, &ExplorerModel::visualChanged, this, &VisualPaneHost::changed);
    connect(&explorer_, &ExplorerModel::selectionChanged, this, &VisualPaneHost::changed);
    connect(&app_, &AppModel::unitStyleChanged, this, &VisualPaneHost::changed);
    connect(&explorer_, &ExplorerModel::rowsChanged, this, &VisualPaneHost::rowsChanged);
    connect(&explorer_, &ExplorerModel::selectionChanged, this, &VisualPaneHost::selectionChanged);
    connect(&explorer_, &ExplorerModel::trailChanged, this, &VisualPaneHost::figuresChanged);
    connect(&app_, &AppModel::metricChanged, this, &VisualPaneHost::figuresChanged);
    connect(&app_, &AppModel::unitStyleChanged, this, &VisualPaneHost::figuresChanged);
}

const std::optional<VisualTree>& ExplorerPaneHost::visual() const {
    return explorer_.visual();
}

const std::vector<FileNode>& ExplorerPaneHost::rows() const {
    return explorer_.rows();
}

std::vector<FileNode> ExplorerPaneHost::trail() const {
    return explorer_.trail();
}

SizeMetric ExplorerPaneHost::metric() const {
    return app_.metric();
}

std::set<std::int64_t> ExplorerPaneHost::selection() const {
    return explorer_.selection();
}

void ExplorerPaneHost::setSelection(std::set<std::int64_t> selection) {
    explorer_.setSelection(std::move(selection));
}

std::vector<FileNode> ExplorerPaneHost::selectedNodes() const {
    return explorer_.selectedNodes();
}

ByteUnitStyle ExplorerPaneHost::unitStyle() const {
    return app_.unitStyle();
}

// Worked out anew at each call from the current session and the explorer's scan, so the answer can
// change while the pane lives.
bool ExplorerPaneHost::scanStopped() const {
    return ExplorerFormatting::isStoppedScan(app_.session(), explorer_.scanID());
}

// The cast drops the model's result on purpose: a pane learns of the outcome only through the
// signals.
void ExplorerPaneHost::activate(const FileNode& node) {
    (void)explorer_.activate(node);
}

void ExplorerPaneHost::goUp() {
    (void)explorer_.goUp();
}

void ExplorerPaneHost::toggleQuickLook() {
    (void)explorer_.toggleQuickLook();
}

QMenu* ExplorerPaneHost::contextMenu(std::vector<FileNode> nodes, QWidget* parent) {
    return NodeContextMenu::make(app_, explorer_, std::move(nodes), parent);
}

} // namespace brevanto
