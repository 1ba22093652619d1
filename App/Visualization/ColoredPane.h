#pragma once
// What the bubbles and mind-map panes share: a canvas whose items are coloured by folder,
// type or age (a choice each pane makes for itself, starting at folder and never stored)
// and whose hovered item is kept by its index in the scene, since the folded items of a
// scene share one identifier; and the pane around it, a bar for the colour choice above
// the canvas.

#include "Visualization/ColorBy.h"
#include "Visualization/ExploreColors.h"
#include "Visualization/LayoutCache.h"
#include "Visualization/PaintedPane.h"
#include "Visualization/PaneRules.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QTextLayout>
#include <cstddef>
#include <memory>
#include <optional>

namespace brevanto {

class ColorByPicker;

class ColoredCanvas : public PaintedPane {
    Q_OBJECT

public:
    /// A label as the last painting drew it, by the index of its item.
    struct Label {
        std::size_t index = 0;
        QRectF rect;
        QString text;
    };

    /// `name` begins the accessible name, the root folder's name ends it.
    ColoredCanvas(VisualPaneHost& host, QString name, QWidget* parent = nullptr);

    ColorBy colorBy() const { return colorBy_; }
    /// Paints again in the new colours; the scene stays.
    void setColorBy(ColorBy colorBy);

    /// The index, in the scene, of the item under the pointer.
    std::optional<std::size_t> hoveredIndex() const { return hoveredIndex_; }
    /// The status line's item: the one at the hovered index of the scene now, if any.
    virtual std::optional<VisualItem> itemAt(std::size_t index) const = 0;
    /// The index of the item under `point` (canvas coordinates).
    virtual std::optional<std::size_t> hitIndex(QPointF point) const = 0;

    /// The base asks for the item of its hovered identifier; the hovered index names it.
    std::optional<VisualItem> itemWithID(std::int64_t id) const override;
    /// The item at the index hit.
    std::optional<VisualItem> hitItem(QPointF point) const override;
    QString accessibleName() const override;
    const std::vector<Label>& labels() const { return labels_; }

    /// The colour of a role on screen now, at `opacity` over the role's own.
    static QColor resolve(const ExploreColor& color, double opacity = 1);
    /// The colour of an item by the pane's choice, its age counted to `now`.
    ExploreColor colorOf(const std::optional<FileNode>& node, int topIndex, Date now) const {
        return ExploreColors::color(node, topIndex, colorBy_, now);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    std::vector<Label> labels_;

private:
    void showHovered();

    QString name_;
    ColorBy colorBy_ = ColorBy::folder;
    std::optional<std::size_t> hoveredIndex_;
};

/// A coloured canvas over a scene built from the tree and the canvas size, kept until the
/// key of either changes.
template <class Scene>
class SceneCanvas : public ColoredCanvas {
public:
    using ColoredCanvas::ColoredCanvas;

    const LayoutCache<Scene>& cache() const { return cache_; }

    void ensureScene() override {
        const auto& tree = host().visual();
        if (!tree)
            return;
        const QSizeF size = canvasRect().size();
        if (rebuildUnlessCurrent(cache_, PaneRules::cacheKey(*tree, size),
                                 [&] { return Scene(*tree, size); }))
            countBuild();
    }

protected:
    LayoutCache<Scene> cache_;
};

/// A text laid out within a proposed size: wrapped at words within its width, the lines
/// that fit within its height kept, the last of them ending in "…" when text is left
/// over. `size` is what it takes; a word wider than the proposal makes it wider than that.
class FittedText {
public:
    FittedText(const QString& text, const QFont& font, QSizeF proposed, Qt::Alignment alignment);

    QSizeF size() const { return size_; }
    /// The text of the lines drawn, each line's end marked by a line break.
    QString shownText() const;
    /// Draws the text with its top left at `origin` in the painter's pen.
    void draw(QPainter& painter, QPointF origin) const;

private:
    /// Lays `text` out; where the lines that fit end, when text is left over.
    std::optional<qsizetype> layOut(const QString& text, const QFont& font, QSizeF proposed,
                                    Qt::Alignment alignment);

    std::unique_ptr<QTextLayout> layout_;
    int lines_ = 0;
    QSizeF size_;
};

/// The pane: the colour choice in a bar, the canvas below it. It takes the focus for the
/// canvas.
class ColoredPane : public QWidget {
    Q_OBJECT

public:
    ColoredPane(ColoredCanvas* canvas, const QString& identifier, QWidget* parent = nullptr);

    ColoredCanvas* canvas() const { return canvas_; }
    QWidget* bar() const { return bar_; }
    ColorByPicker* picker() const { return picker_; }
    ColorBy colorBy() const { return canvas_->colorBy(); }
    /// As a pick in the bar does.
    void setColorBy(ColorBy colorBy);

private:
    ColoredCanvas* canvas_;
    QWidget* bar_;
    ColorByPicker* picker_;
};

} // namespace brevanto
