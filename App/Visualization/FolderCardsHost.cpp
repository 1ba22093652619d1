/*
 * Connects the folder cards to the running application by passing reads and requests straight to
 * the explorer and application models, keeping no copy of their state. Model signals are joined
 * directly to the host's own, with trail, metric and unit style changes merged into
 * `figuresChanged`. Both models are held by reference, so they must outlive the host.
 */
#include "Visualization/FolderCardsHost.h"

#include "Explorer/ExplorerModel.h"
#include "Explorer/NodeContextMenu.h"
#include "Model/AppModel.h"

namespace brevanto {

ExplorerCardsHost::ExplorerCardsHost(AppModel& app, ExplorerModel& explorer, QObject* parent)
    : FolderCardsHost(parent)
    , app_(app)
    , explorer_(explorer) {
    connect(&explorer_, &ExplorerModel::rowsChanged, this, &FolderCardsHost::rowsChanged);
    connect(&explorer_, &ExplorerModel::selectionChanged, this, &FolderCardsHost::selectionChanged);
    connect(&explorer_, &ExplorerModel::trailChanged, this, &FolderCardsHost::figuresChanged);
    connect(&app_, &AppModel::metricChanged, this, &FolderCardsHost::figuresChanged);
    connect(&app_, &AppModel::unitStyleChanged, this, &FolderCardsHost::figuresChanged);
}

const std::vector<FileNode>& ExplorerCardsHost::rows() const {
    return explorer_.rows();
}

std::vector<FileNode> ExplorerCardsHost::trail() const {
    return explorer_.trail();
}

SizeMetric ExplorerCardsHost::metric() const {
    return app_.metric();
}

ByteUnitStyle ExplorerCardsHost::unitStyle() const {
    return app_.unitStyle();
}

std::set<std::int64_t> ExplorerCardsHost::selection() const {
    return explorer_.selection();
}

void ExplorerCardsHost::setSelection(std::set<std::int64_t> selection) {
    explorer_.setSelection(std::move(selection));
}

// The result of the explorer's `activate` is dropped on purpose, since the interface promises
// callers nothing to wait for.
void ExplorerCardsHost::activate(const FileNode& node) {
    (void)explorer_.activate(node);
}

QMenu* ExplorerCardsHost::contextMenu(std::vector<FileNode> nodes, QWidget* parent) {
    return NodeContextMenu::make(app_, explorer_, std::move(nodes), parent);
}

} // namespace brevanto
