/*
 * Turns a table cell into a working stop control: it decides what the cell shows, paints it and
 * answers mouse, keyboard and tooltip events. The delegate reaches the process through the index's
 * model, which must also be a `StopRows`; a cell without such a row stays blank and inert. Nothing
 * about a look is stored: painting, hit testing, pressing and tooltips each work it out again from
 * the monitor's present state. The one thing kept between events is the index the mouse went down
 * on, which both the sunken drawing and the release depend on.
 */
#include "Monitor/StopButton.h"

#include "Design/Icons.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Overview/TableCells.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>
#include <cmath>

namespace brevanto {

namespace {

using Refusal = ProcessTerminator::Refusal;

// The length is passed along, so the bytes need no terminator; they are read as UTF-8.
QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// The label of a small control.
QFont smallFont() {
    return Typography::font(TextStyle::subheadline);
}

// Space on each side of the title: a title 50 pixels wide gives a button of 70.
constexpr int buttonPadding = 10;

// A sideways cast, as `StopRows` is no `QAbstractItemModel`: the model's class must inherit both.
// It gives null for an invalid index or another kind of model, so callers check it. The const is
// cast away because a press needs the monitor it can change.
StopRows* rowsOf(const QModelIndex& index) {
    return dynamic_cast<StopRows*>(const_cast<QAbstractItemModel*>(index.model()));
}

} // namespace

QString StopButton::identifier(std::int32_t pid) {
    return QStringLiteral("monitor.stop.") + QString::number(pid);
}

// The pending stop is asked about before the terminator, so a process being stopped keeps its stop
// look whatever the terminator would answer now. An absent refusal means the process may be
// stopped; a present one supplies the tooltip.
StopButton::Look StopButton::look(const MonitorModel& monitor, const ProcessRow& row) {
    if (monitor.canForceStop(row))
        return {Kind::forceStop, QStringLiteral("Force Stop\u2026"), {}};
    if (monitor.isStopping(row))
        return {Kind::stopping, QStringLiteral("Stopping\u2026"), {}};
    std::optional<Refusal> refused =
        row.isOwn ? monitor.terminator().refusal(row.identity) : Refusal{Refusal::Reason::notOwnProcess};
    if (!refused)
        return {Kind::stop, QStringLiteral("Stop\u2026"), {}};
    return {Kind::locked, {}, text(refused->description())};
}

StopButtonDelegate::StopButtonDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// Both `paint` and the hit test use this rectangle, so the area drawn is the area that can be
// clicked. The width is rounded up so that the title is not cut, then limited to what the cell has
// left after its leading padding. In a cell 30 high the button starts (30 - 22) / 2 = 4 below the
// top.
QRect StopButtonDelegate::buttonRect(const StopButton::Look& look, const QRect& cell, const QWidget*) {
    int width = static_cast<int>(std::ceil(QFontMetricsF(smallFont()).horizontalAdvance(look.text))) +
                2 * buttonPadding;
    width = std::min(width, cell.width() - TableCells::padding);
    return {cell.left() + TableCells::padding, cell.top() + (cell.height() - buttonHeight) / 2, width,
            buttonHeight};
}

void StopButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    StopRows* rows = rowsOf(index);
    const ProcessRow* row = rows ? rows->stopRow(index.row()) : nullptr;
    // Leaves before the painter is saved, so the early return needs no restore.
    if (!row)
        return;
    StopButton::Look look = StopButton::look(rows->monitor(), *row);
    painter->save();
    QRect cell = option.rect;
    switch (look.kind) {
    case StopButton::Kind::forceStop:
    case StopButton::Kind::stop: {
        QStyleOptionButton button;
        // Fills the option from the whole view; the rectangle and state must be set after it, or
        // the button would take the view's own.
        button.initFrom(option.widget);
        button.rect = buttonRect(look, cell, option.widget);
        button.text = look.text;
        button.state = QStyle::State_Enabled;
        // `pressed_` is invalid while no button is held down, and then equals no cell being
        // painted.
        button.state |= pressed_ == index ? QStyle::State_Sunken : QStyle::State_Raised;
        if (option.state & QStyle::State_MouseOver)
            button.state |= QStyle::State_MouseOver;
        painter->setFont(smallFont());
        // The style measures with the option's metrics and draws with the painter's font, so both
        // are set to the font `buttonRect` measured with.
        button.fontMetrics = QFontMetrics(smallFont());
        // Without a widget in the option the application's style draws the button.
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        break;
    }
    case StopButton::Kind::stopping: {
        QRectF box = QRectF(cell).adjusted(TableCells::padding, 0, -TableCells::padding, 0);
        TableCells::drawLine(*painter, box, look.text, Typography::font(TextStyle::caption),
                             Foreground::secondary(), Qt::AlignLeft);
        break;
    }
    case StopButton::Kind::locked: {
        // Halves are kept here: a lock of 14 in a cell 25 high starts 5.5 below the top.
        QRectF symbol(cell.left() + TableCells::padding, cell.top() + (cell.height() - lockEdge) / 2.0,
                      lockEdge, lockEdge);
        Icons::paint(*painter, symbol, "lock", Foreground::tertiary());
        break;
    }
    }
    painter->restore();
}

