#pragma once
// "Review Eligible Items": every System Data item the application may offer for cleanup,
// each a toggle, all ticked each time the sheet is shown. The review button hands the
// ticked items, in the order they were offered, to the presenter's callback, which
// closes the sheet and opens the cleanup review of their paths; the sheet itself changes
// no file. Return is the review button (nothing while none is ticked), Escape "Cancel".

#include "Model/AppModel.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SystemDataItem.h"

#include <QDialog>
#include <QSize>
#include <functional>
#include <set>
#include <vector>

class QPushButton;
class QStackedWidget;

namespace brevanto {

class EmptyState;
class SheetRowsView;
class WrappedText;

class BatchReviewSheet final : public QDialog {
    Q_OBJECT

public:
    using Review = std::function<void(std::vector<SystemDataItem>)>;

    static constexpr QSize leastSize{560, 420};
    static constexpr QSize idealSize{640, 520};

    /// `selection`: the items offered, in the order shown; `onReview` gets the ticked ones.
    BatchReviewSheet(AppModel& model, std::vector<SystemDataItem> selection, Review onReview,
                     QWidget* parent = nullptr);
    ~BatchReviewSheet() override;

    const std::vector<SystemDataItem>& selection() const { return selection_; }
    /// The paths kept ticked.
    const std::set<RawPath>& ticked() const { return ticked_; }
    /// Switches the item's toggle; an item without a path changes nothing.
    void setTicked(const SystemDataItem& item, bool on);
    /// Hands the ticked items to the callback, in `selection` order.
    void review();

    /// "<ticked> of <total> ticked".
    static QString countText(std::size_t ticked, std::size_t total);
    /// "Review 1 Item…", "Review <n> Items…".
    static QString reviewTitle(std::size_t ticked);
    /// "<disposition> · <size>", or "· size unknown" without an allocated size.
    static QString detailText(const SystemDataItem& item, ByteUnitStyle style);

    // What a person sees, for tests.
    WrappedText* titleText() const { return title_; }
    EmptyState* placeholder() const { return placeholder_; }
    SheetRowsView* list() const { return list_; }
    WrappedText* countLabel() const { return count_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* reviewButton() const { return review_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Rebuilds the rows (the items, the unit style) and the footer.
    void rebuild();
    void refreshFooter();

    AppModel& model_;
    std::vector<SystemDataItem> selection_;
    Review onReview_;
    std::set<RawPath> ticked_;

    WrappedText* title_ = nullptr;
    QStackedWidget* body_ = nullptr;
    EmptyState* placeholder_ = nullptr;
    SheetRowsView* list_ = nullptr;
    WrappedText* count_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* review_ = nullptr;
};

} // namespace brevanto
