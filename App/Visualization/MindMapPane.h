#pragma once
// The explorer's Mind Map: the current folder as a disc in the middle, three levels of
// its tree on rings around it, each disc joined to its parent by a curved link and
// coloured by the pane's choice; a thin double ring marks the hovered and the selected
// discs, and the centre and the larger discs carry their name and size, on the disc
// where it holds them or beside it where the label meets no other, over the links. A
// double click on the centre goes up.

#include "Visualization/ColoredPane.h"
#include "Visualization/LayoutCache.h"
#include "Visualization/MindMapScene.h"

#include <QPainterPath>
#include <QRectF>
#include <optional>
#include <vector>

namespace brevanto {

/// Where the mind map's labels go, free of any widget.
struct MindMapLabels {
    MindMapLabels() = delete;

    struct Node {
        int depth = 0;
        QPointF position;
        double radius = 0;
        /// Radians from straight up, clockwise.
        double angle = 0;
        std::int64_t weight = 0;
        /// The measured label; ignored for a node that gets none.
        QSizeF text;
        /// The measured name alone, which the disc carries when the whole label finds
        /// no place; empty: none.
        QSizeF name{};
    };
    /// Where a node's label goes, and whether it is the name alone.
    struct Placed {
        QRectF rect;
        bool nameOnly = false;
    };

    /// The centre and the first ring always may get a label; deeper discs from 6 points
    /// of radius.
    static bool wanted(int depth, double radius);
    /// The order labels are placed in: by depth, then heaviest first, ties in scene order.
    static std::vector<std::size_t> order(const std::vector<Node>& nodes);
    /// Each node's label, or none: on the disc itself when it holds the label, else the
    /// first candidate around it that lies inside `bounds`
    /// (when given: a label past the pane's edge would be cut) and meets no label placed
    /// before it and, 1 point in from its edges, no other node's square; failing all, the
    /// name alone on the disc, when it holds that and that place is free.
    static std::vector<std::optional<Placed>> place(const std::vector<Node>& nodes,
                                                    std::optional<QRectF> bounds = std::nullopt);
    /// The square around a node's disc.
    static QRectF square(QPointF position, double radius);
    /// Whether a label of `text`'s size fits on a disc of `radius`, a point from its edge.
    static bool fitsOnDisc(QSizeF text, double radius);
};

class MindMapCanvas final : public SceneCanvas<MindMapScene> {
    Q_OBJECT

public:
    explicit MindMapCanvas(VisualPaneHost& host, QWidget* parent = nullptr);

    /// The item a click acts on: the centre comes without its node, since it is the folder
    /// shown and is never selected from here.
    std::optional<VisualItem> hitItem(QPointF point) const override;
    std::optional<std::size_t> hitIndex(QPointF point) const override;
    std::optional<VisualItem> itemAt(std::size_t index) const override;
    std::vector<AccessibleItem> accessibleItems() override;

    /// The status line's item of a scene item: −1 for a folded one.
    static VisualItem itemOf(const MindMapScene::Item& item);
    /// The link from `parent` to `child`: one quadratic curve bending at the parent's height.
    static QPainterPath link(QPointF parent, QPointF child);
    /// The thin double ring of a hovered or selected disc: the edges of a 2-point band
    /// along its circle.
    static QPainterPath ring(const QRectF& square);

    /// The name a label gives: the folder shown by its last component, as the sunburst's
    /// centre names it; every other disc by its title.
    static QString labelTitle(const MindMapScene::Item& item);
    /// The backing a label is drawn on, so that no link runs through its text.
    static QRectF backing(const QRectF& label);

protected:
    void paintCanvas(QPainter& painter) override;
    void doubleClicked(QPointF point) override;
    /// Space is no key of this pane.
    void keyPressEvent(QKeyEvent* event) override;
};

/// The colour choice above the mind map; carries the pane's identifier.
class MindMapPane final : public ColoredPane {
    Q_OBJECT

public:
    explicit MindMapPane(VisualPaneHost& host, QWidget* parent = nullptr);

    MindMapCanvas* mindMap() const { return static_cast<MindMapCanvas*>(canvas()); }
};

} // namespace brevanto
