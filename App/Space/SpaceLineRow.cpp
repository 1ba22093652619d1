/*
 * Lays out and draws the rows of the Space page's tree, measuring first and painting after.
 * widths() measures a line's texts, geometry() turns them into rectangles through arrange() and
 * titleLines(), and both painting and tool tips use those rectangles, so a hover meets what was
 * drawn. sizeHint() measures the same way on the width from lineWidth(), which has to equal the
 * painted width, or the height would not suit the lines the title wraps to. One bar and one
 * heading widget serve all rows and are set anew before each use.
 */
#include "Space/SpaceLineRow.h"

#include "Design/CapacityBar.h"
#include "Design/Icons.h"
#include "Design/RowButton.h"
#include "Design/SectionLabel.h"
#include "Design/StatRow.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Overview/TableCells.h"
#include "Space/SourceTag.h"
#include "Space/SpaceBreakdownModel.h"
#include "Space/SpaceLines.h"
#include "Space/SpaceTexts.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

namespace brevanto {

namespace {

constexpr auto lockSymbol = "lock.fill";

// Null when the index is invalid or belongs to another model; callers then fall back to the stock
// delegate or a plain row height.
const SpaceBreakdownModel* breakdownModel(const QModelIndex& index) {
    return qobject_cast<const SpaceBreakdownModel*>(index.model());
}

// Renders a component that is never shown into `rect` of the painter, through an image
// of its own, as the tables draw their bars.
void renderInto(QPainter& painter, QWidget& widget, const QRectF& rect) {
    // Rounds outwards to whole units, so the image covers all of `rect`. An empty area is skipped,
    // as there would be no image to paint on.
    QRect area = rect.toAlignedRect();
    if (area.isEmpty())
        return;
    // A widget is normally polished when it is first shown, which never happens here.
    widget.ensurePolished();
    double ratio = painter.device()->devicePixelRatioF();
    widget.resize(area.size());
    // Sized in device pixels: a 100 x 20 area at a ratio of 2 gets a 200 x 40 image, and setting
    // the ratio lets the widget still draw in 100 x 20 units. Without this it would look blurred
    // on a dense screen.
    QPixmap image(area.size() * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // With DrawWindowBackground left out, the image stays clear where the widget draws nothing,
    // and the row's highlight or background shows through.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.drawPixmap(area.topLeft(), image);
}

} // namespace

// Tries the layouts from widest to narrowest. With a title of 100, a size of 50 (counted as 64), a
// tag of 40 and no lock, the fixed part is 18 + 8 + 100 + 8 + 8 + 8 + 64 = 214; the tag adds 48
// and the bar 52. So a row takes both from 314 on, the tag alone from 262, and neither below that.
SpaceLineRow::Arrangement SpaceLineRow::arrange(double width, const Widths& widths) {
    for (Arrangement arrangement : {Arrangement{true, true}, Arrangement{true, false}}) {
        // Has to add up the same items and gaps that geometry() lays out, or a row judged to fit
        // would squeeze its title.
        double needed = symbolWidth + spacing + widths.title + spacing + minimumGap + spacing +
                        std::max(widths.size, sizeMinimumWidth);
        if (widths.lock > 0)
            needed += widths.lock + spacing;
        if (arrangement.tag)
            needed += widths.tag + spacing;
        if (arrangement.bar)
            needed += barWidth + spacing;
        if (needed <= width)
            return arrangement;
    }
    return Arrangement{false, false};
}

namespace {

/// The room the title has beside the size, the symbol and the lock when the tag and the
/// bar are left out.
double titleRoomAlone(double width, const SpaceLineRow::Widths& widths) {
    using Row = SpaceLineRow;
    // The sum of arrange() without title, tag and bar: 114 for a size up to 64 wide and no lock,
    // so a row of 200 leaves 86. geometry() arrives at the same room when both are left out.
    double taken = Row::symbolWidth + Row::spacing + Row::spacing + Row::minimumGap + Row::spacing +
                   std::max(widths.size, Row::sizeMinimumWidth);
    if (widths.lock > 0)
        taken += widths.lock + Row::spacing;
    return std::max(0.0, width - taken);
}

} // namespace

// The tag and the bar can be ignored here: a title too wide for this room is also too wide beside
// either of them, so arrange() has dropped both whenever this returns more than 1.
int SpaceLineRow::titleLines(double width, const Widths& widths) {
    double room = titleRoomAlone(width, widths);
    if (widths.title <= room)
        return 1;
    if (widths.text.isEmpty())
        return 2;
    // The half unit absorbs rounding in text widths; geometry() and titleText() add the same, so
    // the breaks agree. The clamp keeps a title that failed the test above at two lines or more.
    auto wrapped = static_cast<int>(WrappedText::wrap(widths.text, titleFont(), room + 0.5, 0).size());
    return std::clamp(wrapped, 2, maximumTitleLines);
}

double SpaceLineRow::height(double width, const Widths& widths) {
    int lines = titleLines(width, widths);
    if (lines == 1)
        return rowHeight;
    // With a line spacing of 16, two lines give 2 * 16 + 10 = 42 and three give 58. The title is
    // centred, so the 10 falls half above and half below it.
    return std::max(rowHeight, lines * QFontMetricsF(titleFont()).lineSpacing() + 10);
}

// Works inwards: size, bar and tag from the trailing edge, then the symbol from the leading one,
// and the title gets what lies between. With the widths of the example at arrange() and a row from
// 0 to 314, the size starts at 250, the bar at 198 and the tag at 150; the title starts at 26 and
// has 142 - 8 - 8 - 26 = 100, exactly its width.
SpaceLineRow::Geometry SpaceLineRow::geometry(const QRectF& rect, const Widths& widths) {
    Geometry g;
    g.arrangement = arrange(rect.width(), widths);
    g.titleLines = titleLines(rect.width(), widths);
    double top = rect.top(), height = rect.height();
    // Centres an item in the row's height: a bar of 5 in a row of 28 starts 11.5 below the top.
    auto box = [&](double x, double w, double h) { return QRectF(x, top + (height - h) / 2, w, h); };

    double right = rect.right();
    double sizeWidth = std::max(widths.size, sizeMinimumWidth);
    g.size = box(right - sizeWidth, sizeWidth, height);
    right = g.size.left() - spacing;
    if (g.arrangement.bar) {
        g.bar = box(right - barWidth, barWidth, barHeight);
        right = g.bar.left() - spacing;
    }
    if (g.arrangement.tag) {
        QSizeF tag(widths.tag, QFontMetricsF(SourceTag::font()).height() + 2 * SourceTag::verticalPadding);
        g.tag = box(right - tag.width(), tag.width(), tag.height());
        right = g.tag.left() - spacing;
    }
    // What is left of the gap's minimum goes to the title, then the lock beside it.
    double left = rect.left();
    g.symbol = box(left, symbolWidth, height);
    left = g.symbol.right() + spacing;
    double lockRoom = widths.lock > 0 ? widths.lock + spacing : 0;
    // The lock's room is set aside first, so a long title cannot push it into the size. In a very
    // narrow row the rest would be negative, hence the 0.
    double titleRoom = std::max(0.0, right - minimumGap - spacing - lockRoom - left);
    if (g.titleLines == 1) {
        // No wider than the text, so the lock follows the words directly and the title's help
        // answers only over them.
        g.title = box(left, std::min(widths.title, titleRoom), height);
    } else {
        // As wide as its widest line, so that the lock stands beside the words.
        double widest = titleRoom;
        if (!widths.text.isEmpty()) {
            widest = 0;
            for (const WrappedText::Line& line :
                 WrappedText::wrap(widths.text, titleFont(), titleRoom + 0.5, g.titleLines))
                widest = std::max(widest, line.width);
            // Rounded up so that titleText(), which wraps again at this box's width, finds the
            // same lines, yet held to the room there is.
            widest = std::min(std::ceil(widest), titleRoom);
        }
        g.title = box(left, widest, g.titleLines * QFontMetricsF(titleFont()).lineSpacing());
    }
    if (widths.lock > 0)
        g.lock = box(g.title.right() + spacing, widths.lock, widths.lock);
    return g;
}

// An ellipsis at the end of the last drawn line means a cut, unless the title itself ends in one.
// back() needs at least one line; an empty title has width 0 and takes the one-line path, which
// returns one.
bool SpaceLineRow::isCut(const SpaceLine& line, const Geometry& geometry) {
    const QChar ellipsis(0x2026);
    return titleText(line, geometry).back().endsWith(ellipsis) &&
           !QString::fromStdString(line.title).endsWith(ellipsis);
}

double SpaceLineRow::lineWidth(const QStyleOptionViewItem& option, const QModelIndex& index) {
    // 200 is used when the option carries no width and there is no tree to ask.
    double cell = option.rect.width() > 0 ? option.rect.width() : 200;
    if (const auto* tree = qobject_cast<const QTreeView*>(option.widget)) {
        int depth = 0;
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            ++depth;
        // One indentation per ancestor, and one more when the root is decorated. A viewport of
        // 320, an indentation of 20, one parent and a decorated root give 320 - 40 = 280, and 268
        // after the insets below.
        cell = tree->viewport()->width() - tree->indentation() * (depth + (tree->rootIsDecorated() ? 1 : 0));
    }
    // As the row is painted: inset 4 at the leading edge and `spacing` at the trailing one.
    return std::max(0.0, cell - 4 - spacing);
}

QStringList SpaceLineRow::titleText(const SpaceLine& line, const Geometry& geometry) {
    QString title = QString::fromStdString(line.title);
    if (geometry.titleLines == 1)
        return {QFontMetricsF(titleFont()).elidedText(title, Qt::ElideRight, geometry.title.width() + 0.5)};
    QStringList lines;
    for (const WrappedText::Line& wrapped :
         WrappedText::wrap(title, titleFont(), geometry.title.width() + 0.5, geometry.titleLines))
        lines.push_back(wrapped.text);
    return lines;
}

QFont SpaceLineRow::titleFont() {
    return Typography::font(TextStyle::body);
}

QFont SpaceLineRow::sizeFont() {
    return Typography::font(TextStyle::body, true);
}

QFont SpaceLineRow::lockFont() {
    return Typography::font(TextStyle::caption2);
}

SpaceLineRow::Widths SpaceLineRow::widths(const SpaceLine& line, const QString& sizeText) {
    Widths w;
    w.text = QString::fromStdString(line.title);
    w.title = QFontMetricsF(titleFont()).horizontalAdvance(w.text);
    // 0 also makes arrange() and geometry() leave out the gap beside the lock.
    w.lock = line.isProtected ? Icons::edge(lockFont()) : 0;
    w.tag = SourceTag::size(line.source).width();
    w.size = QFontMetricsF(sizeFont()).horizontalAdvance(sizeText);
    return w;
}

SpaceLineRow::SpaceLineRow(QObject* parent)
    : QStyledItemDelegate(parent)
    , bar_(std::make_unique<CapacityBar>(0, 0))
    , heading_(std::make_unique<SectionLabel>(QString())) {
    bar_->setAttribute(Qt::WA_DontShowOnScreen);
    heading_->setAttribute(Qt::WA_DontShowOnScreen);
}

SpaceLineRow::~SpaceLineRow() = default;

void SpaceLineRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const SpaceBreakdownModel* model = breakdownModel(index);
    if (!model)
        return QStyledItemDelegate::paint(painter, option, index);
    QRectF rect(option.rect);
    // The cases below leave with break, not return, so that restore() is reached and the next row
    // gets the painter as it was.
    painter->save();
    switch (model->rowKind(index)) {
    case SpaceBreakdownModel::RowKind::section: {
        heading_->setTitle(index.data(Qt::DisplayRole).toString());
        double height = heading_->sizeHint().height();
        // Set 4 above the row's lower edge, so the extra height sizeHint() gives a heading falls
        // above it and parts the sections.
        renderInto(*painter, *heading_,
                   QRectF(rect.left(), rect.bottom() - height - 4, rect.width() - spacing, height));
        break;
    }
    case SpaceBreakdownModel::RowKind::volume: {
        // A label-and-value row has no setter for its label: one is made for each row.
        StatRow row(index.data(Qt::DisplayRole).toString(),
                    index.data(SpaceBreakdownModel::SizeTextRole).toString());
        row.setAttribute(Qt::WA_DontShowOnScreen);
        double height = row.sizeHint().height();
        renderInto(
            *painter, row,
            QRectF(rect.left() + 4, rect.center().y() - height / 2, rect.width() - 4 - spacing, height));
        break;
    }
    case SpaceBreakdownModel::RowKind::line: {
        bool selected = option.state.testFlag(QStyle::State_Selected);
        bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        RowButtonStyle::Look look = RowButtonStyle::look(hovered, selected, true);
        RowButtonStyle::paintHighlight(*painter, rect, highlightRadius, look.tintOpacity);
        // These insets have to match the 4 and `spacing` in lineWidth() and the rectangle in
        // helpEvent(); otherwise row height, drawing and tool tips would no longer agree.
        paintLine(*painter, rect.adjusted(4, 0, -spacing, 0), *model->line(index),
                  index.data(SpaceBreakdownModel::SizeTextRole).toString(), model->total(index));
        break;
    }
    }
    painter->restore();
}

void SpaceLineRow::paintLine(QPainter& painter, const QRectF& rect, const SpaceLine& line,
                             const QString& sizeText, std::int64_t total) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Widths w = widths(line, sizeText);
    Geometry g = geometry(rect, w);

