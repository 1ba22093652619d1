/*
 * Holds the current toast and its countdown; showing, expiry and dismissal all change the toast
 * through setCurrent(), the one place that emits currentChanged.
 */
#include "Model/ToastCenter.h"

#include <QPointer>

namespace brevanto {

ToastCenter::ToastCenter(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , clock_(std::move(clock)) {}

void ToastCenter::setCurrent(std::optional<Toast> toast) {
    // Same means both absent or equal identifiers; a toast with an unchanged identifier is still
    // stored, without a signal.
    bool same = current_.has_value() == toast.has_value() && (!current_ || current_->id == toast->id);
    current_ = std::move(toast);
    if (!same)
        emit currentChanged();
}

void ToastCenter::show(Toast toast, double seconds) {
    Uuid shown = toast.id;
    setCurrent(std::move(toast));
    // Replacing the timer cancels the countdown of the toast shown before.
    dismissal_ = clock_->after(seconds, [center = QPointer<ToastCenter>(this), shown] {
        // setCurrent() leaves a running countdown alone, so the toast may have changed by now.
        if (center && center->current_ && center->current_->id == shown)
            center->setCurrent(std::nullopt);
    });
}

void ToastCenter::dismiss() {
    dismissal_.reset();
    setCurrent(std::nullopt);
}

} // namespace brevanto
