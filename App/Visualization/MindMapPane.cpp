#include "Visualization/MindMapPane.h"

#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Explorer/ExplorerFormatting.h"
#include "Visualization/PaneRules.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace brevanto {
namespace {

/// Labels are measured within this size.
constexpr QSizeF labelProposal(180, 30);
/// Below the first ring a disc needs this radius for a label.
constexpr double labelledRadius = 6;

QPointF pointOf(LayoutPoint p) {
    return {p.x, p.y};
}

} // namespace

bool MindMapLabels::wanted(int depth, double radius) {
    return depth == 1 || (depth > 1 && radius >= labelledRadius);
}

QRectF MindMapLabels::square(QPointF position, double radius) {
    return {position.x() - radius, position.y() - radius, 2 * radius, 2 * radius};
}

std::vector<std::size_t> MindMapLabels::order(const std::vector<Node>& nodes) {
    std::vector<std::size_t> order(nodes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (nodes[a].depth != nodes[b].depth)
            return nodes[a].depth < nodes[b].depth;
        return nodes[a].weight > nodes[b].weight;
    });
    return order;
}

std::vector<std::optional<QRectF>> MindMapLabels::place(const std::vector<Node>& nodes,
                                                        std::optional<QRectF> bounds) {
    std::vector<QRectF> squares;
    squares.reserve(nodes.size());
    for (const Node& node : nodes)
        squares.push_back(square(node.position, node.radius));
    std::vector<std::optional<QRectF>> result(nodes.size());
    std::vector<QRectF> placed;
    for (const std::size_t i : order(nodes)) {
        const Node& node = nodes[i];
        if (!wanted(node.depth, node.radius))
            continue;
        const QRectF& r = squares[i];
        const double w = node.text.width();
        const double h = node.text.height();
        const QPointF p = node.position;
        // The right-hand half of the rings, top and bottom included, labels to the right.
        const bool right = std::sin(node.angle) >= 0;
        const QRectF beside(right ? r.right() + 4 : r.left() - 4 - w, p.y() - h / 2, w, h);
        const QRectF below(p.x() - w / 2, r.bottom() + 3, w, h);
        const QRectF outward(right ? p.x() - 6 : p.x() - w + 6, r.bottom() + 3, w, h);
        const QRectF above(p.x() - w / 2, r.top() - 3 - h, w, h);
        const std::vector<QRectF> candidates =
            node.depth == 1 ? std::vector{below, outward, above, beside} : std::vector{beside, below, above};
        for (const QRectF& candidate : candidates) {
            if (bounds && !bounds->contains(candidate))
                continue;
            const auto meets = [&](const QRectF& other) { return candidate.intersects(other); };
            if (std::any_of(placed.begin(), placed.end(), meets))
                continue;
            const QRectF inner = candidate.adjusted(1, 1, -1, -1);
            bool free = true;
            for (std::size_t j = 0; free && j < squares.size(); ++j)
                free = j == i || !inner.intersects(squares[j]);
            if (!free)
                continue;
            placed.push_back(candidate);
            result[i] = candidate;
            break;
        }
    }
    return result;
}

MindMapCanvas::MindMapCanvas(VisualPaneHost& host, QWidget* parent)
    : SceneCanvas(host, QStringLiteral("Mind map of "), parent) {}

std::optional<std::size_t> MindMapCanvas::hitIndex(QPointF point) const {
    return cache_.cached ? cache_.cached->hit(point) : std::nullopt;
}

std::optional<VisualItem> MindMapCanvas::hitItem(QPointF point) const {
    const auto index = hitIndex(point);
    if (!index)
        return std::nullopt;
    auto item = itemAt(*index);
    if (item && item->depth == 0)
        item->node.reset();
    return item;
}

VisualItem MindMapCanvas::itemOf(const MindMapScene::Item& sceneItem) {
    VisualItem item;
    item.id = sceneItem.file ? sceneItem.file->id : -1;
    item.node = sceneItem.file;
    item.title = sceneItem.title;
    item.bytes = sceneItem.node.weight;
    item.depth = sceneItem.node.depth;
    item.colorIndex = sceneItem.topIndex;
    return item;
}

std::optional<VisualItem> MindMapCanvas::itemAt(std::size_t index) const {
    if (!cache_.cached || index >= cache_.cached->items().size())
        return std::nullopt;
    return itemOf(cache_.cached->items()[index]);
}

