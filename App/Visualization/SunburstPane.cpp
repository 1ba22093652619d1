/*
 * Draws the cached scene as ring segments around a disc and answers hits, hover lookups and
 * accessibility queries from that same scene. ensureScene() fills the cache under a key made from
 * the tree and the canvas size; painting and hit-testing only read it and yield nothing while it
 * is empty. outline() is the geometry shared by painting, label fitting and accessible rectangles.
 * Each painting draws the segments, then the disc, then the names, and records the labels it
 * placed.
 */
#include "Visualization/SunburstPane.h"

#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Explorer/ExplorerFormatting.h"
#include "Visualization/PaneRules.h"
#include "Visualization/TreemapPane.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace brevanto {
namespace {

// Segments hold radians, Qt's arcs and rotations take degrees.
constexpr double degrees = 180 / std::numbers::pi;

QRectF rectOf(const LayoutRect& r) {
    return {r.x, r.y, r.width, r.height};
}

} // namespace

SunburstPane::SunburstPane(VisualPaneHost& host, QWidget* parent)
    : PaintedPane(host, PaneRules::sunburstHint, PaneRules::sunburstPadding, parent) {
    setObjectName(QStringLiteral("explorer.sunburst"));
}

void SunburstPane::ensureScene() {
    const auto& tree = host().visual();
    if (!tree)
        return;
    const QSizeF size = canvasRect().size();
    if (rebuildUnlessCurrent(cache_, PaneRules::cacheKey(*tree, size),
                             [&] { return SunburstScene(*tree, size); }))
        countBuild();
}

std::optional<VisualItem> SunburstPane::hitItem(QPointF point) const {
    if (!cache_.cached)
        return std::nullopt;
    if (const SunburstScene::Arc* arc = cache_.cached->hit(point))
        return arc->item;
    return std::nullopt;
}

std::optional<VisualItem> SunburstPane::itemWithID(std::int64_t id) const {
    if (cache_.cached)
        for (const SunburstScene::Arc& arc : cache_.cached->arcs())
            if (arc.item.id == id)
                return arc.item;
    return std::nullopt;
}

QString SunburstPane::accessibleName() const {
    const auto& tree = host().visual();
    return QStringLiteral("Sunburst of ") +
           (tree ? QString::fromStdString(tree->root.displayName) : QString());
}

QPainterPath SunburstPane::outline(const SunburstRings::Segment& segment, LayoutPoint center) {
    // Qt counts angles counter-clockwise in degrees; the segment's grow clockwise on screen.
    QPainterPath path;
    const QRectF outer = rectOf(segment.outerBounds);
    const QRectF inner = rectOf(segment.innerBounds);
    const double sweep = (segment.endAngle - segment.startAngle) * degrees;
    // Start on the outer circle; without this move arcTo would first draw a line from the path's
    // origin at (0, 0).
    path.moveTo(center.x + segment.outerRadius * std::cos(segment.startAngle),
                center.y + segment.outerRadius * std::sin(segment.startAngle));
    // Both signs flip: a segment from 0 to a quarter turn, right to bottom on screen, becomes
    // start 0 and sweep -90.
    path.arcTo(outer, -segment.startAngle * degrees, -sweep);
    // The inner arc runs back from end to start. arcTo adds the straight side leading to it, and
    // closing the path adds the other.
    path.arcTo(inner, -segment.endAngle * degrees, sweep);
    path.closeSubpath();
    return path;
}

std::optional<SunburstPane::Placement> SunburstPane::placeLabel(const SunburstRings::Segment& segment,
                                                                LayoutPoint center, QSizeF text) {
    // The middle is taken in angle and radius, not from the bounding box, whose centre can lie
    // outside a long curved segment.
    const double middle = (segment.startAngle + segment.endAngle) / 2;
    const double radius = (segment.innerRadius + segment.outerRadius) / 2;
    const QPointF at(center.x + radius * std::cos(middle), center.y + radius * std::sin(middle));
    const QPainterPath shape = outline(segment, center);
    const QRectF box(-text.width() / 2 - 1, -text.height() / 2 - 1, text.width() + 2, text.height() + 2);
    // Turned to read from the left: never more than a quarter turn either way.
    auto upright = [](double turn) {
        // remainder() brings the turn into -180 to 180, then a half turn is taken off or added
        // beyond 90. A middle of 135 degrees gives 225 along the ring, which becomes -135 and then
        // 45.
        turn = std::remainder(turn, 360.0);
        return turn > 90 ? turn - 180 : turn < -90 ? turn + 180 : turn;
    };
    // The order is the preference: level, along the ring, across it. The first turn that fits
    // wins.
    for (double turn : {0.0, upright(middle * degrees + 90), upright(middle * degrees)}) {
        // The segment seen from the label's own frame, where the label is level.
        QTransform frame;
        frame.translate(at.x(), at.y());
        frame.rotate(turn);
        // The frame maps label coordinates to the canvas, so its inverse brings the segment to the
        // label. The segment is turned rather than the box because contains() takes only an
        // unrotated rectangle.
        if (frame.inverted().map(shape).contains(box))
            return Placement{at, turn};
    }
    return std::nullopt;
}

std::vector<PaintedPane::AccessibleItem> SunburstPane::accessibleItems() {
    std::vector<AccessibleItem> items;
    // A client may ask before the first painting, so the scene is brought up to date here.
    ensureScene();
    if (!cache_.cached)
        return items;
    // Outlines are in canvas coordinates; adding the canvas corner gives the pane coordinates that
    // AccessibleItem requires.
    const QPointF origin = canvasRect().topLeft();
    const SunburstScene& scene = *cache_.cached;
    for (const SunburstScene::Arc& arc : scene.arcs())
        if (arc.item.depth == 1)
            items.push_back(
                {arc.item, outline(scene.path(arc), scene.rings().center).boundingRect().translated(origin)});
    return items;
}

