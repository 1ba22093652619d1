/*
 * Turns clicks on painted rows into a selection or a node menu, finding the row through the
 * subclass's rowRect().
 */
#include "Visualization/NodeRowList.h"

#include "Explorer/ExplorerModel.h"
#include "Explorer/NodeContextMenu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace brevanto {

NodeRowList::NodeRowList(AppModel& app, ExplorerModel& explorer, QWidget& menuOwner)
    : QWidget(nullptr)
    , app_(app)
    , explorer_(explorer)
    , menuOwner_(menuOwner) {}

std::optional<size_t> NodeRowList::rowAt(QPoint point) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rowRect(i).contains(point))
            return i;
    return std::nullopt;
}

void NodeRowList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press outside the rows leaves the selection as it is, but is still accepted.
    if (auto index = rowAt(event->position().toPoint()))
        explorer_.setSelection({rows_[*index].id});
    event->accept();
}

void NodeRowList::contextMenuEvent(QContextMenuEvent* event) {
    if (auto index = rowAt(event->pos()))
        showMenu(rows_[*index], event->globalPos());
    event->accept();
}

void NodeRowList::showMenu(const FileNode& node, QPoint globalPosition) {
    // Deletion is deferred, so a menu still handling an event can finish; the QPointer clears
    // itself once the menu is gone.
    if (menu_)
        menu_->deleteLater();
    menu_ = NodeContextMenu::make(app_, explorer_, {node}, &menuOwner_);
    // With no menu made, nothing opens.
    if (menu_)
        menu_->popup(globalPosition);
}

} // namespace brevanto
