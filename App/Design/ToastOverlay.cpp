/*
 * Shows the toast center's current toast at the bottom of a host widget and animates the change
 * from one toast to the next. Each view has an entry with a presence from 0 to 1; sync sets its
 * target, and every step of the animation runs layout, which places the view, fades it and finally
 * removes it. A leaving view stays in the list until its presence reaches 0, so several can be on
 * screen at once.
 */
#include "Design/ToastOverlay.h"

#include "Design/Appearance.h"
#include "Design/Motion.h"
#include "Design/ToastView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace brevanto {

ToastOverlay::ToastOverlay(ToastCenter& center, QWidget* host)
    : QObject(host)
    , center_(&center)
    , host_(host) {
    host->installEventFilter(this);
    connect(&center, &ToastCenter::currentChanged, this, &ToastOverlay::sync);
    // Picks up a toast that was already current before the signal was connected.
    sync();
}

ToastOverlay::~ToastOverlay() {
    for (Shown& shown : shown_)
        delete shown.view.data();
}

ToastView* ToastOverlay::currentView() const {
    for (const Shown& shown : shown_)
        if (!shown.leaving && shown.view)
            return shown.view;
    return nullptr;
}

std::vector<ToastView*> ToastOverlay::views() const {
    std::vector<ToastView*> views;
    for (const Shown& shown : shown_)
        if (shown.view)
            views.push_back(shown.view);
    return views;
}

// If A is shown and B becomes current, A starts to leave and B gets a view of its own. If A is
// still current, its view stays untouched.
void ToastOverlay::sync() {
    if (!center_ || !host_)
        return;
    const std::optional<Toast>& current = center_->current();
    // A toast of another id is a new toast: the one shown leaves, the new one enters.
    for (Shown& shown : shown_) {
        if (shown.leaving || !shown.view)
            continue;
        if (current && shown.view->toastID() == current->id)
            return;
        shown.leaving = true;
        shown.view->setAttribute(Qt::WA_TransparentForMouseEvents);
        shown.presence->setTarget(0);
    }
    if (!current)
        return;

    // The callbacks carry the id by value, so a click on an outdated view cannot dismiss or
    // trigger its successor.
    Uuid id = current->id;
    auto* view = new ToastView(
        *current, [this, id] { dismiss(id); }, [this, id] { act(id); }, host_);
    auto* fade = new QGraphicsOpacityEffect(view);
    view->setGraphicsEffect(fade);
    Shown entry{view, nullptr, false};
    // Finds the entry by its view at each step, since a reference into the vector would dangle
    // once the vector grows or is erased from.
    entry.presence = new AnimatedValue(0, view, [this, view] {
        for (Shown& shown : shown_)
            if (shown.view == view)
                layout(shown);
    });
    shown_.push_back(entry);
    // Placed at presence 0 before it is shown, so the toast does not flash at full opacity first.
    layout(shown_.back());
    view->show();
    view->raise();
    shown_.back().presence->setTarget(1);
}

void ToastOverlay::layout(Shown& shown) {
    if (!shown.view || !host_)
        return;
    double presence = shown.presence->value();
    // An entering toast also starts at presence 0; the leaving flag keeps it from being removed.
    if (shown.leaving && presence <= 0 && shown.presence->target() <= 0) {
        QPointer<ToastView> view = shown.view;
        shown.view = nullptr;
        // Removed from the list later, outside the callback that is running now.
        QMetaObject::invokeMethod(
            this, [this] { std::erase_if(shown_, [](const Shown& entry) { return !entry.view; }); },
            Qt::QueuedConnection);
        if (view) {
            view->hide();
            view->deleteLater();
        }
        return;
    }
    QSize size = shown.view->toastSize();
    int x = (host_->width() - size.width()) / 2;
    int y = host_->height() - bottomPadding - size.height();
    // Slides in from the bottom edge, and back out to it.
    double slide = Motion::allowed() ? (1 - presence) * (size.height() + bottomPadding) : 0;
    // With 60 pixels of height and padding together, presence 0.25 puts the toast 45 below its
    // resting place. Without motion it only fades.
    QRect geometry(QPoint(x, y + static_cast<int>(std::lround(slide))), size);
    if (auto* fade = static_cast<QGraphicsOpacityEffect*>(shown.view->graphicsEffect())) {
        fade->setOpacity(presence);
        // A fully present toast is painted directly, without the effect's detour through an
        // offscreen image.
        fade->setEnabled(presence < 1);
    }
    shown.view->place(geometry, presence);
}

void ToastOverlay::dismiss(const Uuid& id) {
    if (center_ && center_->current() && center_->current()->id == id)
        center_->dismiss();
}

void ToastOverlay::act(const Uuid& id) {
    if (!center_ || !center_->current() || center_->current()->id != id)
        return;
    // A copy: the action may show another toast, which replaces this one.
    std::function<void()> action = center_->current()->action;
    // The action may change or clear the current toast, so dismiss checks the id afresh
    // afterwards.
    if (action)
        action();
    // Removes this toast, but not one the action put in its place.
    dismiss(id);
}

// Leaving toasts are moved along too. Returning false lets the host handle its own resize as
// usual.
bool ToastOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize)
        for (Shown& shown : shown_)
            layout(shown);
    return false;
}

} // namespace brevanto
