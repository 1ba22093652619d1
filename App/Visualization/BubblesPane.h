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

class BubblesCanvas final : public ColoredCanvas {
    Q_OBJECT

public:
    /// A label as the last painting drew it.
    struct Label {
        std::size_t index = 0;
        QRectF rect;
        QString text;
    };

    explicit BubblesCanvas(VisualPaneHost& host, QWidget* parent = nullptr);

    const LayoutCache<BubbleScene>& cache() const { return cache_; }
    /// How many times the scene was built, for the tests of the cache.
    int builds() const { return builds_; }
    const std::vector<Label>& labels() const { return labels_; }

    void ensureScene() override;
    std::optional<VisualItem> hitItem(QPointF point) const override;
    std::optional<std::size_t> hitIndex(QPointF point) const override;
    std::optional<VisualItem> itemAt(std::size_t index) const override;
    QString accessibleName() const override;
    std::vector<AccessibleItem> accessibleItems() override;

    /// The status line's item of a bubble: −1 for one without a node.
    static VisualItem itemOf(const BubbleScene::Bubble& bubble);
    /// Whether a bubble gets a label at all: one without children, or on the first level,
    /// wider than 56 points.
    static bool labelled(const BubbleScene::Bubble& bubble);

protected:
    void paintCanvas(QPainter& painter) override;

private:
    void drawLabel(QPainter& painter, std::size_t index, const QRectF& rect, bool atTop);

    LayoutCache<BubbleScene> cache_;
    int builds_ = 0;
    std::vector<Label> labels_;
};

/// The colour choice above the bubbles; carries the pane's identifier.
class BubblesPane final : public ColoredPane {
    Q_OBJECT

public:
    explicit BubblesPane(VisualPaneHost& host, QWidget* parent = nullptr);

    BubblesCanvas* bubbles() const { return static_cast<BubblesCanvas*>(canvas()); }
};

} // namespace brevanto
