/*
 * Builds a settings form whose first section holds the cleanup switch and whose second lists label
 * and value rows, then ties the switch to the cleanup model in both directions. The rows are
 * filled once, in the constructor, from the model and the fixed texts. The switch is read again
 * through refresh() after a click and after the model's isEnabledChanged signal, so the model
 * stays the one place where the setting is held.
 */
#include "Cleanup/CleanupSettings.h"

#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupViewTexts.h"
#include "Design/CheckIndicator.h"
#include "Model/ModelTexts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brevanto {

namespace {

/// A label and its value, the value taking the rest of the row and wrapping only where
/// it does not fit.
QWidget* scopeRow(const QString& label, QLabel* value) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* name = new QLabel(label);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    layout->addWidget(value, 1);
    name->setBuddy(value);
    row->setAccessibleName(label);
    return row;
}

QLabel* valueText(const QString& value) {
    auto* label = new QLabel(value);
    // A folder name may contain characters that look like markup, such as "<b>"; as plain text
    // they are shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

CleanupSettings::CleanupSettings(CleanupModel& cleanup, QWidget* parent)
    : SettingsForm(parent)
    , cleanup_(cleanup) {
    setObjectName(QStringLiteral("settings.cleanup"));
    QVBoxLayout* switchRows =
        addSection(QStringLiteral("Cleanup"), CleanupViewTexts::shown(CleanupViewTexts::allowMovingFooter));
    allowMoving_ = new QCheckBox(CleanupViewTexts::shown(CleanupViewTexts::allowMovingTitle));
    CheckIndicator::apply(*allowMoving_);
    allowMoving_->setObjectName(QStringLiteral("settings.cleanupEnabled"));
    switchRows->addWidget(allowMoving_);

    QVBoxLayout* scope = addSection(QStringLiteral("What can change"));
    // Each row is recorded in the order it is added, which is the order scopeRows() gives. With a
    // fixture root there are three: the fixture, permanent deletion and the records folder.
    auto addRow = [&](const QString& label, QLabel* value) {
        QWidget* row = scopeRow(label, value);
        scope->addWidget(row);
        scopeRows_.push_back(row);
    };
    // A test fixture root replaces the user's scope: it alone can change.
    if (const std::optional<RawPath>& fixture = cleanup_.fixtureRoot())
        addRow(CleanupViewTexts::shown(CleanupViewTexts::fixtureRowLabel),
               valueText(qtText(fixture->displayString())));
    else
        for (const CleanupViewTexts::ScopeRow& row : CleanupViewTexts::scopeRows)
            addRow(CleanupViewTexts::shown(row.label), valueText(CleanupViewTexts::shown(row.value)));
    addRow(CleanupViewTexts::shown(CleanupViewTexts::permanentDeletionLabel),
           valueText(CleanupViewTexts::shown(CleanupViewTexts::permanentDeletionValue)));
    records_ = selectableValue(qtText(cleanup_.journal().directory.displayString()));
    records_->setObjectName(QStringLiteral("settings.cleanupRecords"));
    addRow(CleanupViewTexts::shown(CleanupViewTexts::recordsLabel), records_);
    // The automatic-cleanup sections, which the shell adds, go below these.
    finish();

    // QCheckBox emits clicked for a click but not for setChecked(), so refresh() can set the box
    // without writing to the model again. Refreshing after setEnabled() shows the state the model
    // holds, not the one the click asked for.
    connect(allowMoving_, &QCheckBox::clicked, this, [this](bool on) {
        cleanup_.setEnabled(on);
        refresh();
    });
    connect(&cleanup_, &CleanupModel::isEnabledChanged, this, &CleanupSettings::refresh);
    refresh();
}

void CleanupSettings::refresh() {
    allowMoving_->setChecked(cleanup_.isEnabled());
}

} // namespace brevanto
