#pragma once
// The explorer's Treemap: the visual tree two levels deep as nested tiles, each filled by
// its colour, highlighted under the pointer, outlined when selected and labelled where
// its label fits.

#include "Visualization/LayoutCache.h"
#include "Visualization/PaintedPane.h"
#include "Visualization/PaneRules.h"
#include "Visualization/TreemapScene.h"

namespace brevanto {

class TreemapPane final : public PaintedPane {
    Q_OBJECT

public:
    explicit TreemapPane(VisualPaneHost& host, QWidget* parent = nullptr);

    const LayoutCache<std::vector<TreemapTileShape>>& cache() const { return cache_; }
    /// How many times the scene was built, for the tests of the cache.
    int builds() const { return builds_; }

    void ensureScene() override;
    std::optional<VisualItem> hitItem(QPointF point) const override;
    std::optional<VisualItem> itemWithID(std::int64_t id) const override;
    QString accessibleName() const override;
    std::vector<AccessibleItem> accessibleItems() override;

    /// The last tile, in drawing order, whose rectangle holds `point`.
    static const TreemapTileShape* hit(const std::vector<TreemapTileShape>& tiles, QPointF point);

protected:
    void paintCanvas(QPainter& painter) override;

private:
    void drawLabel(QPainter& painter, const VisualItem& item, const QRectF& rect, bool isContainer) const;

    LayoutCache<std::vector<TreemapTileShape>> cache_;
    int builds_ = 0;
};

/// The colour of a fill on screen now.
QColor colorOf(const PaneFill& fill);

} // namespace brevanto
