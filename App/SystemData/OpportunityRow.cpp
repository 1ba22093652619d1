/*
 * Draws and measures the cells of the opportunities tree and toggles their checkboxes. The roles
 * an index carries decide its kind: a title makes a text row with a checkbox, a figure makes an
 * amount over its confidence word, and a cell with neither goes to the base delegate. Text rows
 * are split into lines by one function that serves both measuring and painting, and the checkbox
 * has one rectangle for drawing and clicks. Changes to spacing or position therefore have to keep
 * these pairs in step.
 */
#include "SystemData/OpportunityRow.h"

#include "Coverage/PathText.h"
#include "Design/Icons.h"
#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

// An option without a widget falls back to the application's style.
QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// Counts the ancestors: 0 for a group's heading, 1 for a row under it.
int depth(const QModelIndex& index) {
    int levels = 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++levels;
    return levels;
}

/// Before the view has laid out its columns, a width that wraps like a narrow pane.
constexpr double unknownWidth = 360;

} // namespace

// Breaks the text into lines of the given width, each elided or trimmed and ready to draw. A word
// longer than a line is broken inside. An empty text gives no lines, so it takes up no height in
// the row.
QStringList OpportunityRow::wrapped(const QString& text, const QFont& font, double width, int maximumLines) {
    QStringList result;
    if (text.isEmpty())
        return result;
    // A column too narrow for any text can hand in 0, and the layout needs a positive width to
    // break at.
    width = std::max(width, 1.0);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 2, the first line is stored while the list is empty; the second finds
        // one entry, takes the whole rest and ends the loop. A limit of 0 compares with -1, which
        // never matches, so nothing is cut off.
        if (result.size() == maximumLines - 1) {
            // The last line allowed holds the rest of the text, elided when it does not fit.
            const QString rest = text.mid(line.textStart()).simplified();
            result << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        result << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return result;
}

// Title and path take one line each and are elided in the middle, which keeps the start and the
// end of a name or path in sight. The other texts wrap, so the number of lines, and with it the
// row's height, depends on the width.
std::vector<OpportunityRow::Line> OpportunityRow::lines(const QModelIndex& index, double width) {
    std::vector<Line> result;
    const QFont title = Typography::font(TextStyle::body);
    result.push_back(
        {QFontMetricsF(title).elidedText(index.data(titleRole).toString(), Qt::ElideMiddle, width), title,
         false});
    if (const QString path = index.data(pathRole).toString(); !path.isEmpty()) {
        const QFont font = pathFont(TextStyle::caption);
        result.push_back({QFontMetricsF(font).elidedText(path, Qt::ElideMiddle, width), font});
    }
    auto addWrapped = [&](const QString& text, TextStyle style) {
        const QFont font = Typography::font(style);
        for (const QString& line : wrapped(text, font, width))
            result.push_back({line, font});
    };
    addWrapped(index.data(explanationRole).toString(), TextStyle::caption);
    addWrapped(index.data(consequencesRole).toString(), TextStyle::caption2);
    if (index.data(quitRole).toBool()) {
        const QFont font = Typography::font(TextStyle::caption2);
        // The symbol and its gap of 4 come off the text's width here, and paint() moves the text
        // right by the same amount. Both have to change together.
        const double room = width - quitSymbol - 4;
        result.push_back({QFontMetricsF(font).elidedText(
                              QStringLiteral("Quit the app before cleaning its data"), Qt::ElideRight, room),
                          font, true, true});
    }
    return result;
}

// Adds up the same lines that paint() draws, with a gap between two lines but none after the last:
// four lines have three gaps. The title is present even when empty, so the count is at least 1 and
// the subtraction cannot wrap around.
double OpportunityRow::height(const QModelIndex& index, double width) {
    double total = 0;
    const std::vector<Line> parts = lines(index, width);
    for (const Line& line : parts)
        total += QFontMetricsF(line.font).height();
    total += lineSpacing * static_cast<double>(parts.size() - 1);
    return total + 2 * padding;
}

OpportunityRow::OpportunityRow(QObject* parent)
    : QStyledItemDelegate(parent) {}

// Reaches the cells that the base delegate draws, since its paint() asks for the option here. Text
// rows and figures choose their pens themselves and ignore this role.
void OpportunityRow::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(secondaryRole).toBool())
        option->palette.setBrush(QPalette::Text, Foreground::secondary());
}

// Measured from the cell's left edge, not the view's; paint() adds the cell's position.
double OpportunityRow::textLeft(const QStyleOptionViewItem& option) {
    return padding + styleOf(option)->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget) +
           spacing;
}

// Asks the tree first, because the option's rectangle need not hold the cell's width while rows
// are being measured. A column of 500 with an indentation of 20 leaves 480 to a row at depth 1.
double OpportunityRow::columnWidth(const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (const auto* tree = qobject_cast<const QTreeView*>(option.widget)) {
        const int column = tree->columnWidth(index.column());
        if (column > 0)
            return column - depth(index) * tree->indentation();
    }
    return option.rect.width() > 0 ? option.rect.width() : unknownWidth;
}

QRect OpportunityRow::checkRect(const QStyleOptionViewItem& option, const QRect& rect) {
    QStyle* style = styleOf(option);
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    const double titleLine = QFontMetricsF(Typography::font(TextStyle::body)).height();
    const int top = rect.top() + static_cast<int>(padding + std::max(0.0, (titleLine - height) / 2));
    return {rect.left() + static_cast<int>(padding), top, width, height};
}

void OpportunityRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const bool isRow = index.data(titleRole).isValid();
    const bool isFigure = index.data(figureRole).isValid();
    // A group's heading comes this way, and so does any other cell that has neither role.
    if (!isRow && !isFigure) {
        QStyleOptionViewItem shifted = option;
        // A group's heading starts off the list's edge, as the rows' checkboxes do.
        if (index.column() == 0 && !index.parent().isValid())
            shifted.rect.adjust(headingInset, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
        return;
    }
    const QRectF rect = QRectF(option.rect).adjusted(0, padding, 0, -padding);
    painter->save();
    if (isFigure) {
        // The figure over its confidence word, at the trailing edge, level with the title.
        const QFont figure = Typography::font(TextStyle::callout, true);
        const QFont word = Typography::font(TextStyle::caption2);
        const double right = rect.right() - padding;
        // The height of the title's font is needed although no title is drawn here: the figure is
        // centred in it, so that it lines up with the title in the neighbouring column.
        const double title = QFontMetricsF(Typography::font(TextStyle::body)).height();
        double y = rect.top() + std::max(0.0, (title - QFontMetricsF(figure).height()) / 2);
        painter->setFont(figure);
        painter->setPen(Foreground::primary());
        painter->drawText(QRectF(rect.left(), y, right - rect.left(), QFontMetricsF(figure).height()),
                          Qt::AlignRight | Qt::AlignVCenter, index.data(figureRole).toString());
        y += QFontMetricsF(figure).height() + 1;
        painter->setFont(word);
        painter->setPen(Foreground::secondary());
        painter->drawText(QRectF(rect.left(), y, right - rect.left(), QFontMetricsF(word).height()),
                          Qt::AlignRight | Qt::AlignVCenter, index.data(confidenceRole).toString());
        // This branch returns early and needs its own restore() to match the save() above.
        painter->restore();
        return;
    }

    QStyleOptionViewItem check = option;
    check.rect = checkRect(option, option.rect);
    // Without this the style could draw a focus frame around the box when the row is current.
    check.state &= ~QStyle::State_HasFocus;
    const auto state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    check.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    // Only the checkbox shows that an opportunity cannot be ticked; its text stays readable.
    if (!(index.flags() & Qt::ItemIsEnabled))
        check.state &= ~QStyle::State_Enabled;
    styleOf(option)->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);

    const double left = option.rect.left() + textLeft(option);
    // The width is held at 0 or more, since a narrow column can be used up by the checkbox and the
    // paddings.
    const double width = std::max(0.0, option.rect.right() - left - padding);
    double y = rect.top();
    for (const Line& line : lines(index, width)) {
        const QFontMetricsF metrics(line.font);
        double x = left;
        if (line.orange) {
            const QColor orange = PlatformColor::orange.color();
            const double top = y + (metrics.height() - quitSymbol) / 2;
            Icons::icon("bolt.circle", static_cast<int>(quitSymbol), TextColor::role(PlatformColor::orange))
                .paint(painter, QRect(static_cast<int>(x), static_cast<int>(top),
                                      static_cast<int>(quitSymbol), static_cast<int>(quitSymbol)));
            x += quitSymbol + 4;
            painter->setPen(orange);
        } else {
            painter->setPen(line.secondary ? Foreground::secondary() : Foreground::primary());
        }
        painter->setFont(line.font);
        painter->drawText(QRectF(x, y, left + width - x, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          line.text);
        // The step has to match the sum in height(), or the last lines would run out of the row.
        y += metrics.height() + lineSpacing;
    }
    painter->restore();
}

// A figure asks for the wider of its two texts plus the padding, and for the gap of 1 that paint()
// leaves between them. A text row asks for its full column and the height its text needs at that
// width. Fractions are rounded up so that nothing is cut off.
QSize OpportunityRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(figureRole).isValid()) {
        const QFontMetricsF figure(Typography::font(TextStyle::callout, true));
        const QFontMetricsF word(Typography::font(TextStyle::caption2));
        const double width = std::max(figure.horizontalAdvance(index.data(figureRole).toString()),
                                      word.horizontalAdvance(index.data(confidenceRole).toString()));
        return {static_cast<int>(std::ceil(width + 2 * padding)),
                static_cast<int>(std::ceil(figure.height() + 1 + word.height() + 2 * padding))};
    }
    if (!index.data(titleRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    const double left = textLeft(option);
    const double column = columnWidth(option, index);
    const double width = std::max(0.0, column - left - padding);
    return {static_cast<int>(std::ceil(column)), static_cast<int>(std::ceil(height(index, width)))};
}

// Handles the mouse for text rows and leaves other events, among them the keyboard, to the base
// delegate. Clicks beside the box return false, so they do not change a tick and the view can
// treat them as ordinary clicks on the row.
bool OpportunityRow::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    const bool mouse = event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::MouseButtonRelease ||
                       event->type() == QEvent::MouseButtonDblClick;
    if (!mouse || !index.data(titleRole).isValid())
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The checkbox sits at the top of a tall row, not where the style would centre it.
    const auto* click = static_cast<QMouseEvent*>(event);
    if (click->button() != Qt::LeftButton ||
        !checkRect(option, option.rect).contains(click->position().toPoint()))
        return false;
    // A click on a box that cannot be ticked is used up here without an effect.
    if (!(index.flags() & Qt::ItemIsEnabled) || !(index.flags() & Qt::ItemIsUserCheckable))
        return true;
    // The press is taken but the tick changes on the release, so one click toggles once. Toggling
    // on both would undo itself.
    if (event->type() != QEvent::MouseButtonRelease)
        return true;
    const auto state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    // The model decides whether the tick is accepted, and its answer tells the view whether the
    // event was handled.
    return model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace brevanto
