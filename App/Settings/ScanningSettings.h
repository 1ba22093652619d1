#pragma once
// The Scanning tab: the exclusion list with its remove and add buttons, and the
// scanner's fixed behaviour with the number of workers a scan uses.

#include "Settings/SettingsForm.h"

class QPushButton;

namespace brevanto {

class AppModel;
class StatRow;

class ScanningSettings final : public SettingsForm {
    Q_OBJECT

public:
    explicit ScanningSettings(AppModel& model, QWidget* parent = nullptr);

    /// "Worker threads" as shown: the processors a foreground scan may use, 2…8.
    static QString workerText(int workers);

    QPushButton* addExclusion() const { return add_; }

private:
    void showExclusions();

    AppModel& model_;
    QVBoxLayout* rows_;
    QPushButton* add_;
};

} // namespace brevanto
