#pragma once
// A sheet a page presents over its window while a flag of the page is set: a
// window-modal dialog made afresh each time the flag goes on, closed when it goes off,
// and closing it by any means (its buttons, Escape, the window manager) clears the flag.
// The sheet starts from nothing each time, so it never shows what an earlier one held.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>

class QPushButton;

namespace brevanto {

class SheetPresentation final : public QObject {
    Q_OBJECT

public:
    /// Makes the sheet as a child of `presenter` (its parent is given).
    using Factory = std::function<QDialog*(QWidget* presenter)>;

    SheetPresentation(QWidget* presenter, Factory make);
    /// Closes a sheet still open.
    ~SheetPresentation() override;

    /// The flag: the sheet is on screen.
    bool isPresented() const { return dialog_ != nullptr; }
    void setPresented(bool presented);
    /// The sheet on screen; null while none is.
    QDialog* dialog() const { return dialog_; }

signals:
    /// The flag changed, by the page or by the sheet's own closing.
    void presentedChanged(bool presented);

private:
    QWidget* presenter_;
    Factory make_;
    QPointer<QDialog> dialog_;
};

namespace SheetLook {

/// Prepares a sheet: window-modal over its parent's window, titled `title`, at least
/// `least` and first shown at `ideal` (within the screen).
void prepare(QDialog& sheet, const QString& title, QSize least, QSize ideal);
/// A button of a sheet's button row. Return presses the sheet's default button only,
/// whichever control has the keyboard, and nothing while that button is disabled;
/// Escape is the dialog's own reject.
QPushButton* button(const QString& title, QWidget* parent, bool isDefault = false);

} // namespace SheetLook

} // namespace brevanto
