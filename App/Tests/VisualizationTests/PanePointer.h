#pragma once
// Mouse input sent to a painted pane in its own coordinates: moves, leaving, clicks and
// double clicks as the window system delivers them.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace brevanto::test {

struct PanePointer {
    QWidget& widget;

    void send(QEvent::Type type, QPointF point) const {
        const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        QMouseEvent event(type, point, widget.mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    void move(QPointF point) const { send(QEvent::MouseMove, point); }
    void leave() const {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&widget, &event);
    }
    /// Press and release; the single click lands when the pane delivers it.
    void click(QPointF point) const {
        send(QEvent::MouseButtonPress, point);
        send(QEvent::MouseButtonRelease, point);
    }
    void doubleClick(QPointF point) const {
        click(point);
        send(QEvent::MouseButtonDblClick, point);
        send(QEvent::MouseButtonRelease, point);
    }
};

} // namespace brevanto::test
