#pragma once
// The Privacy & Index tab: where the index lies, and clearing it after a confirmation
// while no scan runs.

#include "Settings/Confirmation.h"
#include "Settings/SettingsForm.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace brevanto {

class AppModel;

class PrivacySettings final : public SettingsForm {
    Q_OBJECT

public:
    explicit PrivacySettings(AppModel& model, QWidget* parent = nullptr);

    /// The clear confirmation while it is open (the pane's `confirmReset`).
    Confirmation* confirmation() const { return confirmation_; }

    QLabel* location() const { return location_; }
    QPushButton* clearIndex() const { return clear_; }

private:
    void refresh();

    AppModel& model_;
    QLabel* location_;
    QPushButton* clear_;
    QPointer<Confirmation> confirmation_;
};

} // namespace brevanto
