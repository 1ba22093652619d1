#pragma once
// The General tab: units and hidden items, showing the welcome again, and resetting the
// preferences after a confirmation.

#include "Settings/Confirmation.h"
#include "Settings/SettingsForm.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace brevanto {

class AppModel;

class GeneralSettings final : public SettingsForm {
    Q_OBJECT

public:
    explicit GeneralSettings(AppModel& model, QWidget* parent = nullptr);

    /// The reset confirmation while it is open (the pane's `confirmReset`).
    Confirmation* confirmation() const { return confirmation_; }

    QComboBox* units() const { return units_; }
    QCheckBox* showHidden() const { return showHidden_; }
    QPushButton* showWelcome() const { return showWelcome_; }
    QPushButton* reset() const { return reset_; }

private:
    void refresh();

    AppModel& model_;
    QComboBox* units_;
    QCheckBox* showHidden_;
    QPushButton* showWelcome_;
    QPushButton* reset_;
    QPointer<Confirmation> confirmation_;
};

} // namespace brevanto
