/*
 * Holds the rows of a sheet as a tree and shows them as a flat list whose disclosure rows open and
 * close in place. The model owns the tree, the set of open ids and a flattened list of pointers
 * into the tree, which has to be rebuilt whenever the tree or the set changes. The delegate
 * measures and paints a row with the same helpers for wrapping, trailing width and text position,
 * so that the height it reports fits what it draws. In the view, a click and the Space key both
 * end in `activate`, which opens or closes a disclosure row or announces that a checkbox was used.
 */
#include "SystemData/SheetRows.h"

#include "Coverage/PathText.h"
#include "Coverage/SelectablePath.h"
#include "Design/Icons.h"
#include "Design/RowButton.h"
#include "Design/WrappedText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>

namespace brevanto {

namespace {

// Side of the square that holds a checkbox, chevron or symbol, and also the least content height
// of a row.
constexpr double checkEdge = 16;

/// The texts a line shows at `width`.
QStringList wrapped(const SheetLine& line, double width) {
    const QFont font = line.font();
    if (line.elideMiddle) {
        // A single line can be elided by the font metrics directly; more lines need the path to be
        // broken first.
        if (line.maximumLines == 1)
            return {QFontMetricsF(font).elidedText(line.text, Qt::ElideMiddle, width)};
        return SelectablePath::lines(line.text, font, width, line.maximumLines);
    }
    QStringList texts;
    for (const WrappedText::Line& piece : WrappedText::wrap(line.text, font, width, line.maximumLines))
        texts << piece.text;
    // At least one text is returned, so an empty line still takes one line's height both when
    // measured and when painted.
    if (texts.isEmpty())
        texts << QString();
    return texts;
}

// A trailing style of its own replaces both the style and the weight of the line; otherwise the
// trailing text follows the line.
QFont trailingFont(const SheetLine& line) {
    return line.trailingStyle ? Typography::font(*line.trailingStyle, true)
                              : Typography::font(line.style, line.weight, true);
}

// Includes the gap before the trailing text, and is zero without one, so the main text then gets
// the full width.
double trailingWidth(const SheetLine& line) {
    if (line.trailing.isEmpty())
        return 0;
    return QFontMetricsF(trailingFont(line)).horizontalAdvance(line.trailing) + SheetRowDelegate::trailingGap;
}

/// Where the text of a row goes in a row drawn at `rect`.
QRectF textRect(const SheetRow& row, const QRectF& rect, int depth) {
    double left = rect.left() + SheetRowDelegate::horizontalPadding + depth * SheetRowDelegate::indentation;
    // The space is reserved once whichever of the three the row has, because `paint` draws only
    // one of them.
    if (row.checked || row.kind == SheetRow::Kind::disclosure || !row.symbol.empty())
        left += checkEdge + SheetRowDelegate::symbolGap;
    double top = rect.top() + (row.kind == SheetRow::Kind::heading ? SheetRowDelegate::headingTopPadding
                                                                   : SheetRowDelegate::verticalPadding);
    // Clamped at zero, so a deeply indented row in a narrow view gets an empty rectangle and not
    // one of negative width.
    return QRectF(left, top, std::max(0.0, rect.right() - SheetRowDelegate::horizontalPadding - left),
                  std::max(0.0, rect.bottom() - SheetRowDelegate::verticalPadding - top));
}

} // namespace

// A monospaced line takes its font from the style alone; its weight has no effect.
QFont SheetLine::font() const {
    if (monospaced)
        return pathFont(style);
    return Typography::font(style, weight);
}

SheetRowsModel::SheetRowsModel(QObject* parent)
    : QAbstractListModel(parent) {}

// Replacing the tree leaves the pointers in `shown_` stale, so `flatten` must run before the reset
// ends and the view reads again. The open ids are kept: a disclosure row that returns under the
// same id is still open after a refresh.
void SheetRowsModel::setRows(std::vector<SheetRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    flatten();
    endResetModel();
}

void SheetRowsModel::closeAll() {
    beginResetModel();
    open_.clear();
    flatten();
    endResetModel();
}

// Walks the tree depth first with a stack, pushing siblings in reverse so that they come off in
// order. With an open A holding a1 and a2, followed by B, the stack starts as B, A; A is taken and
// a2, a1 are pushed, which gives A, a1, a2, B at depths 0, 1, 1, 0.
void SheetRowsModel::flatten() {
    shown_.clear();
    std::vector<std::pair<const SheetRow*, int>> pending;
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
        pending.emplace_back(&*it, 0);
    while (!pending.empty()) {
        // Taken by value, as the entry is gone after `pop_back` and pushing children may move the
        // stack's storage.
        auto [row, depth] = pending.back();
        pending.pop_back();
        shown_.push_back({row, depth});
        // Children of a closed row are not visited, but their own ids stay in `open_`, so a nested
        // row is open again when its parent is reopened.
        if (row->kind == SheetRow::Kind::disclosure && open_.contains(row->id))
            for (auto it = row->children.rbegin(); it != row->children.rend(); ++it)
                pending.emplace_back(&*it, depth + 1);
    }
}

// Null for an invalid or out-of-range index, which callers test for. The pointer leads into the
// model's tree and must not be kept past the next `setRows`.
const SheetRow* SheetRowsModel::row(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return nullptr;
    return shown_[static_cast<size_t>(index.row())].row;
}

int SheetRowsModel::depth(const QModelIndex& index) const {
    return row(index) ? shown_[static_cast<size_t>(index.row())].depth : 0;
}

// Searches the whole tree and not just the shown rows, so a child under a closed row has the right
// state once it is opened. Every row with the id and a checkbox is changed; a row without a
// checkbox does not gain one. No reset is needed because the tree keeps its shape and the pointers
// in `shown_` stay valid.
void SheetRowsModel::setChecked(const std::string& id, bool checked) {
    std::vector<SheetRow*> pending;
    for (SheetRow& row : rows_)
        pending.push_back(&row);
    while (!pending.empty()) {
        SheetRow* row = pending.back();
        pending.pop_back();
        if (row->id == id && row->checked)
            row->checked = checked;
        for (SheetRow& child : row->children)
            pending.push_back(&child);
    }
    for (size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i].row->id == id) {
            QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed, {Qt::CheckStateRole});
        }
}

