#pragma once
// The sunburst of the current folder: its children on the first ring, theirs on the
// second and third, each arc with the item it shows; the centre disc names the folder.
// Hit tests go from a point to an arc; an arc's outline is given as radii, angles and
// bounding boxes, from which the pane makes its path.

#include "Explorer/ExplorerRecords.h"
#include "StorageVisualization/SunburstLayout.h"
#include "StorageVisualization/SunburstRings.h"
#include "Visualization/VisualItem.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <vector>

namespace brevanto {

class SunburstScene {
public:
    struct Arc {
        /// What the arc shows; its `depth` is the ring.
        VisualItem item;
        /// Layout angles: 0 straight up, growing clockwise on screen.
        double start = 0;
        double end = 0;

        bool operator==(const Arc&) const = default;
    };

    SunburstScene(const VisualTree& tree, QSizeF size);

    const std::vector<Arc>& arcs() const { return arcs_; }
    /// The centre, the centre disc's radius and the ring width of the drawing area.
    const SunburstRings& rings() const { return rings_; }
    /// What the centre disc shows: the current folder's name and its size under the
    /// tree's metric.
    const QString& rootTitle() const { return rootTitle_; }
    std::int64_t rootBytes() const { return rootBytes_; }

    /// The first arc under `point`, or none (inside the centre disc, beyond the last ring
    /// or where no arc lies).
    const Arc* hit(QPointF point) const;
    /// The arc's ring segment, one point in from either side of its ring.
    SunburstRings::Segment path(const Arc& arc) const;

private:
    std::vector<Arc> arcs_;
    /// The layout's arcs, one per entry of `arcs_`, for the hit test.
    std::vector<SunburstArc<std::int64_t>> layout_;
    SunburstRings rings_;
    QString rootTitle_;
    std::int64_t rootBytes_ = 0;
};

} // namespace brevanto
