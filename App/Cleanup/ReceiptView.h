#pragma once
// What one cleanup job did: its summary above (scrolling where it would take more than a
// third of the view), then the problems the journal recorded and the fate of every item,
// each item still in the Trash with its own "Restore" (Space on the current row).
// The body of the cleanup sheet once a job has ended, and the detail of Cleanup
// History. It changes nothing itself: restores and the re-check are the cleanup
// model's, which then hands over the receipt reloaded from the journal.

#include "Cleanup/CleanupListView.h"
#include "Cleanup/ReceiptItemsModel.h"
#include "Cleanup/ReceiptSummary.h"

#include <QWidget>

class QScrollArea;

namespace brevanto {

class AppModel;
class CleanupModel;

class ReceiptView final : public QWidget {
    Q_OBJECT

public:
    ReceiptView(const AppModel& app, CleanupModel& cleanup, QWidget* parent = nullptr);

    /// Shows `receipt`, which the caller keeps alive until it gives another (or none).
    void setReceipt(const CleanupReceipt* receipt);

    ReceiptSummary& summary() const { return *summary_; }
    /// Where the summary scrolls when it would take more than a third of the view.
    QScrollArea& summaryArea() const { return *summaryArea_; }
    CleanupListView& items() const { return *items_; }
    ReceiptItemsModel& rows() const { return *rows_; }
    /// Where the "Restore" of an entry row is drawn, in the list's viewport; empty for a
    /// row without one.
    QRect restoreButtonRect(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The summary as tall as it is, up to a third of the view: the items keep the rest.
    void fitSummary();

    ReceiptSummary* summary_;
    QScrollArea* summaryArea_;
    CleanupListView* items_;
    ReceiptItemsModel* rows_;
};

} // namespace brevanto
