/*
 * Draws one row of the location outline and answers its tooltips from the same geometry. layout()
 * turns a row rectangle, an item and its size text into boxes, and both paint() and helpEvent()
 * call it anew with the same inputs, so a tooltip answers exactly where its part was drawn. Marks
 * are matched to their boxes by index, which ties layout() to the order and count that marks()
 * gives. No geometry is kept between calls; the item and the unit style are read from the model
 * each time.
 */
#include "SystemData/SystemDataRow.h"

#include "Design/Appearance.h"
#include "Design/Icons.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "SystemData/DispositionTag.h"
#include "SystemData/LocationsTexts.h"
#include "SystemData/SystemDataOutlineModel.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace brevanto {

namespace {

QFont titleFont() {
    return Typography::font(TextStyle::body);
}

// layout() measures the size text with this font and paint() draws with it; two different fonts
// could let the text outgrow its box.
QFont sizeFont() {
    return Typography::font(TextStyle::body, true);
}

double markEdge() {
    return QFontMetricsF(Typography::font(TextStyle::caption2)).height();
}

} // namespace

// layout() makes one box per entry, so paint() and helpEvent() can use one index for both lists.
// An unknown in-use state counts as not in use and gives no mark.
std::vector<SystemDataRow::Mark> SystemDataRow::marks(const SystemDataItem& item) {
    std::vector<Mark> result;
    if (item.isProtected)
        result.push_back({"lock.fill", QStringLiteral("Protected: shown for information only")});
    if (item.isShared)
        result.push_back(
            {"square.on.square", QStringLiteral("Shared with other apps or used by more than one owner")});
    if (item.isInUse.value_or(false))
        result.push_back({"bolt.circle", QStringLiteral("In use by a running app"), true});
    return result;
}

SystemDataRow::Layout SystemDataRow::layout(const QRectF& rect, const SystemDataItem& item,
                                            const QString& sizeText) {
    Layout result;
    const double middle = rect.center().y();
    double x = rect.left() + 4;
    // With the 18-wide frame and a 14-wide symbol, a row starting at 0 has its symbol from 6 to 20
    // and its title from 4 + 18 + 8 = 30.
    result.symbol = QRectF(x + (symbolFrame - 14) / 2, middle - 7, 14, 14);
    x += symbolFrame + spacing;

    // From the trailing edge: the size keeps its full width, then the tag, then the marks.
    const double sizeWidth =
        std::max(sizeMinimumWidth, QFontMetricsF(sizeFont()).horizontalAdvance(sizeText) + 1);
    // In a row from 0 to 400, a size of the minimum width takes 322 to 394, and the tag then ends
    // at 314.
    double right = rect.right() - 6;
    const double lineHeight = QFontMetricsF(sizeFont()).height();
    result.size = QRectF(right - sizeWidth, middle - lineHeight / 2, sizeWidth, lineHeight);
    right -= sizeWidth + spacing;
    const QSizeF tag = DispositionTag::size(item.disposition);
    const double edge = markEdge();
    const std::size_t markCount = marks(item).size();
    const double marksWidth = static_cast<double>(markCount) * (edge + spacing);
    const QFontMetricsF titleMetrics(titleFont());
    const QString title = LocationsTexts::machineText(item.title);
    // In a narrow row the title comes first: rather than cut it, the tag gives up its
    // words and keeps its colour, as a dot whose tooltip names it.
    const double withTag = right - tag.width() - spacing - x - marksWidth;
    // This is the same sum as `available` below, taken with the full tag, so a title is cut only
    // after the tag has become a dot. In the example, a 60-wide tag and no marks leave 314 - 60 -
    // 8 - 30 = 216 for the title.
    result.compactTag = titleMetrics.horizontalAdvance(title) > withTag;
    const QSizeF tagSize = result.compactTag ? QSizeF(tag.height(), tag.height()) : tag;
    result.tag =
        QRectF(right - tagSize.width(), middle - tagSize.height() / 2, tagSize.width(), tagSize.height());
    right -= tagSize.width() + spacing; // the flexible space is at least this wide

    // A very narrow row can leave less than nothing for the title; zero keeps its box from getting
    // a negative width.
    const double available = std::max(0.0, right - x - marksWidth);
    result.titleText = titleMetrics.elidedText(title, Qt::ElideMiddle, available);
    // The box shrinks to the text so that the marks follow the title directly. When the title
    // fills the available width, the last mark ends one spacing before the tag, because marksWidth
    // was held back.
    const double titleWidth = std::min(available, titleMetrics.horizontalAdvance(result.titleText));
    result.title = QRectF(x, middle - titleMetrics.height() / 2, titleWidth, titleMetrics.height());
    x += titleWidth + spacing;
    for (std::size_t i = 0; i < markCount; ++i) {
        result.marks.emplace_back(x, middle - edge / 2, edge, edge);
        x += edge + spacing;
    }
    return result;
}

