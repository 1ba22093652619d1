#pragma once
// The last card of the Cleanup page: whether automatic cleanup is off, running, paused or
// when it runs next, and why, beside the button that opens the settings window. It reads
// the page's model and redraws when the schedule, the rules or safe mode change; its
// "next" is worked out as it redraws, on the model's clock, not on a timer of its own.

#include "CleanupEngine/ScheduledCleanup.h"
#include "StorageDomain/Date.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace brevanto {

class SmartCleanupModel;
class StyledButton;
class WrappedText;

class ScheduleFooter final : public QWidget {
    Q_OBJECT

public:
    /// `openSettings` opens the settings window on whatever tab it shows.
    ScheduleFooter(SmartCleanupModel& smart, std::function<void()> openSettings, QWidget* parent = nullptr);

    /// "Daily" or "Weekly".
    static QString intervalName(ScheduledCleanup::Interval interval);
    /// Off, running, paused, or the rhythm and the next run as seen from `now`.
    static QString title(const SmartCleanupModel& smart, Date now);
    /// Why it is paused, the last check's outcome, or what it would do.
    static QString detail(const SmartCleanupModel& smart);

    QString titleText() const;
    QString detailText() const;
    /// "Settings…".
    StyledButton& settingsButton() const { return *settings_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    SmartCleanupModel& smart_;
    std::function<void()> openSettings_;
    WrappedText* title_;
    WrappedText* detail_;
    StyledButton* settings_;
};

} // namespace brevanto
