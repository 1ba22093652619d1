#pragma once
// The Activity page: in one scrolling column, a warning when the history could not be
// opened or cleared, then the space cleanups moved to the Trash week by week, the free
// space of the startup disk over time beside the state of change tracking, and the
// comparison of two scans of one place. Its one toolbar button opens Cleanup History.
// It starts nothing of its own: it shows what the history, cleanup and tracking models
// hold, and writes its one relative time ("Last rescan") again as the clock moves.

#include "StorageDomain/Date.h"
#include "StorageDomain/WeekCalendar.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace brevanto {

class AppModel;
class Banner;
class Clock;
class ComparisonSection;
class FreeSpaceSection;
class GivenBackSection;
class StyledButton;
class TrackingModel;
class TrackingSection;

/// What the page is given besides its models.
struct ActivityServices {
    /// Opens the Settings window.
    std::function<void()> openSettings;
    /// The present; absent: `clock`'s.
    std::function<Date()> now;
    /// What times the page's own rewriting of relative times; absent: the application
    /// model's clock.
    Clock* clock = nullptr;
    /// How weeks are counted; absent: as the user's locale counts them.
    std::optional<WeekCalendar> calendar;
};

class ActivityView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 20;
    static constexpr int spacing = 20;

    ActivityView(AppModel& model, TrackingModel& tracking, ActivityServices services,
                 QWidget* parent = nullptr);

    /// Moves the page's toolbar button into the window toolbar's group for the page.
    void placeToolbarItems(QWidget* toolbar);

    StyledButton* historyButton() const { return history_; }
    /// Null while the history has no problem.
    Banner* problemBanner() const { return banner_; }
    GivenBackSection* givenBack() const { return givenBack_; }
    FreeSpaceSection* freeSpace() const { return freeSpace_; }
    TrackingSection* tracking() const { return tracking_; }
    ComparisonSection* comparison() const { return comparison_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showProblem();

    AppModel& model_;
    QWidget* column_;
    StyledButton* history_;
    Banner* banner_ = nullptr;
    GivenBackSection* givenBack_;
    FreeSpaceSection* freeSpace_;
    TrackingSection* tracking_;
    ComparisonSection* comparison_;
};

} // namespace brevanto
