#pragma once
// The explorer's Treemap: the visual tree two levels deep as nested tiles, each filled by
// its colour, highlighted under the pointer, outlined when selected and labelled where
// its label fits.

#include "Visualization/LayoutCache.h"
#include "Visualization/PaintedPane.h"
#include "Visualization/PaneRules.h"
#include "Visualization/TreemapScene.h"

#include <QFont>

namespace brevanto {

class TreemapPane final : public PaintedPane {
    Q_OBJECT

public:
    explicit TreemapPane(VisualPaneHost& host, QWidget* parent = nullptr);

    const LayoutCache<std::vector<TreemapTileShape>>& cache() const { return cache_; }

    void ensureScene() override;
    std::optional<VisualItem> hitItem(QPointF point) const override;
    std::optional<VisualItem> itemWithID(std::int64_t id) const override;
    QString accessibleName() const override;
    std::vector<AccessibleItem> accessibleItems() override;

    /// The last tile, in drawing order, whose rectangle holds `point`.
    static const TreemapTileShape* hit(const std::vector<TreemapTileShape>& tiles, QPointF point);

    /// The label drawn on `tile`: the first candidate that fits, or none.
    std::optional<QString> labelText(const TreemapTileShape& tile) const;

protected:
    void paintCanvas(QPainter& painter) override;

private:
    struct Label {
        QString text;
        QFont font;
        QRectF rect; // where the text goes, in canvas coordinates
    };

    /// The inset rectangle a tile is drawn in.
    static QRectF insetRect(const TreemapTileShape& tile);
    std::optional<Label> label(const TreemapTileShape& tile) const;

    LayoutCache<std::vector<TreemapTileShape>> cache_;
};

/// The colour of a fill on screen now.
QColor colorOf(const PaneFill& fill);

} // namespace brevanto
