#pragma once
// The totals of one cleanup job above its items: whether it was interrupted or stopped,
// what went to the Trash, what each volume's free space did, the note that items in the
// Trash still use space, the free-space measurement taken after the job with its
// re-check, and "Restore All" while any item is in the Trash. Built anew from the
// receipt and the cleanup model's measurements whenever either changes; it keeps
// nothing of its own.

#include "StorageDomain/CleanupRecords.h"

#include <QWidget>

class QVBoxLayout;

namespace brevanto {

class AppModel;
class CleanupModel;
class StyledButton;

class ReceiptSummary final : public QWidget {
    Q_OBJECT

public:
    ReceiptSummary(const AppModel& app, CleanupModel& cleanup, QWidget* parent = nullptr);

    /// Shows `receipt`, which the caller keeps alive until it gives another.
    void setReceipt(const CleanupReceipt* receipt);

    /// Absent while no measurement of this job is waiting for its re-check.
    StyledButton* recheckButton() const { return recheck_; }
    /// Absent while no item is in the Trash.
    StyledButton* restoreAllButton() const { return restoreAll_; }

private:
    void rebuild();
    void addMeasurement(QVBoxLayout& lines);

    const AppModel& app_;
    CleanupModel& cleanup_;
    const CleanupReceipt* receipt_ = nullptr;
    StyledButton* recheck_ = nullptr;
    StyledButton* restoreAll_ = nullptr;
};

} // namespace brevanto
