/*
 * Derives cache keys, spoken texts, fills and label choices from the values passed in, keeping no
 * state. Both fill functions choose an opacity from the item's kind and depth, then leave the
 * choice between a series colour and the common one to base().
 */
#include "Visualization/PaneRules.h"

#include "Explorer/ExplorerFormatting.h"
#include "Visualization/ExploreColors.h"

#include <algorithm>
#include <cmath>

namespace brevanto {

QString PaneRules::cacheKey(const VisualTree& tree, QSizeF canvas) {
    // Non-finite sizes become 0 because converting them to an integer is undefined. Dropping
    // fractions lets a resize from 812.2 to 812.7 keep the same key.
    const auto whole = [](double value) {
        return QString::number(static_cast<std::int64_t>(std::isfinite(value) ? std::trunc(value) : 0));
    };
    return QStringList{
        QString::number(tree.root.id),
        QString::number(tree.root.scanID),
        QString::number(static_cast<qulonglong>(tree.childrenByParent.size())),
        tree.metric == SizeMetric::allocated ? QStringLiteral("allocated") : QStringLiteral("logical"),
        tree.includeHidden ? QStringLiteral("true") : QStringLiteral("false"),
        whole(canvas.width()) + QLatin1Char('x') + whole(canvas.height()),
    }
        .join(QLatin1Char('|'));
}

std::int64_t PaneRules::total(const VisualTree& tree) {
    return tree.root.size(tree.metric);
}

QString PaneRules::titleAndSize(const VisualItem& item, ByteUnitStyle style) {
    return item.title + QStringLiteral(", ") + ExplorerFormatting::bytes(item.bytes, style);
}

QString PaneRules::accessibilityText(const VisualItem& item, std::int64_t total, ByteUnitStyle style) {
    QString text = titleAndSize(item, style);
    // The guard also keeps a total of 0 out of the division.
    if (total >= 1)
        text += QStringLiteral(", ") +
                ExplorerFormatting::percent(static_cast<double>(item.bytes) / static_cast<double>(total), 0);
    return text;
}

PaneFill PaneRules::base(int colorIndex, double opacity) {
    // Negative or too large indices share the common colour, so a series fill always carries an
    // index within the chart colours.
    if (colorIndex >= 0 && colorIndex < ExploreColors::seriesCount)
        return {PaneFill::Role::series, colorIndex, opacity};
    return {PaneFill::Role::other, 0, opacity};
}

PaneFill PaneRules::treemapFill(const VisualItem& item) {
    if (!item.node)
        return {PaneFill::Role::gray, 0, 0.22};
    const bool folder = item.node->kind == NodeKind::directory;
    if (item.depth == 1)
        return folder ? base(item.colorIndex, 0.55) : PaneFill{PaneFill::Role::gray, 0, 0.45};
    return base(item.colorIndex, folder ? 0.42 : 0.28);
}

PaneFill PaneRules::sunburstFill(const VisualItem& item) {
    if (!item.node)
        return {PaneFill::Role::gray, 0, 0.25};
    // Rings fade outwards: 0.7, 0.57, 0.44, 0.31, then the floor of 0.25 from depth 5. Files are
    // dimmed after the floor, so a file at depth 5 gets 0.15.
    double opacity = std::max(0.7 - 0.13 * (item.depth - 1), 0.25);
    if (item.node->kind != NodeKind::directory)
        opacity *= 0.6;
    return base(item.colorIndex, opacity);
}

bool PaneRules::labelFits(double width, double height) {
    return width > 40 && height > 13;
}

LabelCandidates PaneRules::labelCandidates(const QString& title, const QString& size, bool isContainer,
                                           double tileHeight) {
    const QString spaced = title + QStringLiteral("  ") + size;
    if (isContainer)
        return {{spaced, title}, 14};
    // Fullest text first: a leaf tile may use two lines, while a container above is held to one
    // line of at most 14.
    return {{title + QLatin1Char('\n') + size, spaced, title}, tileHeight - 2};
}

} // namespace brevanto
