/*
 * Gives the picture panes their common frame: geometry, painting, hover, clicks, keys and the
 * menu. The scene is reached through ensureScene(), hitItem(), itemWithID() and paintCanvas(),
 * with points measured from the top left of canvasRect(). A change in the host, a resize or a new
 * hovered item runs refresh(), which updates the scene before asking for a repaint. A left click
 * waits on a timer, so that a double click does not also select.
 */
#include "Visualization/PaintedPane.h"

#include "Design/Appearance.h"
#include "Visualization/PaneAccessibility.h"
#include "Visualization/PaneRules.h"
#include "Visualization/VisualStatusLine.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyleHints>

namespace brevanto {

PaintedPane::PaintedPane(VisualPaneHost& host, QString hint, double padding, QWidget* parent)
    : QWidget(parent)
    , host_(host)
    , padding_(padding)
    , status_(new VisualStatusLine(std::move(hint), this))
    , progress_(new QProgressBar(this)) {
    PaneAccessibility::install();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    clickTimer_.setSingleShot(true);
    connect(&clickTimer_, &QTimer::timeout, this, &PaintedPane::deliverPendingClick);
    connect(&host_, &VisualPaneHost::changed, this, &PaintedPane::refresh);
    // The scene is the subclass's, which is not made yet: the first refresh comes queued.
    progress_->setVisible(!host_.visual());
    status_->setVisible(host_.visual().has_value());
    QTimer::singleShot(0, this, &PaintedPane::refresh);
}

PaintedPane::~PaintedPane() = default;

QRectF PaintedPane::canvasRect() const {
    const double statusHeight = status_->sizeHint().height();
    // Clamped for small panes: a height of 30 with padding 10 and a status line of 20 would give
    // −10, and becomes 0.
    return QRectF(padding_, padding_, std::max(0.0, width() - 2 * padding_),
                  std::max(0.0, height() - statusHeight - 2 * padding_));
}

bool PaintedPane::darkAppearance() const {
    return Appearance::shared().isDark();
}

void PaintedPane::refresh() {
    const bool loaded = host_.visual().has_value();
    progress_->setVisible(!loaded);
    status_->setVisible(loaded);
    const int statusHeight = status_->sizeHint().height();
    progress_->setGeometry(rect());
    status_->setGeometry(0, height() - statusHeight, width(), statusHeight);
    if (loaded) {
        ensureScene();
        // Hover is kept as an id and looked up again, so it can outlast a rebuilt scene.
        const auto item = hovered_ ? itemWithID(*hovered_) : std::nullopt;
        status_->show(item, PaneRules::total(*host_.visual()), host_.unitStyle());
    }
    update();
}

void PaintedPane::resizeEvent(QResizeEvent*) {
    refresh();
}

void PaintedPane::paintEvent(QPaintEvent*) {
    if (!host_.visual())
        return;
    // A paint may come before the queued refresh, so the scene is ensured here too.
    ensureScene();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(canvasRect().topLeft());
    paintCanvas(painter);
}

void PaintedPane::mouseMoveEvent(QMouseEvent* event) {
    std::optional<std::int64_t> id;
    if (host_.visual() && canvasRect().contains(event->position()))
        if (const auto item = hitItem(toCanvas(event->position())))
            id = item->id;
    // Moves within one item stop here, without a refresh.
    if (id != hovered_) {
        hovered_ = id;
        refresh();
    }
}

void PaintedPane::leaveEvent(QEvent*) {
    if (hovered_) {
        hovered_.reset();
        refresh();
    }
}

void PaintedPane::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this widget receive the release that starts the click.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void PaintedPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The release that ends a double click starts no single click.
    if (secondClick_) {
        secondClick_ = false;
        return;
    }
    clickPoint_ = toCanvas(event->position());
    clickTimer_.start(QApplication::styleHints()->mouseDoubleClickInterval());
}

void PaintedPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // Qt sends press, release, double click, release. The first release started the timer, which
    // stops here; the flag makes the second one do nothing.
    clickTimer_.stop();
    secondClick_ = true;
    if (host_.visual())
        doubleClicked(toCanvas(event->position()));
}

void PaintedPane::deliverPendingClick() {
    // Needed when called directly, or the timer would deliver the same click again.
    clickTimer_.stop();
    singleClicked(clickPoint_);
}

void PaintedPane::singleClicked(QPointF point) {
    if (!host_.visual())
        return;
    // The item is looked up when the click lands, so it is the one in the scene by then. Empty
    // space and items without a node clear the selection.
    const auto item = hitItem(point);
    if (item && item->node)
        host_.setSelection({item->node->id});
    else
        host_.setSelection({});
}

void PaintedPane::doubleClicked(QPointF point) {
    if (const auto item = hitItem(point))
        activateItem(*item);
}

QString PaintedPane::accessibleText(const VisualItem& item) const {
    if (!host_.visual())
        return {};
    return PaneRules::accessibilityText(item, PaneRules::total(*host_.visual()), host_.unitStyle());
}

void PaintedPane::activateItem(const VisualItem& item) {
    if (!item.node)
        return;
    // Queued, so the gesture returns at once and nothing waits for the explorer.
    QTimer::singleShot(0, this, [this, node = *item.node] { host_.activate(node); });
}

void PaintedPane::contextMenuEvent(QContextMenuEvent* event) {
    if (menu_)
        menu_->deleteLater();
    // The menu is for the selected nodes, not for the item under the pointer.
    menu_ = host_.contextMenu(host_.selectedNodes(), this);
    if (menu_)
        menu_->popup(event->globalPos());
    event->accept();
}

void PaintedPane::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        QTimer::singleShot(0, this, [this] { host_.toggleQuickLook(); });
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace brevanto
