#pragma once
// The explorer's Sunburst: the visual tree three rings deep around a disc that names the
// current folder; a double click on the disc goes up.

#include "Visualization/LayoutCache.h"
#include "Visualization/PaintedPane.h"
#include "Visualization/SunburstScene.h"

#include <QPainterPath>

namespace brevanto {

class SunburstPane final : public PaintedPane {
    Q_OBJECT

public:
    explicit SunburstPane(VisualPaneHost& host, QWidget* parent = nullptr);

    const LayoutCache<SunburstScene>& cache() const { return cache_; }

    void ensureScene() override;
    std::optional<VisualItem> hitItem(QPointF point) const override;
    std::optional<VisualItem> itemWithID(std::int64_t id) const override;
    QString accessibleName() const override;
    std::vector<AccessibleItem> accessibleItems() override;

    /// The folder's title and size, as the centre disc shows them.
    QString centerText() const;

    /// The outline of a ring segment, in canvas coordinates.
    static QPainterPath outline(const SunburstRings::Segment& segment, LayoutPoint center);

protected:
    void paintCanvas(QPainter& painter) override;
    void doubleClicked(QPointF point) override;

private:
    LayoutCache<SunburstScene> cache_;
};

} // namespace brevanto