    QColor symbolColor =
        SpaceLines::hasSecondarySymbol(line.kind) ? Foreground::secondary() : Foreground::primary();
    double edge = Icons::edge(titleFont());
    // The icon's edge comes from the title font and is centred in the symbol's frame, so its size
    // does not move the title.
    Icons::paint(painter,
                 QRectF(g.symbol.center().x() - edge / 2, g.symbol.center().y() - edge / 2, edge, edge),
                 SpaceLines::symbolName(line), symbolColor);

    painter.setFont(titleFont());
    painter.setPen(Foreground::primary());
    // No word-wrap flag is given, so the text breaks only at the newlines, which is where
    // titleText() broke it.
    painter.drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter, titleText(line, g).join(QLatin1Char('\n')));
    if (!g.lock.isEmpty())
        Icons::paint(painter, g.lock, lockSymbol, Foreground::secondary());
    if (g.arrangement.tag)
        SourceTag::paint(painter, g.tag, line.source);
    if (g.arrangement.bar) {
        // The bar is shared by the rows, so its figures are set right before it is drawn; a
        // negative byte count is passed as 0.
        bar_->setFigures(std::max<std::int64_t>(line.bytes, 0), total);
        TableCells::paintBar(painter, *bar_, g.bar.toAlignedRect());
    }
    painter.setFont(sizeFont());
    painter.setPen(Foreground::primary());
    painter.drawText(g.size, Qt::AlignRight | Qt::AlignVCenter, sizeText);
}

