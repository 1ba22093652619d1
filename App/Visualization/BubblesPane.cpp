/*
 * Paints the circles of the cached scene and names the item at a point or an index. A bubble's
 * index in the scene is the common key: `hitIndex` finds it, `itemAt` turns it into a status line
 * item, and `paintCanvas` compares it with the hovered index and stores it with each label drawn.
 * These methods read the cache without filling it, so without a scene they yield nothing;
 * `accessibleItems` asks for the scene itself.
 */
#include "Visualization/BubblesPane.h"

#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Explorer/ExplorerFormatting.h"
#include "Visualization/PaneRules.h"

#include <QPainter>
#include <QPainterPath>

namespace brevanto {
namespace {

/// Every bubble's label is measured within this share of its width and this height.
constexpr double labelWidthShare = 0.8;
constexpr double labelHeight = 40;
/// A bubble this wide or narrower gets no label (its text is never measured).
constexpr double labelledWidth = 56;

QRectF squareOf(const PackedCircle<std::int64_t>& circle) {
    return {circle.center.x - circle.radius, circle.center.y - circle.radius, 2 * circle.radius,
            2 * circle.radius};
}

} // namespace

BubblesCanvas::BubblesCanvas(VisualPaneHost& host, QWidget* parent)
    : SceneCanvas(host, QStringLiteral("Bubbles of "), parent) {}

std::optional<std::size_t> BubblesCanvas::hitIndex(QPointF point) const {
    if (!cache_.cached)
        return std::nullopt;
    // The pointer returned lies inside the vector behind `bubbles()`, so its distance from the
    // first element is the index.
    if (const BubbleScene::Bubble* bubble = cache_.cached->hit(point))
        return static_cast<std::size_t>(bubble - cache_.cached->bubbles().data());
    return std::nullopt;
}

VisualItem BubblesCanvas::itemOf(const BubbleScene::Bubble& bubble) {
    VisualItem item;
    // Folded bubbles all share −1, so an identifier cannot tell two of them apart; the index can.
    item.id = bubble.node ? bubble.node->id : -1;
    item.node = bubble.node;
    item.title = bubble.title;
    item.bytes = bubble.circle.weight;
    item.depth = bubble.circle.depth;
    item.colorIndex = bubble.topIndex;
    return item;
}

std::optional<VisualItem> BubblesCanvas::itemAt(std::size_t index) const {
    // A hovered index may date from an earlier scene with more bubbles, hence the check against
    // the present count.
    if (!cache_.cached || index >= cache_.cached->bubbles().size())
        return std::nullopt;
    return itemOf(cache_.cached->bubbles()[index]);
}

std::vector<PaintedPane::AccessibleItem> BubblesCanvas::accessibleItems() {
    std::vector<AccessibleItem> items;
    ensureScene();
    if (!cache_.cached)
        return items;
    const QPointF origin = canvasRect().topLeft();
    // Only the first level is reported, its squares moved from canvas to pane coordinates.
    for (const BubbleScene::Bubble& bubble : cache_.cached->bubbles())
        if (bubble.circle.depth == 1)
            items.push_back({itemOf(bubble), squareOf(bubble.circle).translated(origin)});
    return items;
}

QString BubblesCanvas::accessibleText(const VisualItem& item) const {
    return PaneRules::titleAndSize(item, host().unitStyle());
}

bool BubblesCanvas::labelled(const BubbleScene::Bubble& bubble) {
    // Repeats the conditions that `paintCanvas` and `drawLabel` test, so change them together. A
    // radius of 28 is exactly 56 wide and gets no label. True is no promise of one: `drawLabel`
    // still drops text that is too wide.
    return (!bubble.hasChildren || bubble.circle.depth == 1) && 2 * bubble.circle.radius > labelledWidth;
}

void BubblesCanvas::paintCanvas(QPainter& painter) {
    labels_.clear();
    if (!cache_.cached)
        return;
    const auto selection = host().selection();
    const bool dark = darkAppearance();
    const Date now = Date::now();
    const auto& bubbles = cache_.cached->bubbles();
    // A bubble comes directly before those inside it, so painting in order lays the inner ones
    // over the outer one's fill.
    for (std::size_t i = 0; i < bubbles.size(); ++i) {
        const BubbleScene::Bubble& bubble = bubbles[i];
        const QRectF square = squareOf(bubble.circle);
        QPainterPath path;
        path.addEllipse(square);
        const ExploreColor base = colorOf(bubble.node, bubble.topIndex, now);
        const bool isFolder = bubble.node && bubble.node->kind == NodeKind::directory;
        if (!bubble.node)
            painter.fillPath(path, Theme::other.color(0.25));
        else
            painter.fillPath(path, resolve(base, isFolder ? 0.18 : 0.75));
        // A white veil over the fill: alpha 31 of 255 in the dark appearance, 64 in the light one.
        if (hoveredIndex() == i)
            painter.fillPath(path, QColor(255, 255, 255, qRound((dark ? 0.12 : 0.25) * 255)));
        // The selection outline takes the place of the usual one. A folded bubble has no node, so
        // it never gets it.
        if (bubble.node && selection.contains(bubble.node->id))
            painter.strokePath(path, QPen(Foreground::primary(), 2));
        else if (isFolder)
            painter.strokePath(path, QPen(resolve(base, 0.6), 1));
        else
            painter.strokePath(path, QPen(resolve(base, 0.3), 0.5));
        if (!bubble.hasChildren || bubble.circle.depth == 1)
            drawLabel(painter, i, square, bubble.hasChildren);
    }
}

// With `atTop` the label is the title alone, 6 below the upper edge, leaving the middle to the
// bubbles inside. Otherwise title and size stand centred.
void BubblesCanvas::drawLabel(QPainter& painter, std::size_t index, const QRectF& rect, bool atTop) {
    if (rect.width() <= labelledWidth)
        return;
    const BubbleScene::Bubble& bubble = cache_.cached->bubbles()[index];
    const QString text = atTop ? bubble.title
                               : bubble.title + QLatin1Char('\n') +
                                     ExplorerFormatting::bytes(bubble.circle.weight, host().unitStyle());
    const QFont font = bubble.circle.depth == 1 ? Typography::font(TextStyle::caption, QFont::Medium)
                                                : Typography::font(TextStyle::caption2);
    const double widthLimit = labelWidthShare * rect.width();
    const FittedText fitted(text, font, QSizeF(widthLimit, labelHeight), Qt::AlignHCenter);
    const QSizeF size = fitted.size();
    // Wrapping breaks only between words, so one long word can exceed the limit: in a bubble 100
    // wide, anything over 80. Such a label is left out, and `labels_` gets no entry for it.
    if (size.width() > widthLimit)
        return;
    const double top = atTop ? rect.top() + 6 : rect.center().y() - size.height() / 2;
    const QRectF placed(rect.center().x() - size.width() / 2, top, size.width(), size.height());
    painter.setFont(font);
    painter.setPen(Foreground::primary());
    fitted.draw(painter, placed.topLeft());
    labels_.push_back({index, placed, text});
}

// The canvas is made without a parent; the `ColoredPane` constructor adopts it.
BubblesPane::BubblesPane(VisualPaneHost& host, QWidget* parent)
    : ColoredPane(new BubblesCanvas(host), QStringLiteral("explorer.bubbles"), parent) {}

} // namespace brevanto