QSize StopButtonDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // At least 22 + 4 = 26, which leaves the button 2 pixels free above and below.
    return {size.width(), std::max(size.height(), buttonHeight + 4)};
}

// The look is worked out afresh, so the request matches the state at this moment, not the one last
// painted: a button that has meanwhile become "Stopping…" or a lock does nothing.
void StopButtonDelegate::press(const QModelIndex& index) {
    StopRows* rows = rowsOf(index);
    const ProcessRow* shown = rows ? rows->stopRow(index.row()) : nullptr;
    if (!shown)
        return;
    // Copied because the pointer belongs to the model, whose rows may change while the request is
    // handled.
    ProcessRow row = *shown;
    MonitorModel& monitor = rows->monitor();
    switch (StopButton::look(monitor, row).kind) {
    case StopButton::Kind::stop:
        monitor.requestStop(row, false);
        break;
    case StopButton::Kind::forceStop:
        monitor.requestStop(row, true);
        break;
    case StopButton::Kind::stopping:
    case StopButton::Kind::locked:
        break;
    }
}

bool StopButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // True only over a button that can be pressed; the other two looks and the space beside the
    // button count as misses.
    auto hits = [&](const QMouseEvent& mouse) {
        StopRows* rows = rowsOf(index);
        const ProcessRow* row = rows ? rows->stopRow(index.row()) : nullptr;
        if (!row)
            return false;
        StopButton::Look look = StopButton::look(rows->monitor(), *row);
        if (look.kind != StopButton::Kind::stop && look.kind != StopButton::Kind::forceStop)
            return false;
        return buttonRect(look, option.rect, option.widget).contains(mouse.position().toPoint());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick double click arrives as this event, and is treated like any
    // other press.
    case QEvent::MouseButtonDblClick: {
        auto& mouse = static_cast<QMouseEvent&>(*event);
        if (mouse.button() != Qt::LeftButton || !hits(mouse))
            return false;
        pressed_ = index;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto& mouse = static_cast<QMouseEvent&>(*event);
        bool wasPressed = pressed_.isValid() && pressed_ == index;
        // Cleared before anything else happens, so the button is no longer drawn sunken whether or
        // not the release counts.
        pressed_ = QPersistentModelIndex();
        // A click needs press and release on the same button. Dragging off it cancels the click,
        // yet the release is still consumed because its press was.
        if (mouse.button() != Qt::LeftButton || !wasPressed || !hits(mouse))
            return wasPressed;
        press(index);
        return true;
    }
    case QEvent::KeyPress: {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Select)
            return false;
        // The key counts as handled even when the cell has nothing to press.
        press(index);
        return true;
    }
    default:
        return false;
    }
}

bool StopButtonDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    StopRows* rows = rowsOf(index);
    const ProcessRow* row = rows ? rows->stopRow(index.row()) : nullptr;
    StopButton::Look look = row ? StopButton::look(rows->monitor(), *row) : StopButton::Look{};
    if (!row || look.kind != StopButton::Kind::locked) {
        // Takes down a tooltip still showing from a locked cell visited before.
        QToolTip::hideText();
        return false;
    }
    // The cell's rectangle bounds the tooltip: it goes away when the mouse leaves it.
    QToolTip::showText(event->globalPos(), look.tooltip, view, option.rect);
    return true;
}

} // namespace brevanto
