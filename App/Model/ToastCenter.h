#pragma once
// The one presenter of toasts. At most one toast is on screen: a new one replaces it at
// once and restarts the countdown with its own duration; a countdown only ever removes
// its own toast. Countdowns run on the application's clock.

#include "Model/Clock.h"
#include "Model/Toast.h"

#include <QObject>
#include <memory>
#include <optional>

namespace brevanto {

class ToastCenter : public QObject {
    Q_OBJECT

public:
    explicit ToastCenter(std::shared_ptr<Clock> clock, QObject* parent = nullptr);

    const std::optional<Toast>& current() const { return current_; }
    /// Tells observers only when a toast appears, goes, or another one takes its place.
    void setCurrent(std::optional<Toast> toast);

    /// Shows `toast` now and removes it after `seconds`, unless something else replaced
    /// or dismissed it first.
    void show(Toast toast, double seconds);
    /// What the toast's close button does: stops the countdown and removes the toast.
    void dismiss();

signals:
    void currentChanged();

private:
    std::shared_ptr<Clock> clock_;
    std::optional<Toast> current_;
    std::unique_ptr<ClockTimer> dismissal_;
};

} // namespace brevanto
