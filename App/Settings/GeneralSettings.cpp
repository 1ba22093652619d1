/*
 * Builds the form for display preferences and the two actions below them, and mirrors the model in
 * its controls. Clicks call the model's setters and do not touch the widgets; the model's two
 * change signals then lead to refresh(), which also sets the first state.
 */
#include "Settings/GeneralSettings.h"

#include "Model/AppModel.h"
#include "Settings/Confirmation.h"
#include "Settings/SettingsTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace brevanto {

GeneralSettings::GeneralSettings(AppModel& model, QWidget* parent)
    : SettingsForm(parent)
    , model_(model) {
    QVBoxLayout* display = addSection(QStringLiteral("Display"));
    units_ = new QComboBox;
    // The enum's number is stored as item data, so both the click handler and refresh() work by
    // value and not by the row's position.
    units_->addItem(SettingsTexts::decimalUnits.shown(),
                    QVariant::fromValue(static_cast<int>(ByteUnitStyle::decimal)));
    units_->addItem(QStringLiteral("Binary (GiB)"),
                    QVariant::fromValue(static_cast<int>(ByteUnitStyle::binary)));
    display->addWidget(valueRow(QStringLiteral("Units"), units_));
    showHidden_ = new QCheckBox(QStringLiteral("Show hidden items by default"));
    display->addWidget(showHidden_);

    QVBoxLayout* actions = addSection(
        {}, QStringLiteral("Resetting preferences restores units, hidden-item display, exclusions and the "
                           "folder list. Scan results and files are not affected."));
    auto* buttons = new QHBoxLayout;
    showWelcome_ = new QPushButton(QStringLiteral("Show Welcome Again"));
    reset_ = new QPushButton(QStringLiteral("Reset Preferences\u2026"));
    buttons->addWidget(showWelcome_);
    buttons->addWidget(reset_);
    buttons->addStretch(1);
    actions->addLayout(buttons);
    finish();

    connect(units_, &QComboBox::activated, this, [this](int index) {
        model_.setUnitStyle(static_cast<ByteUnitStyle>(units_->itemData(index).toInt()));
    });
    connect(showHidden_, &QCheckBox::clicked, this, [this](bool on) { model_.setShowHiddenByDefault(on); });
    connect(showWelcome_, &QPushButton::clicked, this, [this] {
        // The stored flag is cleared as well as the welcome opened now; OnboardingView::finish()
        // sets it again.
        model_.defaults().setValue(AppModel::onboardingCompletedKey, false);
        model_.setShowOnboarding(true);
    });
    connect(reset_, &QPushButton::clicked, this, [this] {
        // The pointer turns null when the box is deleted, so while one is open a further press
        // does nothing.
        if (confirmation_)
            return;
        // Capturing this pane is sound because the box is its child and is destroyed with it.
        confirmation_ = Confirmation::open(
            this, QStringLiteral("Reset all preferences?"),
            QStringLiteral("Exclusions and the folder list will be cleared. The scan index is kept."),
            QStringLiteral("Reset Preferences"), [this] { model_.resetPreferences(); }, {});
    });
    connect(&model_, &AppModel::unitStyleChanged, this, &GeneralSettings::refresh);
    connect(&model_, &AppModel::showHiddenByDefaultChanged, this, &GeneralSettings::refresh);
    refresh();
}

void GeneralSettings::refresh() {
    // Setting the index and the check mark from code emits neither activated() nor clicked(), so
    // this cannot loop back into the model.
    units_->setCurrentIndex(units_->findData(static_cast<int>(model_.unitStyle())));
    showHidden_->setChecked(model_.showHiddenByDefault());
}

} // namespace brevanto
