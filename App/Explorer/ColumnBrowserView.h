#pragma once
// The Columns mode: a horizontal strip of 260-pixel columns, one per folder from the scan
// root to the current folder, each listing that folder's children, and a details column
// when the selected item is not a folder one can open.
//
// - BrowserColumnView: one column, a list of its loaded children (drawn rows, no widget
//   per row) and, while more children exist than are loaded, a last row "Show more ·
//   <shown> of <total>", the only way to page. Its highlighted row is the item open to
//   its right, or in the current folder's column the selected one. Space toggles Quick
//   Look, the left arrow goes up (in the first column it is passed on).
// - NodeInfoColumn: the facts of one node, its path once looked up, Reveal and Quick Look.
// - ColumnBrowserView: the strip; it scrolls a new last column into view (0.15 s ease-out,
//   at once under reduced motion) and the details column when the selection changes.
//
// What a click does to the trail and the columns is the explorer model's
// (`selectInColumn`), as is the paging (`loadNextColumnPage`).

#include "Explorer/ExplorerModel.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVariantAnimation>
#include <optional>
#include <vector>

class QHBoxLayout;
class QMenu;

class QVBoxLayout;

namespace brevanto {

class AppModel;
class SelectableText;
class StatRow;
class StyledButton;
class SymbolImage;

/// The rows of one column: its loaded children, then the paging row while more exist.
class BrowserColumnModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role : int {
        nodeIDRole = Qt::UserRole + 1,
        /// True on the paging row.
        moreRole,
    };

    BrowserColumnModel(AppModel& app, ExplorerModel& explorer, size_t columnIndex, QObject* parent = nullptr);

    /// "Show more · <shown> of <total>", the counts grouped.
    static QString moreText(int64_t shown, int64_t total);

    const BrowserColumn& column() const { return explorer_.columns()[index_]; }
    size_t columnIndex() const { return index_; }
    bool hasMoreRow() const { return hasMore_; }
    /// Whether the scan shown was stopped before its end.
    bool scanStopped() const;
    /// The row of a node; none when it is not loaded.
    std::optional<int> rowOf(int64_t id) const;
    /// Catches up with the explorer's column: appended rows are inserted, any other
    /// change resets.
    void sync();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    AppModel& app_;
    ExplorerModel& explorer_;
    size_t index_;
    std::vector<int64_t> ids_;
    bool hasMore_ = false;
};

/// Draws a column's rows: symbol, name, size, chevron; and the paging row as a link.
class BrowserColumnDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr double rowHeight = 24;
    static constexpr double padding = 8;
    static constexpr double spacing = 6;
    static constexpr double iconFrame = 16;
    static constexpr double minimumGap = 4;

    BrowserColumnDelegate(AppModel& app, BrowserColumnModel& model, QObject* parent = nullptr);

    /// A folder one can open shows a chevron.
    static bool showsChevron(const FileNode& node);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    AppModel& app_;
    BrowserColumnModel& model_;
};

class BrowserColumnView final : public QListView {
    Q_OBJECT

public:
    static constexpr int columnWidth = 260;

    BrowserColumnView(AppModel& app, ExplorerModel& explorer, size_t columnIndex, QWidget* parent = nullptr);

    BrowserColumnModel& columnModel() const { return *model_; }
    int64_t folderID() const { return model_->column().id(); }
    /// The highlighted node by the column's rule: the item open to its right, or in the
    /// current folder's column the first selected identifier among its rows.
    std::optional<int64_t> highlightedID() const;
    /// The shared context menu for the row at `position` (in the viewport) alone,
    /// whatever is selected; null on blank space and on the paging row.
    QMenu* contextMenu(const QPoint& position);
    /// Catches up with the explorer: rows and highlight.
    void sync();
    void refreshHighlight();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    /// A right click only opens the row's menu; a click on the paging row only pages,
    /// leaving the selection and the scroll where they were.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void userSelected();
    bool isMoreRow(const QPoint& position) const;

    AppModel& app_;
    ExplorerModel& explorer_;
    BrowserColumnModel* model_;
    bool applying_ = false;
};

/// The details column of a file, a link, any other item, or a folder that could not be read.
class NodeInfoColumn final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int columnWidth = 260;

    NodeInfoColumn(AppModel& app, ExplorerModel& explorer, QWidget* parent = nullptr);

    const FileNode& node() const { return node_; }
    /// Shows another node; the path looked up for the one before stays until the new
    /// one's arrives.
    void setNode(const FileNode& node);
    const std::optional<QString>& path() const { return path_; }
    /// The label and value rows on screen, in order.
    std::vector<StatRow*> shownRows() const;
    StyledButton* revealButton() const { return reveal_; }
    StyledButton* quickLookButton() const { return quickLook_; }
    /// The help lines of the badges.
    QStringList badgeLines() const;

signals:
    /// The path task finished for the node shown.
    void pathChanged();

private:
    void refresh();
    void lookUpPath();

    AppModel& app_;
    ExplorerModel& explorer_;
    FileNode node_;
    std::optional<QString> path_;
    /// The node whose path the running task looks up.
    std::optional<int64_t> pathKey_;
    SymbolImage* symbol_;
    SelectableText* name_;
    StatRow* allocated_;
    StatRow* logical_;
    StatRow* modified_;
    StatRow* hardLinks_;
    QVBoxLayout* badges_;
    SelectableText* pathLabel_;
    StyledButton* reveal_;
    StyledButton* quickLook_;
};

class ColumnBrowserView final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int scrollMilliseconds = 150;

    explicit ColumnBrowserView(AppModel& app, QWidget* parent = nullptr);

    const std::vector<BrowserColumnView*>& columnViews() const { return columns_; }
    /// The details column; null while none is shown.
    NodeInfoColumn* infoColumn() const;
    /// The node the details column is for: the largest selected node, when it is not a
    /// folder one can open.
    std::optional<FileNode> infoNode() const;
    /// The scroll running now; null when none runs.
    QVariantAnimation* scrollAnimation() const { return animation_; }

private:
    void syncColumns();
    void syncInfo();
    /// Scrolls so that `widget`'s trailing edge meets the view's.
    void scrollToTrailingEdge(QWidget* widget, bool animated);

    AppModel& app_;
    ExplorerModel& explorer_;
    QWidget* strip_;
    QHBoxLayout* layout_;
    std::vector<BrowserColumnView*> columns_;
    std::vector<QWidget*> dividers_;
    NodeInfoColumn* info_;
    std::optional<int64_t> lastColumnID_;
    bool started_ = false;
    QPointer<QVariantAnimation> animation_;
};

} // namespace brevanto
