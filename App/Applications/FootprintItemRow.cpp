/*
 * Draws one collapsed list item as a single widget: texts go in at construction, are measured
 * once, and the cached widths then serve both layout and painting. The wrapping test is shared by
 * the height calculation and the painter, so a second caption line is drawn just when the height
 * has allowed for it. The button's checked flag is the only open or closed state, and the chevron
 * and the accessible state are read from it. Metrics must be taken again whenever the fonts
 * change, since neither layout nor wrapping measures text itself.
 */
#include "Applications/FootprintItemRow.h"

#include "Applications/DetailParts.h"
#include "Design/FocusRing.h"
#include "Design/Icons.h"
#include "Design/Typography.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace brevanto {

// The values fill the struct by position as name, caption and size, so reordering its fields would
// silently swap fonts.
FootprintItemRow::Fonts FootprintItemRow::Fonts::current() {
    return {Typography::font(TextStyle::callout), Typography::font(TextStyle::caption),
            Typography::font(TextStyle::caption, true)};
}

// The texts are moved into the members first; everything below reads the members, as the
// parameters are already emptied.
FootprintItemRow::FootprintItemRow(RawPath path, Texts texts, bool expanded, const Fonts& fonts,
                                   QWidget* parent)
    : QAbstractButton(parent)
    , path_(std::move(path))
    , texts_(std::move(texts)) {
    Accessibility::install();
    setObjectName(QStringLiteral("applications.item"));
    setCheckable(true);
    setChecked(expanded);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QString::fromStdString(path_.displayString()));
    QStringList spoken{texts_.name, texts_.kind};
    // An item without a share is left out of the spoken name, which would otherwise hold two
    // commas in a row.
    if (!texts_.share.isEmpty())
        spoken.append(texts_.share);
    spoken.append(texts_.size);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setAccessibleDescription(expanded ? QStringLiteral("Hide details") : QStringLiteral("Show details"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this flag a layout would not ask heightForWidth, and a wrapped share would have no
    // line of its own.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    measure(fonts);
}

// Names differ from row to row and are measured directly; kind, share and size repeat across rows
// and go through the shared width cache. The size's width is rounded up, say 47.3 to 48, because
// the text is later drawn in a box of exactly that width.
void FootprintItemRow::measure(const Fonts& fonts) {
    Metrics& m = metrics_;
    m.fonts = fonts;
    const QFontMetricsF name(fonts.name), caption(fonts.caption);
    m.nameHeight = name.height();
    m.captionHeight = caption.height();
    m.nameWidth = name.horizontalAdvance(texts_.name);
    m.kindWidth = DetailParts::repeatedAdvance(fonts.caption, texts_.kind);
    m.shareWidth = texts_.share.isEmpty() ? 0 : DetailParts::repeatedAdvance(fonts.caption, texts_.share);
    m.sizeWidth = std::ceil(DetailParts::repeatedAdvance(fonts.size, texts_.size));
}

void FootprintItemRow::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        measure(Fonts::current());
        // The hints come from the metrics just replaced, so the layout has to ask for them again.
        updateGeometry();
    }
}

void FootprintItemRow::addAccessibleState(QAccessible::State& state) const {
    state.expandable = true;
    state.expanded = isChecked();
    state.collapsed = !isChecked();
}

// Room is what remains between the text's left edge (16 + 4 + 16 + 4 = 40) and the size. At width
// 300 with a size 50 wide it is 300 - 40 - 4 - 50 = 206: a kind of 90 and a share of 70 need 166
// and stay on one line, while a share of 120 needs 216 and wraps.
bool FootprintItemRow::shareWraps(int width) const {
    if (texts_.share.isEmpty())
        return false;
    const double room = width - textLeft() - spacing - metrics_.sizeWidth;
    return metrics_.kindWidth + kindSpacing + metrics_.shareWidth > room;
}

