#pragma once
// The settings window's Cleanup tab: the one switch that lets Brevanto move anything
// at all (off is safe mode) with what it means, what a cleanup can and cannot touch,
// and where its records are kept. It shows the cleanup model as it stands and writes
// only the switch; the automatic-cleanup sections join the form below these.

#include "Settings/SettingsForm.h"

class QCheckBox;
class QLabel;

namespace brevanto {

class CleanupModel;

class CleanupSettings final : public SettingsForm {
    Q_OBJECT

public:
    explicit CleanupSettings(CleanupModel& cleanup, QWidget* parent = nullptr);

    QCheckBox* allowMoving() const { return allowMoving_; }
    /// The rows of "What can change", in order.
    const std::vector<QWidget*>& scopeRows() const { return scopeRows_; }
    QLabel* records() const { return records_; }

private:
    void refresh();

    CleanupModel& cleanup_;
    QCheckBox* allowMoving_;
    std::vector<QWidget*> scopeRows_;
    QLabel* records_;
};

} // namespace brevanto
