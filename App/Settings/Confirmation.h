#pragma once
// The confirmation a destructive action asks first: a window-modal message box with a
// title, a message, one destructive button and Cancel. It is open while its pane's
// flag is set and deletes itself when it closes by either button.

#include <QMessageBox>
#include <QPointer>
#include <functional>

namespace brevanto {

class Confirmation final : public QMessageBox {
    Q_OBJECT

public:
    /// Opens over `pane`'s window; `confirmed` runs when the destructive button is
    /// chosen, `closed` whichever way it closes.
    static Confirmation* open(QWidget* pane, const QString& title, const QString& message,
                              const QString& destructive, std::function<void()> confirmed,
                              std::function<void()> closed);

    QAbstractButton* destructiveButton() const { return destructive_; }

private:
    explicit Confirmation(QWidget* parent);

    QAbstractButton* destructive_ = nullptr;
};

} // namespace brevanto
