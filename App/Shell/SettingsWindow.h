#pragma once
// The one settings window: not modal, opened from "Settings…" and the pages' settings
// buttons, brought to the front when it is open already. Its content is the settings
// view; until that exists it shows a placeholder.

#include "Shell/ShellViews.h"

#include <QWidget>

namespace brevanto {

class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    SettingsWindow(ViewContext& context, const ViewFactory& content, QWidget* parent = nullptr);

    /// Shows the window, or raises it when it is shown.
    void openOrRaise();
};

} // namespace brevanto
