#pragma once
// The lists of the System Data sheets as one kind of item view: a flat list of rows, each
// a column of text lines in the sheet's text styles (a line may carry a trailing text,
// such as a count or a size, at the far edge of its first row), a section heading, or a
// disclosure row whose rows show under it while it is open. A row may be a toggle (a
// check box at its leading edge). The model holds only what it is given and which
// disclosure rows are open; the sheets build the rows from their models.

#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QAbstractListModel>
#include <QFont>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

struct SheetLine {
    explicit SheetLine(QString text = {})
        : text(std::move(text)) {}

    QString text;
    TextStyle style = TextStyle::body;
    QFont::Weight weight = QFont::Normal;
    TextColor color = TextColor::primary();
    bool monospaced = false;
    /// Shortened in the middle rather than at the end (paths).
    bool elideMiddle = false;
    /// At most this many lines, the last one shortened; 0: as many as the text needs.
    int maximumLines = 1;
    /// Drawn at the trailing edge of the line's first row, in equal-width digits.
    QString trailing;
    TextColor trailingColor = TextColor::secondary();
    /// The trailing text's style; the line's own when absent.
    std::optional<TextStyle> trailingStyle;

    // Setters that read as a description of the line.
    SheetLine& in(TextStyle s, TextColor c = TextColor::primary()) {
        style = s;
        color = c;
        return *this;
    }
    SheetLine& weighted(QFont::Weight w) {
        weight = w;
        return *this;
    }
    /// A path: the fixed-pitch font, shortened in the middle.
    SheetLine& path() {
        monospaced = true;
        elideMiddle = true;
        return *this;
    }
    SheetLine& middle() {
        elideMiddle = true;
        return *this;
    }
    SheetLine& lines(int most) {
        maximumLines = most;
        return *this;
    }
    SheetLine& trailed(QString text, TextColor c = TextColor::secondary(), std::optional<TextStyle> s = {}) {
        trailing = std::move(text);
        trailingColor = c;
        trailingStyle = s;
        return *this;
    }

    QFont font() const;
};

struct SheetRow {
    enum class Kind {
        row,
        /// A section's heading.
        heading,
        /// Opens and closes `children` under it.
        disclosure,
    };
    Kind kind = Kind::row;
    /// Identifies a disclosure row across rebuilds, so that it stays open.
    std::string id;
    std::vector<SheetLine> lines;
    /// Between the lines.
    double spacing = 2;
    /// A symbol at the leading edge ("folder"), in the secondary colour.
    std::string symbol;
    /// A toggle row: whether it is on.
    std::optional<bool> checked;
    QString toolTip;
    std::vector<SheetRow> children;
};

class SheetRowsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        /// The lines joined by line feeds, for tests and assistive technologies.
        TextRole = Qt::UserRole + 1,
        /// Nesting under open disclosure rows: 0 for a row of the list itself.
        DepthRole,
        /// A disclosure row is open.
        OpenRole,
    };

    explicit SheetRowsModel(QObject* parent = nullptr);

    /// Replaces the rows; disclosure rows whose id was open stay open.
    void setRows(std::vector<SheetRow> rows);
    /// Every disclosure row starts closed again.
    void closeAll();
    /// The row shown at `index`.
    const SheetRow* row(const QModelIndex& index) const;
    int depth(const QModelIndex& index) const;
    /// Switches the toggle rows with this id in place.
    void setChecked(const std::string& id, bool checked);
    /// Opens or closes a disclosure row.
    void toggle(const QModelIndex& index);
    bool isOpen(const std::string& id) const { return open_.contains(id); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Shown {
        const SheetRow* row;
        int depth;
    };
    void flatten();

    std::vector<SheetRow> rows_;
    std::set<std::string> open_;
    std::vector<Shown> shown_;
};

class SheetRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr double horizontalPadding = 10;
    static constexpr double verticalPadding = 6;
    static constexpr double headingTopPadding = 12;
    static constexpr double indentation = 18;
    static constexpr double symbolGap = 8;
    static constexpr double trailingGap = 12;

    explicit SheetRowDelegate(QObject* parent = nullptr);

    /// The height of `row` at `width`, nested `depth` deep.
    static double height(const SheetRow& row, double width, int depth);
    /// Where a toggle row's check box is, in a row drawn in `rect`.
    static QRectF checkRect(const QRectF& rect, int depth);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// The list of a sheet over its rows: a click (or Space) opens or closes a disclosure
/// row and asks to switch a toggle row; Copy takes the selected row's path.
class SheetRowsView final : public QListView {
    Q_OBJECT

public:
    explicit SheetRowsView(QWidget* parent = nullptr);

    SheetRowsModel* rows() const { return rows_; }
    /// What a click on the row at `index` does.
    void activate(const QModelIndex& index);

signals:
    /// A toggle row with this id was switched by the user.
    void toggled(const std::string& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    SheetRowsModel* rows_;
};

} // namespace brevanto
