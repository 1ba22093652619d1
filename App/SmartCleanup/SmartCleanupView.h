#pragma once
// The Cleanup page: what the cleanup rules found in the home folder, in two groups by how
// safe it is to remove, with the items the user added from the explorer, the developer
// folders of the scan on screen, and at the end the state of automatic cleanup; beside it
// the summary card that sends what is ticked to review. Nothing here moves a file: the
// review sheet of the cleanup model does, once the user confirms.
//
// The page looks once, when it is first shown with nothing looked at; shown again, it
// only reads the free space again. "Look Again" in the page's toolbar looks once more.

#include "Model/DesktopServices.h"

#include <QWidget>
#include <functional>
#include <memory>

class QToolButton;

namespace brevanto {

class ActivitySpinner;
class AppModel;
class Banner;
class GroupSection;
class PlainButton;
class ScanReviewSection;
class ScheduleFooter;
class SmartCleanupModel;
class StagedSection;
class SummaryCard;
class WrappedText;

class SmartCleanupView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 920;
    static constexpr int sideWidth = 274;

    SmartCleanupView(AppModel& app, SmartCleanupModel& smart, std::function<void()> openSettings,
                     std::shared_ptr<DesktopServices> desktop, QWidget* parent = nullptr);

    /// Adds the spinner and "Look Again" to the window toolbar's group of the page.
    void addToolbarItems(QWidget* toolbar);

    QToolButton* lookAgainButton() const { return lookAgain_; }
    ActivitySpinner* toolbarSpinner() const { return toolbarSpinner_; }
    Banner& safeModeBanner() const { return *safeMode_; }
    /// "Look Now" while nothing has been looked at.
    PlainButton& lookNowButton() const { return *lookNow_; }
    PlainButton& historyButton() const { return *history_; }
    /// The text of the card shown while nothing has been looked at; empty once it has.
    QString notDetectedText() const;
    GroupSection& group(bool safeToClear) const { return safeToClear ? *safe_ : *worthALook_; }
    StagedSection& staged() const { return *staged_; }
    SummaryCard& summary() const { return *summary_; }
    /// The scan's developer folders, shown while the scan on screen has any.
    ScanReviewSection& scanReview() const { return *scanReview_; }
    ScheduleFooter& schedule() const { return *schedule_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppModel& app_;
    SmartCleanupModel& smart_;
    std::function<void()> openSettings_;
    WrappedText* rulesProblem_;
    QWidget* rulesProblemRow_;
    Banner* safeMode_;
    StagedSection* staged_;
    QWidget* recommendationErrorRow_;
    WrappedText* recommendationError_;
    ScanReviewSection* scanReview_;
    QWidget* notDetected_;
    ActivitySpinner* lookingSpinner_;
    WrappedText* notDetectedText_;
    PlainButton* lookNow_;
    GroupSection* safe_;
    GroupSection* worthALook_;
    ScheduleFooter* schedule_;
    SummaryCard* summary_;
    PlainButton* history_;
    QToolButton* lookAgain_ = nullptr;
    ActivitySpinner* toolbarSpinner_ = nullptr;
    bool appeared_ = false;
};

} // namespace brevanto
