#pragma once
// A painted pane of 900 × 600 points over a fake host showing a hand-built tree, with the
// pointer gestures a person makes on it, in U.S. English texts.

#include "FakePaneHost.h"
#include "TestSupport/EnglishTexts.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace brevanto::test {

template <class Pane>
struct PaneFixture : ::testing::Test {
    /// Shows `tree` and builds the pane's scene for it.
    void show(VisualTree tree) {
        host.setVisual(std::move(tree));
        pane.resize(900, 600);
        pane.ensureScene();
    }

    void send(QEvent::Type type, QPointF point, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent event(type, point, pane.mapToGlobal(point), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(&pane, &event);
    }
    void hover(QPointF point) { send(QEvent::MouseMove, point, Qt::NoButton); }
    void click(QPointF point) {
        send(QEvent::MouseButtonPress, point);
        send(QEvent::MouseButtonRelease, point);
    }
    /// The events of a double click; the actions it starts are queued, not yet run.
    void doubleClick(QPointF point) {
        click(point);
        send(QEvent::MouseButtonDblClick, point);
        send(QEvent::MouseButtonRelease, point);
    }

    EnglishTexts english;
    FakePaneHost host;
    Pane pane{host};
};

} // namespace brevanto::test
