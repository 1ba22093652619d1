#pragma once
// Shows the toast center's toast at the bottom of a window's content, centred, 16
// points above the bottom edge. Only the toast itself takes pointer events: every other
// click reaches the window below. A new toast replaces the old one as a removal and an
// insertion, each a fade with a slide to or from the bottom edge over 0.2 seconds; under
// reduced motion toasts appear and go at once.

#include "Model/ToastCenter.h"

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace brevanto {

class AnimatedValue;
class ToastView;

class ToastOverlay final : public QObject {
    Q_OBJECT

public:
    static constexpr int bottomPadding = 16;

    /// Lays toasts over `host` (the window's content) for as long as both exist.
    ToastOverlay(ToastCenter& center, QWidget* host);
    ~ToastOverlay() override;

    /// The view of the toast on screen (not one leaving); null when there is none.
    ToastView* currentView() const;
    /// Every view still shown, the leaving ones too.
    std::vector<ToastView*> views() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        QPointer<ToastView> view;
        AnimatedValue* presence;
        bool leaving = false;
    };

    void sync();
    void layout(Shown& shown);
    void dismiss(const Uuid& id);
    void act(const Uuid& id);

    QPointer<ToastCenter> center_;
    QPointer<QWidget> host_;
    std::vector<Shown> shown_;
};

} // namespace brevanto
