/*
 * Draws a folder tree as nested rectangles and answers which item lies under a point or has a
 * given id. `ensureScene` fills a cache with the tiles for the current tree and canvas size, and
 * painting, hit tests and lookups read that cache, finding nothing while it is empty. Tiles are
 * painted in list order and searched backwards, so a hit names the tile on top.
 */
#include "Visualization/TreemapPane.h"

#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Explorer/ExplorerFormatting.h"
#include "Visualization/PaneRules.h"

#include <QPainter>
#include <QPainterPath>

namespace brevanto {

// Gray is handled after the switch, so the function returns a colour whatever the role.
QColor colorOf(const PaneFill& fill) {
    switch (fill.role) {
    case PaneFill::Role::series:
        return Theme::seriesColor(fill.seriesIndex).color(fill.opacity);
    case PaneFill::Role::other:
        return Theme::other.color(fill.opacity);
    case PaneFill::Role::gray:
        break;
    }
    QColor gray(Qt::gray);
    gray.setAlphaF(static_cast<float>(fill.opacity));
    return gray;
}

TreemapPane::TreemapPane(VisualPaneHost& host, QWidget* parent)
    : PaintedPane(host, PaneRules::treemapHint, PaneRules::treemapPadding, parent) {
    setObjectName(QStringLiteral("explorer.treemap"));
}

// Without a tree the cache is left as it is. The key covers the tree and the canvas size, so a
// resize rebuilds the tiles, and a build is counted only when one took place.
void TreemapPane::ensureScene() {
    const auto& tree = host().visual();
    if (!tree)
        return;
    const QSizeF size = canvasRect().size();
    if (rebuildUnlessCurrent(cache_, PaneRules::cacheKey(*tree, size),
                             [&] { return TreemapScene::build(*tree, size); }))
        countBuild();
}

const TreemapTileShape* TreemapPane::hit(const std::vector<TreemapTileShape>& tiles, QPointF point) {
    for (auto tile = tiles.rbegin(); tile != tiles.rend(); ++tile) {
        const LayoutRect& r = tile->rect;
        // Left and top edges belong to the tile, right and bottom edges do not: of two tiles
        // spanning 0 to 100 and 100 to 200, x = 100 hits only the second.
        if (point.x() >= r.x && point.x() < r.x + r.width && point.y() >= r.y && point.y() < r.y + r.height)
            return &*tile;
    }
    return nullptr;
}

std::optional<VisualItem> TreemapPane::hitItem(QPointF point) const {
    if (!cache_.cached)
        return std::nullopt;
    if (const TreemapTileShape* tile = hit(*cache_.cached, point))
        return tile->item;
    return std::nullopt;
}

std::optional<VisualItem> TreemapPane::itemWithID(std::int64_t id) const {
    if (cache_.cached)
        for (const TreemapTileShape& tile : *cache_.cached)
            if (tile.item.id == id)
                return tile.item;
    return std::nullopt;
}

QString TreemapPane::accessibleName() const {
    const auto& tree = host().visual();
    return QStringLiteral("Treemap of ") +
           (tree ? QString::fromStdString(tree->root.displayName) : QString());
}

// Builds the scene first, since it may be asked for before any painting. Only tiles at depth 1 are
// listed, moved from canvas to pane coordinates.
std::vector<PaintedPane::AccessibleItem> TreemapPane::accessibleItems() {
    std::vector<AccessibleItem> items;
    ensureScene();
    if (!cache_.cached)
        return items;
    const QPointF origin = canvasRect().topLeft();
    for (const TreemapTileShape& tile : *cache_.cached)
        if (tile.item.depth == 1)
            items.push_back(
                {tile.item,
                 QRectF(tile.rect.x, tile.rect.y, tile.rect.width, tile.rect.height).translated(origin)});
    return items;
}

QRectF TreemapPane::insetRect(const TreemapTileShape& tile) {
    return QRectF(tile.rect.x, tile.rect.y, tile.rect.width, tile.rect.height).adjusted(0.5, 0.5, -0.5, -0.5);
}

void TreemapPane::paintCanvas(QPainter& painter) {
    if (!cache_.cached)
        return;
    const auto selection = host().selection();
    const bool dark = darkAppearance();
    // The pale fills of the light appearance need a firmer line to keep a folder's tiles
    // apart from it and from each other.
    const QPen edge =
        dark ? QPen(QColor(0, 0, 0, qRound(0.15 * 255)), 0.5) : QPen(QColor(0, 0, 0, qRound(0.4 * 255)), 1);
    for (const TreemapTileShape& tile : *cache_.cached) {
        const QRectF r = insetRect(tile);
        // Measured after the inset, so a tile must be more than 1.5 wide and high to be drawn; one
        // of 1.4 leaves 0.4 and is skipped.
        if (!(r.width() > 0.5 && r.height() > 0.5))
            continue;
        QPainterPath path;
        const double radius = PaneRules::cornerRadius(tile.item.depth);
        path.addRoundedRect(r, radius, radius);
        painter.fillPath(path, colorOf(PaneRules::treemapFill(tile.item)));
        // A translucent white layer over the fill, laid before outline and label so that both stay
        // clear.
        if (hovered() == tile.item.id)
            painter.fillPath(path, QColor(255, 255, 255, qRound((dark ? 0.12 : 0.25) * 255)));
        if (selection.contains(tile.item.id))
            painter.strokePath(path, QPen(Foreground::primary(), 2));
        else
            painter.strokePath(path, edge);
        if (const auto text = label(tile)) {
            painter.save();
            // Keeps the text off the outline; the restore below lifts the clip again before the
            // next tile.
            painter.setClipRect(r.adjusted(2, 1, -2, -1));
            painter.setFont(text->font);
            painter.setPen(Foreground::primary());
            painter.drawText(text->rect, Qt::TextWordWrap, text->text);
            painter.restore();
        }
    }
}

std::optional<QString> TreemapPane::labelText(const TreemapTileShape& tile) const {
    if (auto text = label(tile))
        return text->text;
    return std::nullopt;
}

// Tries the candidate texts in order and returns the first that fits, with its font and place, or
// nothing if none does. Painting and `labelText` both use it, so they agree on what a tile says.
std::optional<TreemapPane::Label> TreemapPane::label(const TreemapTileShape& tile) const {
    // A leaf is labelled as a leaf, a folder with a header band in its band; a folder
    // subdivided without a band has no room for one.
    if (tile.headerHeight && *tile.headerHeight == 0)
        return std::nullopt;
    const bool isContainer = tile.headerHeight.has_value();
    const QRectF r = insetRect(tile);
    if (!PaneRules::labelFits(r.width(), r.height()))
        return std::nullopt;
    const VisualItem& item = tile.item;
    const QString size = ExplorerFormatting::bytes(item.bytes, host().unitStyle());
    QFont font = item.depth == 1 ? Typography::font(TextStyle::caption, QFont::Medium)
                                 : Typography::font(TextStyle::caption2);
    const QFontMetricsF metrics(font);
    const LabelCandidates candidates = PaneRules::labelCandidates(item.title, size, isContainer, r.height());
    const double widthLimit = PaneRules::labelWidthLimit(r.width());
    for (const QString& text : candidates.texts) {
        // The height of 1e6 leaves wrapping to be decided by the width alone. Both measures are
        // then checked, because a word that cannot be broken may still be wider than the limit.
        const QRectF measured = metrics.boundingRect(QRectF(0, 0, widthLimit, 1e6), Qt::TextWordWrap, text);
        if (measured.width() <= widthLimit && measured.height() <= candidates.heightLimit)
            return Label{text, std::move(font),
                         QRectF(r.left() + 4, r.top() + 1, measured.width(), measured.height())};
    }
    return std::nullopt;
}

} // namespace brevanto