// With a name 16 high and captions 13 high this gives 16 + 1 + 13 = 30, or 44 when the share
// wraps. The result is never less than the symbol column.
int FootprintItemRow::heightForWidth(int width) const {
    double height = metrics_.nameHeight + 1 + metrics_.captionHeight;
    if (shareWraps(width))
        height += 1 + metrics_.captionHeight;
    return static_cast<int>(std::ceil(std::max(height, column)));
}

// Only the name and size set the preferred width, so the share may still wrap at it; the height is
// therefore asked for that same width.
QSize FootprintItemRow::sizeHint() const {
    const int width =
        static_cast<int>(std::ceil(textLeft() + metrics_.nameWidth + spacing + metrics_.sizeWidth));
    return {width, heightForWidth(width)};
}

// At width 0 the room is negative, so a share that is present counts as wrapped and the minimum
// height is that of the tallest form.
QSize FootprintItemRow::minimumSizeHint() const {
    return {static_cast<int>(textLeft() + metrics_.sizeWidth), heightForWidth(0)};
}

void FootprintItemRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont& name = metrics_.fonts.name;
    const QFont& caption = metrics_.fonts.caption;
    const QFontMetricsF nameMetrics(name), captionMetrics(caption);
    const double sizeWidth = metrics_.sizeWidth;
    const QColor secondary = TextColor::secondary().resolve();
    if (isDown())
        painter.setOpacity(0.8);

    // The chevron, turned down while the details show, and the kind's symbol.
    const QPointF chevron(column / 2, nameMetrics.height() / 2);
    painter.save();
    // Moving the origin to the chevron's centre makes the quarter turn spin it in place; the
    // restore afterwards keeps the symbol and texts upright.
    painter.translate(chevron);
    if (isChecked())
        painter.rotate(90);
    Icons::paint(painter, QRectF(-chevronEdge / 2, -chevronEdge / 2, chevronEdge, chevronEdge),
                 "chevron.right", secondary);
    painter.restore();
    Icons::paint(painter,
                 QRectF(column + spacing + (column - symbolEdge) / 2, (nameMetrics.height() - symbolEdge) / 2,
                        symbolEdge, symbolEdge),
                 texts_.symbol, secondary);

    const double sizeLeft = width() - sizeWidth;
    // In a very narrow row the size would start left of the texts; the clamp then gives the name
    // and kind a box of zero width, never a negative one.
    const double right = std::max(textLeft(), sizeLeft - spacing);
    painter.setFont(name);
    painter.setPen(TextColor::primary().resolve());
    const QRectF nameBox(textLeft(), 0, right - textLeft(), nameMetrics.height());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(texts_.name, Qt::ElideMiddle, nameBox.width()));

    painter.setFont(caption);
    double y = nameMetrics.height() + 1;
    painter.setPen(secondary);
    const QRectF kindBox(textLeft(), y, right - textLeft(), captionMetrics.height());
    painter.drawText(kindBox, Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(texts_.kind, Qt::ElideRight, kindBox.width()));
    if (!texts_.share.isEmpty()) {
        double x = textLeft() + metrics_.kindWidth + kindSpacing;
        // Asking the same question as heightForWidth keeps the painted lines in step with the
        // height reserved for them.
        if (shareWraps(width())) {
            x = textLeft();
            y += captionMetrics.height() + 1;
        }
        painter.setPen(TextColor::role(texts_.shareColor).resolve());
        const QRectF shareBox(x, y, std::max(0.0, right - x), captionMetrics.height());
        painter.drawText(shareBox, Qt::AlignLeft | Qt::AlignVCenter,
                         captionMetrics.elidedText(texts_.share, Qt::ElideRight, shareBox.width()));
    }

    painter.setFont(metrics_.fonts.size);
    painter.setPen(secondary);
    painter.drawText(QRectF(sizeLeft, 0, sizeWidth, nameMetrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                     texts_.size);
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 4);
}

} // namespace brevanto
