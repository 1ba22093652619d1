#pragma once
// The explorer's Sunburst: the visual tree three rings deep around a disc that names the
// current folder; a double click on the disc goes up.

#include "Visualization/LayoutCache.h"
#include "Visualization/PaintedPane.h"
#include "Visualization/SunburstScene.h"

#include <QPainterPath>
#include <optional>
#include <vector>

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
    /// Where a label stands: its centre and its turn, clockwise in degrees.
    struct Placement {
        QPointF center;
        double rotation = 0;

        bool operator==(const Placement&) const = default;
    };
    /// Where a label of `text`'s size goes on a segment: centred on the segment's middle,
    /// level, else along the ring, else across it, never upside down, wholly inside the
    /// segment with a point to spare; none when the segment cannot hold it either way.
    static std::optional<Placement> placeLabel(const SunburstRings::Segment& segment, LayoutPoint center,
                                               QSizeF text);

    /// A label as drawn: whose it is (0 for the centre), its text and where it stands.
    struct Label {
        std::int64_t id = 0;
        QString text;
        Placement placement;
    };
    /// The labels of the last drawing, the centre's first (id 0).
    const std::vector<Label>& labels() const { return labels_; }

protected:
    void paintCanvas(QPainter& painter) override;
    void doubleClicked(QPointF point) override;

private:
    void paintCenter(QPainter& painter, const SunburstRings& rings);

    LayoutCache<SunburstScene> cache_;
    std::vector<Label> labels_;
};

} // namespace brevanto
