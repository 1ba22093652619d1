#pragma once
// A window-modal sheet over the main window whose presence follows a model field: it
// opens while the field asks for it and closes when the field lets go. The user's own
// way of closing it (Esc) works only while the sheet allows it, and then tells the model.
//
// It is drawn as a sheet, not as a window of its own: without a title bar, on the card
// surface with an edge, attached to the top of the window's content and centred across
// it, while the window behind it is dimmed, so that nothing of the page seems to belong
// to it. Ctrl+Q quits from every window while it is up, unless its view answers it itself.
// It follows the window as the window moves or is resized, and never reaches past
// it: at the size its content asks for (its size hint), within the room below the
// window's menus and toolbar, and never below its content's least size.

#include "Shell/ShellViews.h"

#include <QDialog>
#include <QPointer>
#include <functional>

namespace brevanto {

class SheetDialog final : public QDialog {
    Q_OBJECT

public:
    SheetDialog(QWidget* window, std::function<bool()> dismissible, std::function<void()> dismissed);
    ~SheetDialog() override;

    /// Esc: ignored unless the sheet may be dismissed now.
    void reject() override;

    /// The dimming over the window while the sheet is shown.
    QWidget* scrim() const { return scrim_; }
    /// Where the sheet goes over `window`: centred across it, its top at the top of the
    /// window's content (below its menus and toolbar).
    static QPoint placement(const QWidget& window, QSize sheet);
    /// The room a sheet has over `window`: its width, and its height below the content's top.
    static QSize room(const QWidget& window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> window_;
    QPointer<QWidget> scrim_;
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
