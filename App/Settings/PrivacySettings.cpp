/*
 * Shows the index location and clears the index through a confirmation. A click only opens the
 * confirmation, which receives the call to resetIndex() as a callback; the model's index and
 * activity signals then lead back to refresh(), which rewrites both the location and the button's
 * state.
 */
#include "Settings/PrivacySettings.h"

#include "Design/Theme.h"
#include "Model/AppModel.h"
#include "Settings/Confirmation.h"
#include "Settings/SettingsTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace brevanto {

PrivacySettings::PrivacySettings(AppModel& model, QWidget* parent)
    : SettingsForm(parent)
    , model_(model) {
    QVBoxLayout* rows = addSection(QStringLiteral("Local Index"), SettingsTexts::indexFooter.shown());
    location_ = selectableValue({});
    rows->addWidget(valueRow(QStringLiteral("Location"), location_));
    clear_ = destructiveButton(QStringLiteral("Clear Scan Index\u2026"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    rows->addLayout(buttons);
    finish();

    connect(clear_, &QPushButton::clicked, this, [this] {
        // The QPointer turns null by itself once the confirmation is destroyed, so a further click
        // does nothing while one exists and works again afterwards.
        if (confirmation_)
            return;
        confirmation_ = Confirmation::open(
            this, QStringLiteral("Clear all scan results from the index?"),
            QStringLiteral("Your files are not affected. You will need to scan again to see sizes."),
            QStringLiteral("Clear Index"), [this] { model_.resetIndex(); }, {});
    });
    connect(&model_, &AppModel::indexChanged, this, &PrivacySettings::refresh);
    connect(&model_, &AppModel::activityChanged, this, &PrivacySettings::refresh);
    refresh();
}

void PrivacySettings::refresh() {
    const auto& index = model_.index();
    location_->setText(index ? QString::fromStdString(index->url().displayString())
                             : QStringLiteral("Unavailable"));
    // Any activity other than idle disables the button, so this has to run on activityChanged as
    // well as on indexChanged.
    clear_->setEnabled(model_.activity() == AppModel::Activity::idle);
}

} // namespace brevanto
