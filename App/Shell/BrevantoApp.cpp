/*
 * Runs the life of the application's windows around one model: the first show of the main window
 * starts the services, and the tray icon or a second request brings the window back. Quitting runs
 * from `quit` through `beginQuitting` to `endWhenScansEnded`, which ends the event loop once
 * neither scan is running. The flags `started_`, `quitting_` and `ended_` are only ever set, never
 * cleared, so each of these steps happens once. After `quitting_` is set, requests to show the
 * main window or the settings do nothing.
 */
#include "Shell/BrevantoApp.h"

#include "Model/AppModel.h"
#include "Shell/MainWindow.h"
#include "Shell/SettingsWindow.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace brevanto {

// The order matters: the context gets its callbacks before the main window is built, because the
// window takes the context and the view factories in its constructor.
BrevantoApp::BrevantoApp(AppModel& model, ShellViews views, Services services, QObject* parent)
    : QObject(parent)
    , model_(model)
    , views_(std::move(views))
    , services_(std::move(services)) {
    context_ = std::make_unique<ViewContext>(model_, [this] { openSettings(); });
    context_->setShowMainWindow([this] { showMainWindow(); });
    context_->setQuit([this] { quit(); });
    window_ = std::make_unique<MainWindow>(*context_, views_,
                                           MenuCommands::Hooks{.openSettings = [this] { openSettings(); },
                                                               .quit = [this] { quit(); },
                                                               .about = [this] { about(); }});
    connect(window_.get(), &MainWindow::firstShown, this, [this] {
        // Once per process: a second run would mark the scan this run is writing as
        // interrupted and open a second history store.
        if (started_)
            return;
        started_ = true;
        services_.start();
    });
    connect(window_.get(), &MainWindow::closeRequested, this, &BrevantoApp::closeRequested);
    // The filter lets `eventFilter` see the window being shown and hidden, which decides whether
    // the other windows' quit keys are enabled.
    window_->installEventFilter(this);

    trayMenu_ = std::make_unique<QMenu>();
    connect(trayMenu_->addAction(QStringLiteral("Open Brevanto")), &QAction::triggered, this,
            &BrevantoApp::showMainWindow);
    connect(trayMenu_->addAction(QStringLiteral("Open Monitor")), &QAction::triggered, this, [this] {
        model_.setPage(Page::monitor);
        showMainWindow();
    });
    services_.tray->setMenu(trayMenu_.get());
    connect(services_.tray.get(), &SystemTray::clicked, this, &BrevantoApp::trayClicked);
    connect(&model_.tracking(), &TrackingModelInterface::changed, this, &BrevantoApp::followTrayFlag);
    // The signal reports only later changes, so the icon's first state is set by hand.
    followTrayFlag();
}

BrevantoApp::~BrevantoApp() {
    // The window hides as it goes, after the keys that follow it are gone.
    window_->removeEventFilter(this);
    services_.tray->setVisible(false);
}

