/*
 * Builds the window around the content view and turns window events into signals and context
 * updates. The content view comes first, because the toolbar takes its page slot and search field
 * and the menus take its sidebar. Later title changes arrive from the page host through
 * refreshTitle. A close request is only passed on, so its outcome rests with whoever receives the
 * signal.
 */
#include "Shell/MainWindow.h"

#include "Model/AppModel.h"
#include "Shell/ContentView.h"
#include "Shell/PageHost.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QShowEvent>
#include <QSizePolicy>
#include <QToolBar>

namespace brevanto {

MainWindow::MainWindow(ViewContext& context, const ShellViews& views, MenuCommands::Hooks hooks,
                       QWidget* parent)
    : QMainWindow(parent)
    , context_(context) {
    setWindowTitle(QStringLiteral("Brevanto"));
    setObjectName(QStringLiteral("main"));
    content_ = new ContentView(context, views, this, this);
    setCentralWidget(content_);
    if (PageHost* pages = content_->pageHost()) {
        // The host shows its first page while it is being constructed, before this connection
        // exists, so the title is also set once directly.
        connect(pages, &PageHost::titleChanged, this, &MainWindow::refreshTitle);
        refreshTitle();
    }

    toolbar_ = addToolBar(QStringLiteral("Toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    toolbar_->addWidget(content_->pageToolbarSlot());
    auto* spacer = new QWidget(toolbar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer);
    toolbar_->addWidget(content_->searchField());

    menus_ = std::make_unique<MenuCommands>(context.model(), *menuBar(), *content_->sidebarColumn(),
                                            std::move(hooks));
    resize(defaultWidth, defaultHeight);
}

MainWindow::~MainWindow() = default;

QString MainWindow::titleFor(const QString& pageTitle, const QString& pageSubtitle) {
    const QString separator = QStringLiteral(" \u2014 ");
    QString title = pageTitle;
    // A subtitle equal to the title is dropped: "Apps" with "Apps" gives "Apps — Brevanto". Two
    // empty strings give just "Brevanto".
    if (!pageSubtitle.isEmpty() && pageSubtitle != pageTitle)
        title += separator + pageSubtitle;
    return title.isEmpty() ? QStringLiteral("Brevanto") : title + separator + QStringLiteral("Brevanto");
}

void MainWindow::refreshTitle() {
    PageHost* pages = content_->pageHost();
    setWindowTitle(titleFor(pages->currentTitle(), pages->currentSubtitle()));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    content_->windowShown();
    if (shown_)
        return;
    // Set before the signal is emitted, so that a show caused by a receiver does not count as the
    // first one again.
    shown_ = true;
    emit firstShown();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Back in the main window, the messages are shown here again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        context_.setMessagesInSettings(false);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from closing the window; it stays open until a receiver acts.
    event->ignore();
    emit closeRequested();
}

} // namespace brevanto
