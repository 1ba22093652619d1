#pragma once
// The explorer's Bubbles: the visual tree three levels deep as circles packed inside
// circles, each circle's area its item's size, coloured by the pane's choice, highlighted
// under the pointer, outlined when selected and labelled where its label fits.

#include "Visualization/BubbleScene.h"
#include "Visualization/ColoredPane.h"
#include "Visualization/LayoutCache.h"

#include <QRectF>
#include <vector>

namespace brevanto {

class BubblesCanvas final : public SceneCanvas<BubbleScene> {
    Q_OBJECT

public:
    explicit BubblesCanvas(VisualPaneHost& host, QWidget* parent = nullptr);

    std::optional<std::size_t> hitIndex(QPointF point) const override;
    std::optional<VisualItem> itemAt(std::size_t index) const override;
    std::vector<AccessibleItem> accessibleItems() override;
    /// Title and size only: "Photos, 600 bytes".
    QString accessibleText(const VisualItem& item) const override;

    /// The status line's item of a bubble: −1 for one without a node.
    static VisualItem itemOf(const BubbleScene::Bubble& bubble);
    /// Whether a bubble gets a label at all: one without children, or on the first level,
    /// wider than 56 points.
    static bool labelled(const BubbleScene::Bubble& bubble);

protected:
    void paintCanvas(QPainter& painter) override;

private:
    void drawLabel(QPainter& painter, std::size_t index, const QRectF& rect, bool atTop);
};

/// The colour choice above the bubbles; carries the pane's identifier.
class BubblesPane final : public ColoredPane {
    Q_OBJECT

public:
    explicit BubblesPane(VisualPaneHost& host, QWidget* parent = nullptr);

    BubblesCanvas* bubbles() const { return static_cast<BubblesCanvas*>(canvas()); }
};

} // namespace brevanto
