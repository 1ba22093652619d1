#include "Shell/SettingsWindow.h"

#include "Design/EmptyState.h"
#include "Shell/PageHost.h"

#include <QVBoxLayout>

namespace brevanto {

SettingsWindow::SettingsWindow(ViewContext& context, const ViewFactory& content, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* view = content ? content(context) : nullptr;
    if (!view)
        view = new EmptyState("gearshape", QStringLiteral("Settings"), PageHost::placeholderMessage);
    layout->addWidget(view);
}

void SettingsWindow::openOrRaise() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

} // namespace brevanto