SystemDataRow::SystemDataRow(const SystemDataOutlineModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model) {}

void SystemDataRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // Without an item nothing is drawn, and the return comes before save(), so the painter's saved
    // states stay balanced.
    const SystemDataItem* item = model_.item(index);
    if (!item)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    // The base class's paint is not called, so the selection background is drawn here, before the
    // parts that lie on it.
    if (selected)
        painter->fillRect(option.rect, Theme::wash.color());
    const QString sizeText = LocationsTexts::rowSize(*item, model_.unitStyle());
    const Layout parts = layout(QRectF(option.rect), *item, sizeText);

    Icons::paint(*painter, parts.symbol, symbol(item->category), Foreground::secondary());
    painter->setFont(titleFont());
    painter->setPen(Foreground::primary());
    painter->drawText(parts.title, Qt::AlignLeft | Qt::AlignVCenter, parts.titleText);
    const std::vector<Mark> list = marks(*item);
    for (std::size_t i = 0; i < list.size(); ++i)
        Icons::paint(*painter, parts.marks[i], list[i].symbol,
                     list[i].isOrange ? PlatformColor::orange.color() : Foreground::secondary());
    if (parts.compactTag)
        DispositionTag::paintDot(*painter, parts.tag, item->disposition);
    else
        DispositionTag::paint(*painter, parts.tag, item->disposition);
    const bool sized = item->allocatedBytes || item->allocatedRange;
    painter->setFont(sizeFont());
    painter->setPen(sized ? Foreground::primary() : Foreground::secondary());
    painter->drawText(parts.size, Qt::AlignRight | Qt::AlignVCenter, sizeText);
    painter->restore();
}

// Only the height is raised, to at least 26; the width is the base class's, and a taller hint
// keeps its height.
QSize SystemDataRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), static_cast<int>(rowHeight)));
    return size;
}

bool SystemDataRow::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
    const SystemDataItem* item = model_.item(index);
    if (!item || !event || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The size text takes part in the layout, since a wider one moves the tag and can turn it into
    // a dot, so it must be built as in paint().
    const Layout parts =
        layout(QRectF(option.rect), *item, LocationsTexts::rowSize(*item, model_.unitStyle()));
    const std::vector<Mark> list = marks(*item);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (parts.marks[i].contains(event->pos())) {
            QToolTip::showText(event->globalPos(), list[i].toolTip, view);
            return true;
        }
    // A full tag already shows its words, so only the dot has a tooltip. Its target reaches 2
    // further at each side and 4 further above and below.
    if (parts.compactTag && parts.tag.adjusted(-2, -4, 2, 4).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), DispositionTag::text(item->disposition), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void applySelectionColors(QAbstractItemView& view) {
    // The view is captured as a pointer held by value, because the connection keeps a copy of this
    // lambda after the function returns. With the view as context object, the connection ends when
    // the view is destroyed.
    auto apply = [target = &view] {
        QPalette palette = target->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, Theme::wash.color());
            palette.setColor(group, QPalette::HighlightedText, Foreground::primary());
        }
        target->setPalette(palette);
    };
    // The signal reports only later changes, so the first colours are set directly.
    apply();
    QObject::connect(&Appearance::shared(), &Appearance::changed, &view, apply);
}

} // namespace brevanto