void SheetRowsModel::toggle(const QModelIndex& index) {
    const SheetRow* shown = row(index);
    if (!shown || shown->kind != SheetRow::Kind::disclosure)
        return;
    beginResetModel();
    // `erase` returns how many ids it removed: one means the row was open and is now closed, zero
    // means it was closed and is opened by the insert.
    if (!open_.erase(shown->id))
        open_.insert(shown->id);
    flatten();
    endResetModel();
}

// To Qt this is a flat list, so no item has children; nesting shows only through the depth.
int SheetRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant SheetRowsModel::data(const QModelIndex& index, int role) const {
    const SheetRow* shown = row(index);
    if (!shown)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TextRole: {
        QStringList texts;
        // A line "Cache" with the trailing "2 GB" reads "Cache 2 GB", so the accessible and copied
        // texts include the figure.
        for (const SheetLine& line : shown->lines)
            texts << (line.trailing.isEmpty() ? line.text : line.text + QLatin1Char(' ') + line.trailing);
        return texts.join(QLatin1Char('\n'));
    }
    case DepthRole:
        return depth(index);
    case OpenRole:
        return shown->kind == SheetRow::Kind::disclosure && open_.contains(shown->id);
    case Qt::CheckStateRole:
        // A row without a checkbox answers with an invalid value, which differs from an unchecked
        // box.
        return shown->checked ? QVariant(*shown->checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::ToolTipRole:
        // Invalid and not an empty string, because the Copy shortcut falls back to the row's texts
        // only when this value is invalid.
        return shown->toolTip.isEmpty() ? QVariant() : QVariant(shown->toolTip);
    default:
        return {};
    }
}

