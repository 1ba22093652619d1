#pragma once
// The explorer's list: a table of the explorer's rows (shown for searches and in the List
// and All Files modes), multi-row selection bound to the explorer's selection, its sort
// order bound to the explorer's table sort order, the shared context menu, activation
// by double-click or Return on one row, Quick Look on Space, and a message over the
// table when there is nothing to list.
//
// The columns can be moved, resized, and (all but Name) hidden from the header's menu.
// Name takes the width the others leave and never goes below its minimum: the others
// give up width first, then the table scrolls sideways.
// That customisation is the table's own and outlives the inner view, which is made anew
// whenever the rows start or stop showing their folder under the name (search results):
// the row height changes, and scroll position and other passing state start afresh.

#include "Explorer/ExplorerModel.h"

#include <QByteArray>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <set>
#include <span>
#include <vector>

class QMenu;

namespace brevanto {

class AppModel;
class EmptyState;
class FittedColumns;
struct FittedColumn;
class NodeTableDelegate;
class NodeTableModel;

/// The inner view: Return and Space go to the table before the view moves its cursor.
class NodeTableView final : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void()> onReturn;
    std::function<void()> onSpace;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class NodeTable final : public QWidget {
    Q_OBJECT

public:
    /// Row heights, with and without a folder under each name.
    static constexpr int rowHeight = 24;
    static constexpr int locationRowHeight = 36;

    /// What covers the table when it lists nothing.
    enum class Overlay { none, empty, noMatchingItems, noResults };
    static Overlay overlay(bool hasRows, bool loading, bool searching, const QString& searchText);

    explicit NodeTable(AppModel& app, QWidget* parent = nullptr);
    ~NodeTable() override;

    /// The inner view on screen now.
    NodeTableView* view() const { return view_; }
    NodeTableModel& model() const { return *model_; }
    Overlay shownOverlay() const { return overlayKind_; }
    /// The message shown over the table; null with none.
    EmptyState* overlayView() const { return overlay_; }

    /// The identifiers a context menu or a double-click at `position` (in the view's
    /// viewport) concerns: the whole selection when the row there is selected, that row
    /// alone otherwise, none on blank space.
    std::set<int64_t> idsAt(const QPoint& position) const;
    /// The shared context menu for the rows of `ids`, in row order; owned by the table.
    QMenu* contextMenu(const std::set<int64_t>& ids);
    /// The primary action: enters or opens the one row of `ids`; any other number of
    /// identifiers does nothing.
    void activate(const std::set<int64_t>& ids);

    /// The header's menu: one check item per column but Name.
    QMenu* columnMenu();
    bool isColumnShown(int column) const;
    void setColumnShown(int column, bool shown);

    /// The least width of the Kind column for these rows: as wide as the widest of their
    /// labels and of "Folder", "File", "Link" and "Other", within the column's limits, so
    /// that no kind is cut while the table has room.
    static int kindWidth(std::span<const FileNode> rows);
    /// As wide as the shown columns at their minimums and the scroll bar: the page gives
    /// the table this room before anything beside it.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeView();
    void placeOverlay();
    void refreshOverlay();
    void refreshSortIndicator();
    void applySelection();
    void readSelection();
    /// Widens the Kind column's least width to hold the `added` rows' kinds too.
    void refreshKindWidth(std::span<const FileNode> added);
    /// The columns' limits, with the user's widths of the view before.
    std::vector<FittedColumn> fittedColumns() const;

    AppModel& app_;
    ExplorerModel& explorer_;
    NodeTableModel* model_;
    NodeTableDelegate* delegate_;
    NodeTableView* view_ = nullptr;
    /// The column customisation, carried from one inner view to the next.
    QByteArray headerState_;
    std::vector<int> preferred_;
    FittedColumns* fitted_ = nullptr;
    bool showsLocations_ = false;
    /// The Kind column's least width for the rows shown.
    int kindMinimum_ = 0;
    bool applyingSelection_ = false;
    EmptyState* overlay_ = nullptr;
    Overlay overlayKind_ = Overlay::none;
    QString overlayText_;
};

} // namespace brevanto
