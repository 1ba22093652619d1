#include "Visualization/SunburstPane.h"

#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Explorer/ExplorerFormatting.h"
#include "Visualization/PaneRules.h"
#include "Visualization/TreemapPane.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace brevanto {
namespace {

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
    path.moveTo(center.x + segment.outerRadius * std::cos(segment.startAngle),
                center.y + segment.outerRadius * std::sin(segment.startAngle));
    path.arcTo(outer, -segment.startAngle * degrees, -sweep);
    path.arcTo(inner, -segment.endAngle * degrees, sweep);
    path.closeSubpath();
    return path;
}

std::vector<PaintedPane::AccessibleItem> SunburstPane::accessibleItems() {
    std::vector<AccessibleItem> items;
    ensureScene();
    if (!cache_.cached)
        return items;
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
        QTimer::singleShot(0, this, [this] { host().goUp(); });
        return;
    }
    PaintedPane::doubleClicked(point);
}

void SunburstPane::paintCanvas(QPainter& painter) {
    if (!cache_.cached)
        return;
    const SunburstScene& scene = *cache_.cached;
    const SunburstRings& rings = scene.rings();
    const auto selection = host().selection();
    const bool dark = darkAppearance();
    for (const SunburstScene::Arc& arc : scene.arcs()) {
        const QPainterPath path = outline(scene.path(arc), rings.center);
        painter.fillPath(path, colorOf(PaneRules::sunburstFill(arc.item)));
        if (hovered() == arc.item.id)
            painter.fillPath(path, QColor(255, 255, 255, qRound((dark ? 0.15 : 0.3) * 255)));
        if (selection.contains(arc.item.id))
            painter.strokePath(path, QPen(Foreground::primary(), 2));
        else
            painter.strokePath(path, QPen(QColor(0, 0, 0, qRound(0.18 * 255)), 0.5));
    }
    const QPointF center(rings.center.x, rings.center.y);
    QColor disc = Foreground::secondary();
    disc.setAlphaF(disc.alphaF() * 0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(center, rings.innerRadius, rings.innerRadius);
    const double side = 2 * rings.innerRadius;
    const QRectF square(center.x() - rings.innerRadius, center.y() - rings.innerRadius, side, side);
    painter.setFont(Typography::font(TextStyle::callout, QFont::DemiBold));
    painter.setPen(Foreground::primary());
    painter.drawText(square.adjusted(0.15 * side, 0.3 * side, -0.15 * side, -0.3 * side),
                     Qt::AlignCenter | Qt::TextWordWrap, centerText());
}

QString SunburstPane::centerText() const {
    if (!cache_.cached)
        return {};
    return cache_.cached->rootTitle() + QLatin1Char('\n') +
           ExplorerFormatting::bytes(cache_.cached->rootBytes(), host().unitStyle());
}

} // namespace brevanto
