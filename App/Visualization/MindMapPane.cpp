/*
 * Draws the mind map and decides where its labels go. Painting strokes the links of the cached
 * scene, fills the discs over them, measures the texts of discs that may carry one, and has each
 * label placed before drawing it on its backing. Items, label nodes, texts and placements are
 * parallel lists under one index, so none may skip an entry. Scene positions and hit tests use
 * canvas coordinates, whose origin is the top left of canvasRect().
 */
#include "Visualization/MindMapPane.h"

#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Explorer/ExplorerFormatting.h"
#include "Visualization/PaneRules.h"
#include "Visualization/SceneTitles.h"

#include <QFontMetricsF>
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
    return depth <= 1 || radius >= labelledRadius;
}

// The corner of half the text, a point added each way, must lie within the circle. A 60 by 16 text
// gives 31² + 9² = 1042, so radius 33 (1089) holds it and 32 (1024) does not.
bool MindMapLabels::fitsOnDisc(QSizeF text, double radius) {
    const double halfWidth = text.width() / 2 + 1;
    const double halfHeight = text.height() / 2 + 1;
    return halfWidth * halfWidth + halfHeight * halfHeight <= radius * radius;
}

QRectF MindMapLabels::square(QPointF position, double radius) {
    return {position.x() - radius, position.y() - radius, 2 * radius, 2 * radius};
}

std::vector<std::size_t> MindMapLabels::order(const std::vector<Node>& nodes) {
    // Indices are sorted, not the nodes, so place() can store each result at the node's own
    // position.
    std::vector<std::size_t> order(nodes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (nodes[a].depth != nodes[b].depth)
            return nodes[a].depth < nodes[b].depth;
        return nodes[a].weight > nodes[b].weight;
    });
    return order;
}

