#pragma once
// The Permissions tab: what the last access check found, and checking again. Each time
// the tab is shown it checks again, so the status is fresh. Where the platform has no
// such permission (Linux), the tab says what limits a scan instead: the folders this
// account cannot read.

#include "Model/AppModel.h"
#include "Settings/SettingsForm.h"

#include <string>

class QLabel;
class QPushButton;

namespace brevanto {

class SymbolImage;

class PermissionSettings final : public SettingsForm {
    Q_OBJECT

public:
    struct Look {
        QString text;
        std::string symbol;
        /// Absent: the default text colour.
        std::optional<DynamicColor> color;
    };
    static Look look(AppModel::FullDiskAccessStatus status);

    explicit PermissionSettings(AppModel& model, QWidget* parent = nullptr);

    QLabel* statusText() const { return status_; }
    SymbolImage* statusSymbol() const { return symbol_; }
    /// Null where the platform has no permission to check.
    QPushButton* checkAgain() const { return checkAgain_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    SymbolImage* symbol_;
    QLabel* status_;
    QPushButton* checkAgain_ = nullptr;
};

} // namespace brevanto
