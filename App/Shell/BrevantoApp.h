#pragma once
// The application: the one main window, the settings window and the tray icon over the
// one application model of the process, and the rules of their lives. The start-up
// sequence runs once, when the main window is first shown; closing the window hides
// it while the tray icon is there to bring it back, and quits otherwise; reopening it
// (from the tray, or when a second start hands over) only shows and raises it.
//
// Quitting (Ctrl+Q, the tray's and the window's Quit, closing the window without a tray
// icon) goes through `quit()`: it starts the `quitting` countdown, after which the
// process ends whatever still runs, hides every window, stops the foreground scan and the
// background rescan, and ends the event loop once their threads are done, so no scan
// outlives the model. A scan that does not stop (its thread waits in the kernel) is left
// to the countdown.

#include "Shell/ShellViews.h"
#include "Shell/SystemTray.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMessageBox;
class QShortcut;

namespace brevanto {

class AppModel;
class MainWindow;
class SettingsWindow;

class BrevantoApp final : public QObject {
    Q_OBJECT

public:
    struct Services {
        /// The model's start-up sequence.
        std::function<void()> start;
        std::unique_ptr<SystemTray> tray;
        /// Ends the application's event loop.
        std::function<void()> endEventLoop;
        /// Quitting has begun: from now on the process ends within seconds (the entry's
        /// `QuitDeadline`). May be empty.
        std::function<void()> quitting;
    };

    BrevantoApp(AppModel& model, ShellViews views, Services services, QObject* parent = nullptr);
    ~BrevantoApp() override;

    MainWindow& window() const { return *window_; }
    ViewContext& context() const { return *context_; }
    SystemTray& tray() const { return *services_.tray; }
    QMenu& trayMenu() const { return *trayMenu_; }
    /// Null until Settings is first opened.
    SettingsWindow* settingsWindow() const { return settings_.get(); }
    bool isQuitting() const { return quitting_; }

    /// Shows the main window and brings it to the front.
    void showMainWindow();
    /// Opens the settings window, or brings it to the front.
    void openSettings();
    /// Quits: the one route of every Quit. Begins quitting at once (a question to ask
    /// first goes here, before `beginQuitting`).
    void quit();

    /// This build's version, "0.1.0".
    static QString version();
    /// The About Brevanto box, open over the main window; null when it is not open.
    QMessageBox* aboutBox() const;

signals:
    /// Quitting has begun: the window is gone and will not be shown again.
    void quitStarted();

private:
    /// Quitting, decided: starts the countdown, hides every window, stops the scans, and
    /// ends the event loop once they have ended.
    void beginQuitting();
    void closeRequested();
    void followTrayFlag();
    void trayClicked();
    void endWhenScansEnded();
    void about();
    /// Ctrl+Q on `window`, a window of the application other than the main one. The main
    /// window's Quit takes the key from every window while it is shown (a second
    /// registration would make the key ambiguous and do nothing); with `whileMainHidden`
    /// this one takes it only while the main window is hidden to the tray.
    void addQuitKey(QWidget& window, bool whileMainHidden);
    void followMainWindowShown();
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppModel& model_;
    ShellViews views_;
    Services services_;
    std::unique_ptr<ViewContext> context_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<SettingsWindow> settings_;
    std::unique_ptr<QMenu> trayMenu_;
    QPointer<QMessageBox> about_;
    /// The quit keys that stand in for the main window's while it is hidden.
    std::vector<QPointer<QShortcut>> hiddenMainQuitKeys_;
    bool started_ = false;
    bool quitting_ = false;
    bool ended_ = false;
};

} // namespace brevanto
