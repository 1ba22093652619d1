/*
 * Shows the model's access status as a symbol and a text, and asks for a new check when the tab
 * appears or the button is clicked. The widgets decide nothing themselves: a request goes to the
 * model, its change signal runs refresh(), and that reads the status back and maps it through
 * look().
 */
#include "Settings/PermissionSettings.h"

#include "Design/SymbolImage.h"
#include "Settings/SettingsTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace brevanto {

PermissionSettings::Look PermissionSettings::look(AppModel::FullDiskAccessStatus status) {
    switch (status) {
    case AppModel::FullDiskAccessStatus::granted:
        return {QStringLiteral("Granted"), "checkmark.circle.fill", PlatformColor::green};
    case AppModel::FullDiskAccessStatus::denied:
        return {QStringLiteral("Not granted"), "lock", std::nullopt};
    case AppModel::FullDiskAccessStatus::unknown:
        break;
    }
    // Reached through the break for unknown. The lock takes the place of the question mark where
    // the platform has no such permission.
    return {SettingsTexts::accessNotChecked.shown(),
            platformHasFullDiskAccess ? "questionmark.circle" : "lock", std::nullopt};
}

PermissionSettings::PermissionSettings(AppModel& model, QWidget* parent)
    : SettingsForm(parent)
    , model_(model) {
    QVBoxLayout* rows = addSection({}, SettingsTexts::permissionsFooter.shown());
    auto* value = new QWidget;
    auto* valueLayout = new QHBoxLayout(value);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    valueLayout->setSpacing(4);
    symbol_ = new SymbolImage("lock", 14, TextColor::primary());
    status_ = new QLabel;
    valueLayout->addWidget(symbol_);
    valueLayout->addWidget(status_);
    rows->addWidget(valueRow(SettingsTexts::accessRow.shown(), value));
    auto* buttons = new QHBoxLayout;
    if (SettingsTexts::openPrivacySettings.isShown())
        buttons->addWidget(new QPushButton(SettingsTexts::openPrivacySettings.shown()));
    // Where there is no such permission, checking again could change nothing.
    if (platformHasFullDiskAccess) {
        checkAgain_ = new QPushButton(QStringLiteral("Check Again"));
        buttons->addWidget(checkAgain_);
        connect(checkAgain_, &QPushButton::clicked, this, [this] { model_.refreshPermissions(); });
    }
    buttons->addStretch(1);
    rows->addLayout(buttons);
    finish();

    // The constructor leaves the label empty and the symbol provisional, so refresh() also runs
    // once directly instead of waiting for a signal.
    connect(&model_, &AppModel::fullDiskAccessChanged, this, &PermissionSettings::refresh);
    refresh();
}

void PermissionSettings::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    model_.refreshPermissions();
}

void PermissionSettings::refresh() {
    Look shown = look(model_.fullDiskAccess());
    symbol_->setSymbol(shown.symbol);
    // An absent colour is set to primary explicitly. Otherwise the green of a granted status would
    // stay on the symbol after a change to denied.
    symbol_->setColor(shown.color ? TextColor::role(*shown.color) : TextColor::primary());
    status_->setText(shown.text);
}

} // namespace brevanto
