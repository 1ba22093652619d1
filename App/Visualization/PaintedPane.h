#pragma once
// The shared base of the painted picture panes: a canvas inset by the pane's padding with
// the visual status line under it (a busy indicator alone while no tree is loaded), hover
// from mouse tracking, one click gesture in which a double click wins over the single
// click it starts with, the node context menu for the selection, and Space for the
// preview. Subclasses build their scene for the canvas, paint it and hit-test it.

#include "Visualization/VisualItem.h"
#include "Visualization/VisualPaneHost.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

class QProgressBar;

namespace brevanto {

class VisualStatusLine;

class PaintedPane : public QWidget {
    Q_OBJECT

public:
    /// One accessibility child: the item and its rectangle in pane coordinates.
    struct AccessibleItem {
        VisualItem item;
        QRectF rect;
    };

    PaintedPane(VisualPaneHost& host, QString hint, double padding, QWidget* parent = nullptr);
    ~PaintedPane() override;

    VisualPaneHost& host() const { return host_; }
    std::optional<std::int64_t> hovered() const { return hovered_; }
    /// The drawing area in pane coordinates.
    QRectF canvasRect() const;
    VisualStatusLine* statusLine() const { return status_; }
    QProgressBar* progress() const { return progress_; }
    /// The menu the last secondary click opened.
    QMenu* lastMenu() const { return menu_; }

    /// The scene for the canvas now, built again only when its key changed.
    virtual void ensureScene() = 0;
    /// How many times the scene was built, for the tests of the cache and the benchmarks.
    int builds() const { return builds_; }
    /// The item under `point` (canvas coordinates), or none.
    virtual std::optional<VisualItem> hitItem(QPointF point) const = 0;
    /// The hovered item of the scene, by identifier.
    virtual std::optional<VisualItem> itemWithID(std::int64_t id) const = 0;
    /// The name of the accessibility container and its children, first level only.
    virtual QString accessibleName() const = 0;
    virtual std::vector<AccessibleItem> accessibleItems() = 0;
    /// The spoken name of one accessibility child: by default its title, size and share of
    /// the tree's root.
    virtual QString accessibleText(const VisualItem& item) const;
    /// A single click waits for the double-click interval; these say whether one waits and
    /// land it now, as the timer does.
    bool clickPending() const { return clickTimer_.isActive(); }
    int clickInterval() const { return clickTimer_.interval(); }
    void deliverPendingClick();
    /// What the press action of an accessibility child does.
    void activateItem(const VisualItem& item);

protected:
    /// Paints the scene into the canvas (origin at its top left).
    virtual void paintCanvas(QPainter& painter) = 0;
    /// A double click at `point` (canvas coordinates); the default activates the item hit.
    virtual void doubleClicked(QPointF point);

    bool darkAppearance() const;
    void countBuild() { ++builds_; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void singleClicked(QPointF point);
    QPointF toCanvas(QPointF point) const { return point - canvasRect().topLeft(); }

    VisualPaneHost& host_;
    double padding_;
    VisualStatusLine* status_;
    QProgressBar* progress_;
    std::optional<std::int64_t> hovered_;
    QTimer clickTimer_;
    QPointF clickPoint_;
    bool secondClick_ = false;
    int builds_ = 0;
    QPointer<QMenu> menu_;
};

} // namespace brevanto
