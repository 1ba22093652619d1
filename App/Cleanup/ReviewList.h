#pragma once
// The list the user reviews a plan in: each planned item a check box with its label (a
// click anywhere on the row, or Space on the current one, leaves it out or takes it
// back in, through the cleanup model), then the refused paths with the planner's
// reason, or "Nothing to move." when there are neither.

#include "Cleanup/CleanupListView.h"
#include "Cleanup/ReviewListModel.h"

namespace brevanto {

class AppModel;
class CleanupModel;

class ReviewList final : public CleanupListView {
    Q_OBJECT

public:
    /// Between the check box and the label.
    static constexpr double checkGap = 8;

    ReviewList(const AppModel& app, CleanupModel& cleanup, QWidget* parent = nullptr);

    ReviewListModel& rows() const { return *rows_; }
    /// Where the check box of an item row is drawn, in viewport coordinates.
    QRect checkBoxRect(int row) const;

private:
    ReviewListModel* rows_;
};

} // namespace brevanto
