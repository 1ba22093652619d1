#pragma once
// The one settings window: not modal, opened from "Settings…" and the pages' settings
// buttons, brought to the front when it is open already, closed by its close button,
// Escape or Ctrl+W. Its content is the settings view (until that exists, a placeholder)
// under the model's error and notice banners, which show here while the user works in
// this window.

#include "Shell/ShellViews.h"

#include <QWidget>

namespace brevanto {

class MessageBanners;

class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    SettingsWindow(ViewContext& context, const ViewFactory& content, QWidget* parent = nullptr);

    /// Shows the window, or raises it when it is shown.
    void openOrRaise();
    MessageBanners* banners() const { return banners_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ViewContext& context_;
    MessageBanners* banners_;
};

} // namespace brevanto