QSize SpaceLineRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const SpaceBreakdownModel* model = breakdownModel(index);
    int width = option.rect.width() > 0 ? option.rect.width() : 200;
    // A heading gets 28 + 6 = 34; a row without a line keeps 28.
    if (model && model->rowKind(index) == SpaceBreakdownModel::RowKind::section)
        return {width, static_cast<int>(rowHeight + 6)};
    const SpaceLine* line = model ? model->line(index) : nullptr;
    if (!line)
        return {width, static_cast<int>(rowHeight)};
    // The tree lays out with the row's own width: the column less its indentation.
    double rowWidth = lineWidth(option, index);
    Widths w = widths(*line, index.data(SpaceBreakdownModel::SizeTextRole).toString());
    // Rounded up, since dropping the fraction would leave a wrapped title short of room.
    return {width, static_cast<int>(std::ceil(height(rowWidth, w)))};
}

bool SpaceLineRow::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
    const SpaceBreakdownModel* model = breakdownModel(index);
    const SpaceLine* line = model ? model->line(index) : nullptr;
    if (!line || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Laid out again as in paint(), since no rectangles are stored between calls. A left-out lock
    // or tag has a null rectangle, which contains no point, so the tests below need no further
    // check.
    Geometry g = geometry(QRectF(option.rect).adjusted(4, 0, -spacing, 0),
                          widths(*line, index.data(SpaceBreakdownModel::SizeTextRole).toString()));
    QString help;
    if (g.lock.contains(event->pos()))
        help = SpaceTexts::shown(SpaceTexts::lockHelp);
    else if (g.tag.contains(event->pos()))
        help = SpaceLines::sourceExplanation(line->source);
    else if (g.title.contains(event->pos()) && isCut(*line, g))
        help = QString::fromStdString(line->title);
    // Over the size, the gap or a title shown whole, a tip still open is taken away. Returning
    // true tells the view that the event is dealt with.
    if (help.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), help, view);
    return true;
}

} // namespace brevanto
