/*
 * Opens a dialog from a factory when a flag is set and rejects it when the flag is cleared, with
 * the dialog pointer itself serving as the flag. Both ways of closing end in the dialog's
 * `finished` signal, whose handler nulls the pointer and emits presentedChanged(false). The
 * SheetLook helpers size such a dialog and make its buttons.
 */
#include "Design/SheetPresentation.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace brevanto {

SheetPresentation::SheetPresentation(QWidget* presenter, Factory make)
    : QObject(presenter)
    , presenter_(presenter)
    , make_(std::move(make)) {}

SheetPresentation::~SheetPresentation() {
    if (dialog_) {
        // Gone with the page: no flag is left to clear.
        disconnect(dialog_, nullptr, this, nullptr);
        delete dialog_.data();
    }
}

void SheetPresentation::setPresented(bool presented) {
    if (presented == isPresented())
        return;
    if (!presented) {
        // `finished` clears the flag and tells the page.
        dialog_->reject();
        return;
    }
    QDialog* sheet = make_ ? make_(presenter_) : nullptr;
    if (!sheet)
        return;
    dialog_ = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (dialog_ != sheet)
            return;
        dialog_ = nullptr;
        emit presentedChanged(false);
    });
    sheet->open();
    emit presentedChanged(true);
}

namespace SheetLook {

void prepare(QDialog& sheet, const QString& title, QSize least, QSize ideal) {
    sheet.setWindowTitle(title);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.setMinimumSize(least);
    QSize size = ideal;
    if (const QScreen* screen = sheet.screen() ? sheet.screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    // The minimum wins over the screen: an ideal 900 × 700 on an 800 × 600 screen, with a least of
    // 820 × 500, gives 820 × 600.
    sheet.resize(size.expandedTo(least));
}

QPushButton* button(const QString& title, QWidget* parent, bool isDefault) {
    auto* button = new QPushButton(title, parent);
    // Push buttons in a dialog start as auto-default, and a focused one would then take Return
    // from the default button.
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    return button;
}

} // namespace SheetLook

} // namespace brevanto