void BrevantoApp::showMainWindow() {
    if (quitting_)
        return;
    // `show` alone would leave a minimized window minimized.
    if (window_->isMinimized())
        window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void BrevantoApp::openSettings() {
    if (quitting_)
        return;
    // Built at the first request and then kept, so the quit key is added to it once.
    if (!settings_) {
        settings_ = std::make_unique<SettingsWindow>(*context_, views_.settings);
        addQuitKey(*settings_, true);
    }
    settings_->openOrRaise();
}

void BrevantoApp::closeRequested() {
    // Without the icon nothing could bring a hidden window back: closing it quits.
    if (services_.tray->isVisible())
        window_->hide();
    else
        quit();
}

void BrevantoApp::followTrayFlag() {
    // The quitting flag is part of the condition so that a change in the tracking model during
    // shutdown cannot bring the icon back.
    services_.tray->setVisible(!quitting_ && services_.tray->isAvailable() &&
                               model_.tracking().showMenuBarExtra());
}

void BrevantoApp::trayClicked() {
    if (!views_.trayPanel) {
        showMainWindow();
        return;
    }
    QWidget* view = views_.trayPanel(*context_);
    if (!view) {
        showMainWindow();
        return;
    }
    // The frame has no parent and deletes itself on closing, taking the view with it, since the
    // layout makes the view its child. Each click therefore builds a new panel.
    auto* panel = new QFrame(nullptr, Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    addQuitKey(*panel, true);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // The size must be settled before the position, which is worked out from the panel's width and
    // height.
    panel->adjustSize();
    // At the pointer, but wholly on its screen: the icon sits at an edge of it.
    QPoint at = QCursor::pos();
    if (QScreen* screen = QGuiApplication::screenAt(at)) {
        QRect room = screen->availableGeometry();
        // `right()` is the last pixel inside the rectangle, hence the 1. With a room from 0 to
        // 1919 and a panel 300 wide, the largest x is 1620, so a pointer at 1900 gives a panel
        // from 1620 to 1919. The inner `max` keeps the upper bound from falling below the lower
        // one, which `std::clamp` does not allow; a panel wider than the room starts at its left
        // edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - panel->width() + 1)));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - panel->height() + 1)));
    }
    panel->move(at);
    panel->show();
}

void BrevantoApp::quit() {
    if (quitting_)
        return;
    beginQuitting();
}

void BrevantoApp::beginQuitting() {
    // Set before anything else, so that whatever the steps below trigger already finds the
    // application quitting.
    quitting_ = true;
    // From here the process ends within seconds, whatever does not stop in time.
    if (services_.quitting)
        services_.quitting();
    emit quitStarted();
    window_->hide();
    if (settings_)
        settings_->hide();
    services_.tray->setVisible(false);
    model_.stopScans();
    connect(&model_, &AppModel::activityChanged, this, &BrevantoApp::endWhenScansEnded);
    connect(&model_, &AppModel::isBackgroundScanningChanged, this, &BrevantoApp::endWhenScansEnded);
    // With no scan running no signal would come, so the state is also checked once directly, after
    // connecting.
    endWhenScansEnded();
}

void BrevantoApp::endWhenScansEnded() {
    // Both scans must be over. Two signals lead here, and `ended_` keeps a later one from ending
    // the loop again.
    if (ended_ || model_.activity() != AppModel::Activity::idle || model_.isBackgroundScanning())
        return;
    // Every preference was written to its file when it changed: nothing is left to save.
    ended_ = true;
    services_.endEventLoop();
}

void BrevantoApp::addQuitKey(QWidget& window, bool whileMainHidden) {
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, &BrevantoApp::quit);
    if (whileMainHidden) {
        // Keys die with their windows, as the tray panel's does at each closing. Dropping the dead
        // ones here keeps the list from growing with every click.
        std::erase_if(hiddenMainQuitKeys_, [](const QPointer<QShortcut>& k) { return k.isNull(); });
        hiddenMainQuitKeys_.emplace_back(key);
        // The state is set at once, because the main window may not be shown or hidden again while
        // this window lives.
        key->setEnabled(!window_->isVisible());
    }
}

void BrevantoApp::followMainWindowShown() {
    for (const QPointer<QShortcut>& key : hiddenMainQuitKeys_)
        if (key)
            key->setEnabled(!window_->isVisible());
}

bool BrevantoApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.get() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        followMainWindowShown();
    // The event is only observed: the base class's answer lets it go on to the window.
    return QObject::eventFilter(watched, event);
}

QString BrevantoApp::version() {
    return QStringLiteral(BREVANTO_VERSION);
}

QMessageBox* BrevantoApp::aboutBox() const {
    return about_.data();
}

void BrevantoApp::about() {
    // The guarded pointer turns null when the closed box is deleted, so a later call builds a new
    // one.
    if (about_) {
        about_->raise();
        about_->activateWindow();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("About Brevanto"),
                                QStringLiteral("Brevanto"), QMessageBox::Ok, window_.get());
    box->setInformativeText(QStringLiteral("Version ") + version() +
                            QStringLiteral("\nA disk-space analyser for Linux."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is modal over the main window, whose Quit it blocks.
    addQuitKey(*box, false);
    about_ = box;
    // `open` returns at once and does not run an event loop of its own, so the box is remembered
    // in `about_` for later calls.
    box->open();
}

} // namespace brevanto
