/*
 * Builds a window-modal dialog around one number field and keeps the parsed figure in gigabytes_,
 * from which the byte count and the state of the Save button are derived. Typing updates
 * gigabytes_ through AppleFigure::read, while showing the sheet fills it from the model's recorded
 * observation. Save and Clear write to the model and then accept the dialog; Cancel rejects it
 * without writing. Any path that changes gigabytes_ has to end in refresh, or the buttons no
 * longer match the figure.
 */
#include "SystemData/AppleFigureSheet.h"

#include "Design/SheetPresentation.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "SystemData/AppleFigure.h"
#include "SystemData/SystemDataModel.h"
#include "SystemData/SystemDataSheetTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace brevanto {

using SystemDataSheetTexts::shown;

AppleFigureSheet::AppleFigureSheet(AppModel& model, SystemDataModel& systemData, QWidget* parent)
    : QDialog(parent)
    , model_(model)
    , systemData_(systemData) {
    setObjectName(QStringLiteral("systemData.appleFigureSheet"));
    setWindowTitle(shown(SystemDataSheetTexts::figureTitle));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(spacing);

    title_ =
        new WrappedText(shown(SystemDataSheetTexts::figureTitle),
                        Typography::font(TextStyle::title2, QFont::DemiBold), TextColor::primary(), this);
    column->addWidget(title_);
    explanation_ = new WrappedText(shown(SystemDataSheetTexts::figureExplanation),
                                   Typography::font(TextStyle::callout), TextColor::secondary(), this);
    column->addWidget(explanation_);

    auto* entry = new QHBoxLayout();
    entry->setSpacing(8);
    auto* label = new QLabel(shown(SystemDataSheetTexts::figureField), this);
    entry->addWidget(label);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("systemData.appleFigure"));
    field_->setAccessibleName(shown(SystemDataSheetTexts::figureField));
    field_->setFixedWidth(fieldWidth);
    field_->setAlignment(Qt::AlignRight);
    label->setBuddy(field_);
    entry->addWidget(field_);
    // In the secondary colour of the appearance on screen when it paints.
    auto* unit =
        new WrappedText(shown(SystemDataSheetTexts::figureUnit), font(), TextColor::secondary(), this);
    unit->setMaximumLines(1);
    entry->addWidget(unit, 1, Qt::AlignVCenter);
    column->addLayout(entry);

    auto* buttons = new QHBoxLayout();
    clear_ = SheetLook::button(QStringLiteral("Clear"), this);
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    cancel_ = SheetLook::button(QStringLiteral("Cancel"), this);
    buttons->addWidget(cancel_);
    save_ = SheetLook::button(QStringLiteral("Save"), this, true);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    // textEdited is emitted for the user's edits and not for setText. With textChanged, filling
    // the field from code would read the shortened text back and replace the full figure with its
    // two-decimal form.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        gigabytes_ = AppleFigure::read(text, QLocale());
        refresh();
    });
    connect(save_, &QPushButton::clicked, this, &AppleFigureSheet::save);
    connect(clear_, &QPushButton::clicked, this, &AppleFigureSheet::clear);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The observation can change while the sheet is open, and that decides whether Clear is
    // offered.
    connect(&systemData_, &SystemDataModel::appleObservationChanged, this, &AppleFigureSheet::refresh);
    refresh();
}

AppleFigureSheet::~AppleFigureSheet() = default;

// The field shows at most two decimals, but gigabytes_ keeps the full value. A recorded
// 12,345,678,902 bytes shows as 12.35, and Save without an edit still records 12,345,678,902.
void AppleFigureSheet::setGigabytes(std::optional<double> gigabytes) {
    gigabytes_ = gigabytes;
    field_->setText(gigabytes ? AppleFigure::text(*gigabytes, QLocale()) : QString());
    refresh();
}

// Computed from gigabytes_ at each call, so the button state and the recorded count cannot drift
// apart. A figure that parses can still have no byte count, for instance a negative one.
std::optional<std::int64_t> AppleFigureSheet::bytes() const {
    return gigabytes_ ? AppleFigure::bytes(*gigabytes_) : std::nullopt;
}

void AppleFigureSheet::save() {
    // save is public and can be called while the button is disabled; without a byte count,
    // recording would pass an empty value, which is what clear does.
    if (!bytes())
        return;
    systemData_.recordAppleSystemData(bytes());
    accept();
}

void AppleFigureSheet::clear() {
    systemData_.recordAppleSystemData(std::nullopt);
    accept();
}

void AppleFigureSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Refilling then would discard what the user has typed.
    if (event->spontaneous())
        return;
    // Filled once per showing; a figure recorded elsewhere meanwhile leaves the field be.
    const std::optional<AppleStorageObservation>& recorded = systemData_.appleObservation();
    setGigabytes(recorded ? std::optional(AppleFigure::gigabytes(recorded->systemDataBytes)) : std::nullopt);
    fitHeight();
}

void AppleFigureSheet::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The field follows the user's locale: the figure is written again in the new one.
    if (event->type() == QEvent::LocaleChange && gigabytes_)
        field_->setText(AppleFigure::text(*gigabytes_, QLocale()));
    // A hidden sheet needs no new height here, since showEvent fits it at the next showing.
    if (event->type() == QEvent::FontChange && isVisible())
        fitHeight();
}

void AppleFigureSheet::fitHeight() {
    // The width is fixed; the height is what the wrapped explanation needs at it.
    layout()->activate();
    setFixedHeight(
        std::max(layout()->totalHeightForWidth(sheetWidth), layout()->totalMinimumSize().height()));
}

// Brings both buttons in line with the state: Clear follows the model's observation, Save follows
// the figure in the field.
void AppleFigureSheet::refresh() {
    clear_->setVisible(systemData_.appleObservation().has_value());
    save_->setEnabled(bytes().has_value());
}

} // namespace brevanto
