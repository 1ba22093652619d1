#pragma once
// The one main window, titled by the page on screen and "Brevanto": the content view
// under a toolbar that carries the page's own items and the search field, and the menu
// bar with every command. Closing it never ends anything by itself: the application
// decides whether a close hides the window (while the tray icon stays) or quits.

#include "Shell/MenuCommands.h"
#include "Shell/ShellViews.h"

#include <QMainWindow>
#include <memory>

class QToolBar;

namespace brevanto {

class ContentView;

class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1100;
    static constexpr int defaultHeight = 720;

    MainWindow(ViewContext& context, const ShellViews& views, MenuCommands::Hooks hooks,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The window's title: the page's title, its subtitle when it says more, and the
    /// application's name ("Explore — Brevanto", "home — /home/ana — Brevanto").
    static QString titleFor(const QString& pageTitle, const QString& pageSubtitle);

    ContentView& content() const { return *content_; }
    MenuCommands& menus() const { return *menus_; }
    QToolBar* toolbar() const { return toolbar_; }

signals:
    /// The window was shown for the first time.
    void firstShown();
    /// The user asked to close the window.
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshTitle();

    ViewContext& context_;
    ContentView* content_;
    QToolBar* toolbar_;
    std::unique_ptr<MenuCommands> menus_;
    bool shown_ = false;
};

} // namespace brevanto