Qt::ItemFlags SheetRowsModel::flags(const QModelIndex& index) const {
    const SheetRow* shown = row(index);
    if (!shown)
        return Qt::NoItemFlags;
    if (shown->kind == SheetRow::Kind::heading)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

SheetRowDelegate::SheetRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// Has to follow the same steps as `paint`: the same text width less the trailing part, the same
// wrapping and the same font heights. A change to one without the other cuts text off or leaves
// gaps.
double SheetRowDelegate::height(const SheetRow& row, double width, int depth) {
    // Only the width of this rectangle is used, so its height of 1000 does not affect the result.
    const QRectF text = textRect(row, QRectF(0, 0, width, 1000), depth);
    double total = 0;
    for (size_t i = 0; i < row.lines.size(); ++i) {
        const SheetLine& line = row.lines[i];
        const double lineWidth = std::max(1.0, text.width() - trailingWidth(line));
        total += QFontMetricsF(line.font()).height() * static_cast<double>(wrapped(line, lineWidth).size());
        if (i + 1 < row.lines.size())
            total += row.spacing;
    }
    const double top = row.kind == SheetRow::Kind::heading ? headingTopPadding : verticalPadding;
    // A row whose only line is 13 high still counts 16, so its checkbox or symbol fits. Rounding
    // up keeps the last line from losing a fraction of a pixel.
    return std::ceil(std::max(total, checkEdge) + top + verticalPadding);
}

QRectF SheetRowDelegate::checkRect(const QRectF& rect, int depth) {
    double left = rect.left() + horizontalPadding + depth * indentation;
    return QRectF(left, rect.top() + verticalPadding, checkEdge, checkEdge);
}

void SheetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // An index of another model type has no `SheetRow` behind it and is left to the base delegate.
    auto* model = qobject_cast<const SheetRowsModel*>(index.model());
    const SheetRow* row = model ? model->row(index) : nullptr;
    if (!row)
        return QStyledItemDelegate::paint(painter, option, index);
    const int depth = model->depth(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRectF rect(option.rect);
    if (row->kind != SheetRow::Kind::heading) {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        RowButtonStyle::paintHighlight(*painter, rect.adjusted(2, 1, -2, -1), 6,
                                       RowButtonStyle::look(hovered, selected, true).tintOpacity);
    }

    const QRectF leading = checkRect(rect, depth);
    // The first match wins: a checkbox, then the chevron, then the symbol.
    if (row->checked) {
        QStyleOptionButton box;
        box.rect = leading.toAlignedRect();
        box.state = QStyle::State_Enabled | (*row->checked ? QStyle::State_On : QStyle::State_Off);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    } else if (row->kind == SheetRow::Kind::disclosure) {
        painter->save();
        // Moving the origin to the centre of the square lets the chevron turn in place: at an edge
        // of 16 it is drawn 12 wide, from -6 to 6, and 90 degrees turn it from right to down.
        painter->translate(leading.center());
        if (model->isOpen(row->id))
            painter->rotate(90);
        const double edge = leading.width() * 0.75;
        Icons::paint(*painter, QRectF(-edge / 2, -edge / 2, edge, edge), "chevron.right",
                     Foreground::secondary());
        painter->restore();
    } else if (!row->symbol.empty()) {
        Icons::paint(*painter, leading, row->symbol, Foreground::secondary());
    }

    const QRectF text = textRect(*row, rect, depth);
    double y = text.top();
    for (const SheetLine& line : row->lines) {
        const QFont font = line.font();
        const QFontMetricsF metrics(font);
        const double trailing = trailingWidth(line);
        const QStringList pieces = wrapped(line, std::max(1.0, text.width() - trailing));
        // Drawn before the pieces advance `y`, so it stays level with the first piece when the
        // text wraps.
        if (!line.trailing.isEmpty()) {
            painter->setFont(trailingFont(line));
            painter->setPen(line.trailingColor.resolve());
            painter->drawText(QRectF(text.left(), y, text.width(), metrics.height()),
                              Qt::AlignRight | Qt::AlignVCenter, line.trailing);
        }
        // Font and pen are set after the trailing text, which may have changed both.
        painter->setFont(font);
        painter->setPen(line.color.resolve());
        for (const QString& piece : pieces) {
            painter->drawText(
                QRectF(text.left(), y, std::max(0.0, text.width() - trailing), metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, piece);
            y += metrics.height();
        }
        y += row->spacing;
    }
    painter->restore();
}

QSize SheetRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    auto* model = qobject_cast<const SheetRowsModel*>(index.model());
    const SheetRow* row = model ? model->row(index) : nullptr;
    double width = option.rect.width() > 0 ? option.rect.width() : 480;
    // In an item view the viewport's width decides, since the wrapping and with it the height
    // depend on the width the row will really have; the option's width or 480 serves only
    // elsewhere.
    if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    if (!row)
        return QStyledItemDelegate::sizeHint(option, index);
    return {static_cast<int>(width), static_cast<int>(height(*row, width, model->depth(index)))};
}

} // namespace brevanto

namespace brevanto {

SheetRowsView::SheetRowsView(QWidget* parent)
    : QListView(parent)
    , rows_(new SheetRowsModel(this)) {
    setModel(rows_);
    setItemDelegate(new SheetRowDelegate(this));
    // Lays the items out again when the view is resized, which wrapped rows need as their heights
    // change with the width.
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tracking reports mouse moves without a pressed button, which the hover highlight depends on.
    setMouseTracking(true);
    setUniformItemSizes(false);
    setWordWrap(true);
    connect(this, &QListView::clicked, this, &SheetRowsView::activate);
}

// A disclosure row opens or closes even if it also has a checkbox. For other rows with a checkbox
// only the signal is sent: the check shown stays as it was until `setChecked` is called on the
// model.
void SheetRowsView::activate(const QModelIndex& index) {
    const SheetRow* row = rows_->row(index);
    if (!row)
        return;
    if (row->kind == SheetRow::Kind::disclosure) {
        rows_->toggle(index);
        return;
    }
    if (row->checked)
        emit toggled(row->id);
}

void SheetRowsView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
        // A row's path (its tooltip) is what a person copies; else its texts.
        const QVariant path = currentIndex().data(Qt::ToolTipRole);
        QGuiApplication::clipboard()->setText(
            path.isValid() ? path.toString() : currentIndex().data(SheetRowsModel::TextRole).toString());
        event->accept();
        return;
    }
    // Handled before the base class, so Space acts on the current row exactly as a click does; the
    // keys not taken here, such as the arrows, go on to `QListView`.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        activate(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace brevanto
