#include "Shell/SettingsWindow.h"

#include "Design/EmptyState.h"
#include "Shell/MessageBanners.h"
#include "Shell/PageHost.h"

#include <QAction>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace brevanto {

SettingsWindow::SettingsWindow(ViewContext& context, const ViewFactory& content, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , context_(context) {
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    banners_ = new MessageBanners(context_, MessageBanners::Place::settings, this);
    layout->addWidget(banners_);
    QWidget* view = content ? content(context) : nullptr;
    if (!view)
        view = new EmptyState("gearshape", QStringLiteral("Settings"), PageHost::placeholderMessage);
    layout->addWidget(view, 1);

    // The desktop's way to close a window from the keyboard; Escape closes it too, as a
    // preferences window does (a control that uses Escape itself, an open list, keeps it).
    auto* close = new QAction(QStringLiteral("Close"), this);
    close->setShortcuts(QKeySequence::Close);
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        context_.setMessagesInSettings(true);
}

void SettingsWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closed, its messages go back to the main window rather than with it.
    if (!event->spontaneous())
        context_.setMessagesInSettings(false);
}

void SettingsWindow::openOrRaise() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

} // namespace brevanto
