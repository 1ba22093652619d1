/*
 * Builds the exclusion list and a section of fixed scanner facts. The two differ in how they stay
 * current: the facts are filled in once by the constructor, while the list is rebuilt from the
 * model on every exclusionsChanged. The add and remove buttons call only the model and leave the
 * rows alone, so what is listed comes from the model's items.
 */
#include "Settings/ScanningSettings.h"

#include "Design/Icons.h"
#include "Design/StatRow.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Settings/ElidedPathLabel.h"
#include "Settings/SettingsTexts.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

namespace brevanto {

ScanningSettings::ScanningSettings(AppModel& model, QWidget* parent)
    : SettingsForm(parent)
    , model_(model) {
    QVBoxLayout* excluded =
        addSection(QStringLiteral("Excluded from scans"),
                   QStringLiteral("Excluded items are skipped by future scans and listed as "
                                  "excluded in Coverage. Nothing on disk changes."));
    // The exclusions get a layout of their own inside the section, so that clearing it leaves the
    // add button below in place.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(4);
    excluded->addLayout(rows_);
    add_ = new QPushButton(QStringLiteral("Add Exclusion\u2026"));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add_);
    addRow->addStretch(1);
    excluded->addLayout(addRow);

    QVBoxLayout* behaviour = addSection(QStringLiteral("Behaviour"));
    behaviour->addWidget(
        new StatRow(QStringLiteral("Worker threads"), workerText(model_.foregroundWorkers())));
    behaviour->addWidget(
        new StatRow(QStringLiteral("Other volumes inside a scan"), QStringLiteral("Not crossed")));
    if (SettingsTexts::cloudPlaceholdersRow.isShown())
        behaviour->addWidget(
            new StatRow(SettingsTexts::cloudPlaceholdersRow.shown(), QStringLiteral("Never downloaded")));
    behaviour->addWidget(new StatRow(QStringLiteral("Symbolic links"), QStringLiteral("Never followed")));
    finish();

    connect(add_, &QPushButton::clicked, this, [this] { model_.addExclusionWithPanel(); });
    connect(&model_, &AppModel::exclusionsChanged, this, &ScanningSettings::showExclusions);
    showExclusions();
}

QString ScanningSettings::workerText(int workers) {
    return QLocale().toString(workers);
}

// Rebuilds the whole list instead of patching it. The old rows must go first, or each change would
// append a second copy of the items and leave the hint standing above new ones.
void ScanningSettings::showExclusions() {
    clearRows(rows_);
    const auto& items = model_.exclusions().items();
    if (items.empty()) {
        auto* hint = caption(SettingsTexts::noExclusions.shown(), TextColor::secondary());
        hint->setTextFont(Typography::font(TextStyle::body));
        hint->setObjectName(QStringLiteral("exclusionsHint"));
        rows_->addWidget(hint);
        return;
    }
    for (const Exclusion& exclusion : items) {
        QString path = QString::fromStdString(exclusion.path.displayString());
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("exclusion"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch of 1 gives the path the spare width and keeps the remove button at the right
        // edge.
        layout->addWidget(new ElidedPathLabel(path), 1);
        auto* remove = new QToolButton;
        remove->setAutoRaise(true);
        remove->setIcon(Icons::icon("minus.circle", 16, TextColor::secondary()));
        // The button has only an icon, so its name carries the path to tell one row's button from
        // another's.
        remove->setAccessibleName(QStringLiteral("Remove exclusion ") + path);
        remove->setToolTip(remove->accessibleName());
        // The id is copied because the click comes long after this loop, when a reference into the
        // model's list could no longer be valid.
        Uuid id = exclusion.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { model_.removeExclusion(id); });
        layout->addWidget(remove);
        rows_->addWidget(row);
    }
}

} // namespace brevanto
