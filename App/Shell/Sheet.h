#pragma once
// A window-modal dialog over the main window whose presence follows a model field: it
// opens while the field asks for it and closes when the field lets go. The user's own
// ways of closing it (Esc, the title bar's close button) work only while the sheet
// allows it, and then tell the model.

#include "Shell/ShellViews.h"

#include <QDialog>
#include <QPointer>
#include <functional>

namespace brevanto {

class SheetDialog final : public QDialog {
    Q_OBJECT

public:
    SheetDialog(QWidget* window, std::function<bool()> dismissible, std::function<void()> dismissed);

    /// Esc and the close button: ignored unless the sheet may be dismissed now.
    void reject() override;

private:
    std::function<bool()> dismissible_;
    std::function<void()> dismissed_;
};

class SheetPresenter final : public QObject {
    Q_OBJECT

public:
    struct Rules {
        /// The model asks for the sheet.
        std::function<bool()> presented;
        /// The user may close it by the dialog's own means.
        std::function<bool()> dismissible;
        /// The user closed it so.
        std::function<void()> dismissed;
    };

    /// Presents `content`'s view over `window`; without content it never presents.
    SheetPresenter(QWidget* window, ViewContext& context, ViewFactory content, Rules rules);
    ~SheetPresenter() override;

    /// Opens or closes the sheet as the model asks, once the window is on screen.
    void sync();
    /// The open sheet; null while none is presented.
    SheetDialog* dialog() const { return dialog_; }

private:
    QWidget* window_;
    ViewContext& context_;
    ViewFactory content_;
    Rules rules_;
    QPointer<SheetDialog> dialog_;
};

} // namespace brevanto
