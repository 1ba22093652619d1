#pragma once
// Rows of items painted as one widget, with the clicks the list panes share: a click
// selects the row's item in the explorer, a secondary click offers the node menu for that
// row alone. Each list paints its rows and says where each one lies.

#include "StorageDomain/FileNode.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QMenu;

namespace brevanto {

class AppModel;
class ExplorerModel;

class NodeRowList : public QWidget {
public:
    /// The node menu is owned by `menuOwner`, the pane the list stands in.
    NodeRowList(AppModel& app, ExplorerModel& explorer, QWidget& menuOwner);

    const std::vector<FileNode>& rows() const { return rows_; }
    /// The rectangle of row `index` in the list's coordinates.
    virtual QRect rowRect(size_t index) const = 0;
    std::optional<size_t> rowAt(QPoint point) const;
    /// The menu the last secondary click opened.
    QMenu* lastMenu() const { return menu_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    AppModel& app_;
    ExplorerModel& explorer_;
    std::vector<FileNode> rows_;

private:
    void showMenu(const FileNode& node, QPoint globalPosition);

    QWidget& menuOwner_;
    QPointer<QMenu> menu_;
};

} // namespace brevanto