std::vector<PaintedPane::AccessibleItem> MindMapCanvas::accessibleItems() {
    std::vector<AccessibleItem> items;
    ensureScene();
    if (!cache_.cached)
        return items;
    const QPointF origin = canvasRect().topLeft();
    for (const MindMapScene::Item& item : cache_.cached->items())
        if (item.node.depth == 1)
            items.push_back(
                {itemOf(item),
                 MindMapLabels::square(pointOf(item.node.position), item.node.radius).translated(origin)});
    return items;
}

QPainterPath MindMapCanvas::link(QPointF parent, QPointF child) {
    QPainterPath path(parent);
    path.quadTo(QPointF((parent.x() + child.x()) / 2, parent.y()), child);
    return path;
}

QPainterPath MindMapCanvas::ring(const QRectF& square) {
    QPainterPath circle;
    circle.addEllipse(square);
    QPainterPathStroker band;
    band.setWidth(2);
    band.setCapStyle(Qt::FlatCap);
    band.setJoinStyle(Qt::MiterJoin);
    band.setMiterLimit(10);
    return band.createStroke(circle);
}

void MindMapCanvas::paintCanvas(QPainter& painter) {
    labels_.clear();
    if (!cache_.cached)
        return;
    const auto selection = host().selection();
    const Date now = Date::now();
    const auto& items = cache_.cached->items();

    for (const MindMapScene::Item& item : items) {
        if (!item.node.parentIndex)
            continue;
        const MindMapScene::Item& parent = items[static_cast<std::size_t>(*item.node.parentIndex)];
        painter.strokePath(
            link(pointOf(parent.node.position), pointOf(item.node.position)),
            QPen(resolve(colorOf(item.file, item.topIndex, now), 0.45), item.node.depth == 1 ? 2 : 1));
    }

    std::vector<MindMapLabels::Node> nodes;
    nodes.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MindMapScene::Item& item = items[i];
        const QRectF square = MindMapLabels::square(pointOf(item.node.position), item.node.radius);
        QPainterPath disc;
        disc.addEllipse(square);
        if (!item.file && item.node.depth > 0)
            painter.fillPath(disc, Theme::other.color(0.5));
        else if (item.node.depth == 0)
            painter.fillPath(disc, Theme::accent.color());
        else
            painter.fillPath(disc, resolve(colorOf(item.file, item.topIndex, now)));
        if (hoveredIndex() == i || (item.file && selection.contains(item.file->id)))
            painter.strokePath(ring(square), QPen(Foreground::primary(), 1));
        nodes.push_back({item.node.depth,
                         pointOf(item.node.position),
                         item.node.radius,
                         item.node.angle,
                         item.node.weight,
                         {}});
    }

    // Only the texts of discs that may carry one are measured.
    std::vector<std::optional<FittedText>> texts(items.size());
    std::vector<QString> strings(items.size());
    const QFont first = Typography::font(TextStyle::caption, QFont::Medium);
    const QFont deeper = Typography::font(TextStyle::caption2);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!MindMapLabels::wanted(nodes[i].depth, nodes[i].radius))
            continue;
        strings[i] = items[i].title + QStringLiteral(" · ") +
                     ExplorerFormatting::bytes(items[i].node.weight, host().unitStyle());
        texts[i].emplace(strings[i], nodes[i].depth == 1 ? first : deeper, labelProposal, Qt::AlignLeft);
        nodes[i].text = texts[i]->size();
    }
    // Labels may use the canvas's margin, but not pass the pane's edges or reach the
    // status line.
    const QRectF canvas = canvasRect();
    const QRectF visible(-canvas.left(), -canvas.top(), width(), canvas.bottom() + canvas.top());
    const auto placed = MindMapLabels::place(nodes, visible);
    painter.setPen(Foreground::secondary());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!placed[i])
            continue;
        painter.setFont(nodes[i].depth == 1 ? first : deeper);
        texts[i]->draw(painter, placed[i]->topLeft());
        labels_.push_back({i, *placed[i], strings[i]});
    }
}

void MindMapCanvas::doubleClicked(QPointF point) {
    const auto index = hitIndex(point);
    if (index && cache_.cached->items()[*index].node.depth == 0) {
        // Queued, as every action of a gesture; the explorer does nothing at its top folder.
        QTimer::singleShot(0, this, [this] { host().goUp(); });
        return;
    }
    ColoredCanvas::doubleClicked(point);
}

void MindMapCanvas::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}

MindMapPane::MindMapPane(VisualPaneHost& host, QWidget* parent)
    : ColoredPane(new MindMapCanvas(host), QStringLiteral("explorer.mindMap"), parent) {}

} // namespace brevanto
