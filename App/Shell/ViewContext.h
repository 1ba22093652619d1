#pragma once
// What every view the shell builds (a page, the sidebar, the workspace bar, the
// coverage inspector, a sheet, the settings content, the tray panel) is given: the one
// application model, the window's coverage flag, the way to open Settings, to bring the
// main window forward and to quit, and the window toolbar's group for the page on screen.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace brevanto {

class AppModel;

class ViewContext final : public QObject {
    Q_OBJECT

public:
    ViewContext(AppModel& model, std::function<void()> openSettings, QObject* parent = nullptr);

    AppModel& model() const { return model_; }

    /// The coverage inspector is open. Not kept: every window starts with it closed.
    bool showCoverage() const { return showCoverage_; }
    void setShowCoverage(bool show);

    /// The model's error and notice banners show in the settings window rather than in
    /// the main window: it is open and was the last of the two the user worked in.
    bool messagesInSettings() const { return messagesInSettings_; }
    void setMessagesInSettings(bool inSettings);

    /// Opens the settings window, or brings it to the front.
    void openSettings() const;

    /// Shows the main window and brings it to the front (the tray panel's buttons).
    void showMainWindow() const;
    void setShowMainWindow(std::function<void()> show) { showMainWindow_ = std::move(show); }

    /// Quits the application by its one way out, as File › Quit does (a sheet over the
    /// window, whose menus it blocks, takes Ctrl+Q itself).
    void quit() const;
    void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }

    /// The page's own items of the window toolbar: a page view adds its buttons to this
    /// widget's layout (a QHBoxLayout). They are removed with the page.
    QWidget* pageToolbar() const { return pageToolbar_; }
    void setPageToolbar(QWidget* toolbar) { pageToolbar_ = toolbar; }

signals:
    void showCoverageChanged();
    void messagesInSettingsChanged();

private:
    AppModel& model_;
    std::function<void()> openSettings_;
    std::function<void()> showMainWindow_;
    std::function<void()> quit_;
    bool showCoverage_ = false;
    bool messagesInSettings_ = false;
    QPointer<QWidget> pageToolbar_;
};

} // namespace brevanto
