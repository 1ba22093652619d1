/*
 * Assembles a warning box from the caller's texts, shows it without blocking and reports the
 * outcome through two callbacks. The confirmed callback depends on which button was clicked, the
 * closed one on the dialog finishing; either may be empty.
 */
#include "Settings/Confirmation.h"

#include <QPushButton>

namespace brevanto {

Confirmation::Confirmation(QWidget* parent)
    : QMessageBox(parent) {}

Confirmation* Confirmation::open(QWidget* pane, const QString& title, const QString& message,
                                 const QString& destructive, std::function<void()> confirmed,
                                 std::function<void()> closed) {
    auto* box = new Confirmation(pane);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    box->destructive_ = box->addButton(destructive, QMessageBox::DestructiveRole);
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    connect(box, &QMessageBox::buttonClicked, box,
            [box, confirmed = std::move(confirmed)](QAbstractButton* button) {
                if (button == box->destructive_ && confirmed)
                    confirmed();
            });
    connect(box, &QDialog::finished, box, [closed = std::move(closed)](int) {
        if (closed)
            closed();
    });
    box->setWindowModality(Qt::WindowModal);
    // The qualified name is needed because the static open() hides the one of the base class. It
    // returns at once, so the caller gets the box before any answer.
    box->QMessageBox::open();
    return box;
}

} // namespace brevanto