void SunburstPane::doubleClicked(QPointF point) {
    if (!cache_.cached)
        return;
    const SunburstRings& rings = cache_.cached->rings();
    if (std::hypot(point.x() - rings.center.x, point.y() - rings.center.y) < rings.innerRadius) {
        // Going up waits for the event loop, so the tree is not replaced inside the pane's own
        // mouse handler. With the pane as context, the call is dropped if the pane is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { host().goUp(); });
        return;
    }
    PaintedPane::doubleClicked(point);
}

void SunburstPane::paintCanvas(QPainter& painter) {
    // Cleared before the early return, so labels() is empty when no scene was drawn.
    labels_.clear();
    if (!cache_.cached)
        return;
    const SunburstScene& scene = *cache_.cached;
    const SunburstRings& rings = scene.rings();
    const auto selection = host().selection();
    const bool dark = darkAppearance();
    for (const SunburstScene::Arc& arc : scene.arcs()) {
        const QPainterPath path = outline(scene.path(arc), rings.center);
        painter.fillPath(path, colorOf(PaneRules::sunburstFill(arc.item)));
        // The hover veil is white over the fill and weaker in dark appearance, where white stands
        // out more.
        if (hovered() == arc.item.id)
            painter.fillPath(path, QColor(255, 255, 255, qRound((dark ? 0.15 : 0.3) * 255)));
        if (selection.contains(arc.item.id))
            painter.strokePath(path, QPen(Foreground::primary(), 2));
        else
            painter.strokePath(path, QPen(QColor(0, 0, 0, qRound(0.18 * 255)), 0.5));
    }
    // Runs before the segment names so that the centre's entry comes first in labels_.
    paintCenter(painter, rings);

    // Every segment that holds its name carries it, with its size below where that fits
    // too; the outlines are all drawn by now, so none crosses a label.
    const QFont first = Typography::font(TextStyle::caption, QFont::Medium);
    const QFont deeper = Typography::font(TextStyle::caption2);
    // Set again because paintCenter() leaves the painter without a pen when no text fits the disc.
    painter.setPen(Foreground::primary());
    for (const SunburstScene::Arc& arc : scene.arcs()) {
        if (!arc.item.node)
            continue;
        const QFont& font = arc.item.depth == 1 ? first : deeper;
        const QFontMetricsF metrics(font);
        const QString title = arc.item.title;
        const QString withSize =
            title + QLatin1Char('\n') + ExplorerFormatting::bytes(arc.item.bytes, host().unitStyle());
        for (const QString& text : {withSize, title}) {
            // The huge rectangle keeps the measurement free of any width limit, so only the
            // explicit line break splits the text.
            const QSizeF size = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignCenter, text).size();
            if (auto placement = placeLabel(scene.path(arc), rings.center, size)) {
                // Translation and rotation accumulate on the painter, so each label restores the
                // state before the next one.
                painter.save();
                painter.translate(placement->center);
                painter.rotate(placement->rotation);
                painter.setFont(font);
                painter.drawText(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                                 Qt::AlignCenter, text);
                painter.restore();
                labels_.push_back({arc.item.id, text, *placement});
                break;
            }
        }
    }
}

void SunburstPane::paintCenter(QPainter& painter, const SunburstRings& rings) {
    const QPointF center(rings.center.x, rings.center.y);
    QColor disc = Foreground::secondary();
    disc.setAlphaF(disc.alphaF() * 0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(center, rings.innerRadius, rings.innerRadius);
    // The square inside the disc; the name gives up its middle before the size goes.
    const double side = rings.innerRadius * std::numbers::sqrt2;
    // A radius of 50 gives a side of about 70.7, the largest square whose corners stay within the
    // disc.
    const QRectF square(center.x() - side / 2, center.y() - side / 2, side, side);
    const QString size = ExplorerFormatting::bytes(cache_.cached->rootBytes(), host().unitStyle());
    for (TextStyle style : {TextStyle::callout, TextStyle::caption, TextStyle::caption2}) {
        const QFont font = Typography::font(style, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        // The size decides the font: styles are tried in turn until it fits. If none fits, the
        // disc stays blank and no centre label is recorded.
        if (metrics.horizontalAdvance(size) > side || metrics.height() > side)
            continue;
        QString text = size;
        if (2 * metrics.height() <= side) {
            const QString title = metrics.elidedText(cache_.cached->rootTitle(), Qt::ElideMiddle, side);
            // A title elided to a lone ellipsis says nothing, so the size then stands alone.
            if (!title.isEmpty() && title != QString(QChar(0x2026)))
                text = title + QLatin1Char('\n') + size;
        }
        painter.setFont(font);
        painter.setPen(Foreground::primary());
        painter.drawText(square, Qt::AlignCenter, text);
        labels_.push_back({0, text, {center, 0}});
        return;
    }
}

QString SunburstPane::centerText() const {
    if (!cache_.cached)
        return {};
    // Gives the title in full, even where the painted disc shortens or omits it.
    return cache_.cached->rootTitle() + QLatin1Char('\n') +
           ExplorerFormatting::bytes(cache_.cached->rootBytes(), host().unitStyle());
}

} // namespace brevanto