// Greedy: a placed label is never moved, so nodes earlier in order() take the room and later ones
// yield. The result has one entry per node, empty where no label was wanted or no candidate
// fitted.
std::vector<std::optional<MindMapLabels::Placed>> MindMapLabels::place(const std::vector<Node>& nodes,
                                                                       std::optional<QRectF> bounds) {
    // Discs too small for a label are obstacles as well, so every node gets a square.
    std::vector<QRectF> squares;
    squares.reserve(nodes.size());
    for (const Node& node : nodes)
        squares.push_back(square(node.position, node.radius));
    std::vector<std::optional<Placed>> result(nodes.size());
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
        // Beside a disc spanning 80 to 100, a label 60 wide starts at 104 on the right, or runs
        // from 16 to 76 on the left.
        const QRectF beside(right ? r.right() + 4 : r.left() - 4 - w, p.y() - h / 2, w, h);
        const QRectF below(p.x() - w / 2, r.bottom() + 3, w, h);
        const QRectF outward(right ? p.x() - 6 : p.x() - w + 6, r.bottom() + 3, w, h);
        const QRectF above(p.x() - w / 2, r.top() - 3 - h, w, h);
        auto onDisc = [&](QSizeF text) {
            return QRectF(p.x() - text.width() / 2, p.y() - text.height() / 2, text.width(), text.height());
        };
        // A label on its own disc covers no other disc's room: it stays inside its circle,
        // which neighbours may overlap anyway; one beside it must keep clear of them.
        struct Candidate {
            Placed placed;
            bool onItsDisc = false;
        };
        std::vector<Candidate> candidates;
        // A disc that holds its label carries it: nothing else is covered.
        if (fitsOnDisc(node.text, node.radius))
            candidates.push_back({{onDisc(node.text)}, true});
        // The order is the preference, since the first candidate to pass wins. The first ring
        // tries the side last, deeper rings try it first, and the centre does not try it.
        for (const QRectF& around : node.depth == 0   ? std::vector{below, above}
                                    : node.depth == 1 ? std::vector{below, outward, above, beside}
                                                      : std::vector{beside, below, above})
            candidates.push_back({{around}});
        // Last, so the size is given up only when every place for the whole label has failed.
        if (!node.name.isEmpty() && fitsOnDisc(node.name, node.radius))
            candidates.push_back({{onDisc(node.name), true}, true});
        for (const auto& [candidate, onItsDisc] : candidates) {
            if (bounds && !bounds->contains(candidate.rect))
                continue;
            const auto meets = [&](const QRectF& other) { return candidate.rect.intersects(other); };
            if (std::any_of(placed.begin(), placed.end(), meets))
                continue;
            // With a point off each edge, a label may overlap a neighbour's square by up to a
            // point; against other labels there is no such allowance.
            const QRectF inner = candidate.rect.adjusted(1, 1, -1, -1);
            bool free = true;
            for (std::size_t j = 0; free && !onItsDisc && j < squares.size(); ++j)
                free = j == i || !inner.intersects(squares[j]);
            if (!free)
                continue;
            placed.push_back(candidate.rect);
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
    // PaintedPane::singleClicked() clears the selection for an item without a node. The id stays,
    // so hovering still recognises the centre.
    if (item && item->depth == 0)
        item->node.reset();
    return item;
}

VisualItem MindMapCanvas::itemOf(const MindMapScene::Item& sceneItem) {
    VisualItem item;
    // Folded items all get −1, so an id cannot tell two of them apart; an index can.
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
    // The list may be asked for before any paint, so the scene is brought up to date here.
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

QString MindMapCanvas::labelTitle(const MindMapScene::Item& item) {
    return item.node.depth == 0 && item.file ? folderTitle(*item.file) : item.title;
}

QRectF MindMapCanvas::backing(const QRectF& label) {
    return label.adjusted(-2, 0, 2, 0);
}

// The control point lies halfway across at the parent's height: from (0, 0) to (100, 40) the curve
// bends at (50, 0). With both ends at the same x it is a straight line.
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
    // The stroke is returned as an outline, so stroking it again draws two circles: at 9 and 11
    // for a disc of radius 10.
    return band.createStroke(circle);
}

void MindMapCanvas::paintCanvas(QPainter& painter) {
    // Emptied before the early return, so no labels of an earlier paint remain when there is no
    // scene.
    labels_.clear();
    if (!cache_.cached)
        return;
    const auto selection = host().selection();
    const Date now = Date::now();
    const auto& items = cache_.cached->items();

    // Links come first, so the discs cover their ends. Each takes its child's colour; the centre
    // has no parent and draws none.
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
        // A folded disc has no file to take a colour from; the depth test keeps the centre out of
        // this case.
        if (!item.file && item.node.depth > 0)
            painter.fillPath(disc, Theme::other.color(0.5));
        else if (item.node.depth == 0)
            painter.fillPath(disc, Theme::accent.color());
        else
            painter.fillPath(disc, resolve(colorOf(item.file, item.topIndex, now)));
        // Hover is compared by index, which works for folded discs too; selection needs a file's
        // id.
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
    std::vector<std::optional<FittedText>> names(items.size());
    std::vector<QString> strings(items.size());
    std::vector<QString> titles(items.size());
    const QFont first = Typography::font(TextStyle::caption, QFont::Medium);
    const QFont deeper = Typography::font(TextStyle::caption2);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!MindMapLabels::wanted(nodes[i].depth, nodes[i].radius))
            continue;
        const QFont& font = nodes[i].depth <= 1 ? first : deeper;
        titles[i] = labelTitle(items[i]);
        strings[i] = titles[i] + QStringLiteral(" · ") +
                     ExplorerFormatting::bytes(items[i].node.weight, host().unitStyle());
        texts[i].emplace(strings[i], font, labelProposal, Qt::AlignLeft);
        nodes[i].text = texts[i]->size();
        // The name alone, on one line, for a disc that holds nothing longer.
        names[i].emplace(titles[i], font, QSizeF(labelProposal.width(), QFontMetricsF(font).height()),
                         Qt::AlignLeft);
        // A name shortened to fit differs from its title. It is then left empty, and place()
        // offers no name-only candidate.
        if (names[i]->shownText() == titles[i])
            nodes[i].name = names[i]->size();
    }
    // Labels may use the canvas's margin, but not pass the pane's edges or reach the
    // status line.
    const QRectF canvas = canvasRect();
    const QRectF visible(-canvas.left(), -canvas.top(), width(), canvas.bottom() + canvas.top());
    const auto placed = MindMapLabels::place(nodes, visible);
    // Each label on a backing of the canvas, so the links run under it.
    QColor backing = Theme::canvas.color();
    backing.setAlphaF(0.85f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!placed[i])
            continue;
        const QRectF& rect = placed[i]->rect;
        QPainterPath shape;
        shape.addRoundedRect(MindMapCanvas::backing(rect), 4, 4);
        painter.fillPath(shape, backing);
        painter.setPen(Foreground::secondary());
        painter.setFont(nodes[i].depth <= 1 ? first : deeper);
        const FittedText& text = placed[i]->nameOnly ? *names[i] : *texts[i];
        text.draw(painter, rect.topLeft());
        labels_.push_back({i, rect, placed[i]->nameOnly ? titles[i] : strings[i]});
    }
}

void MindMapCanvas::doubleClicked(QPointF point) {
    // An index comes back only while a scene is cached, which the dereference below relies on. The
    // centre is handled here because hitItem() strips its node, leaving nothing to activate.
    const auto index = hitIndex(point);
    if (index && cache_.cached->items()[*index].node.depth == 0) {
        // Queued, as every action of a gesture; the explorer does nothing at its top folder.
        QTimer::singleShot(0, this, [this] { host().goUp(); });
        return;
    }
    ColoredCanvas::doubleClicked(point);
}

void MindMapCanvas::keyPressEvent(QKeyEvent* event) {
    // Passes over PaintedPane's handler, which takes Space for toggleQuickLook(); QWidget ignores
    // the key, so it travels on to the parent.
    QWidget::keyPressEvent(event);
}

// mindMap() casts the canvas without a check, so the one handed over here must be a MindMapCanvas.
MindMapPane::MindMapPane(VisualPaneHost& host, QWidget* parent)
    : ColoredPane(new MindMapCanvas(host), QStringLiteral("explorer.mindMap"), parent) {}

} // namespace brevanto
