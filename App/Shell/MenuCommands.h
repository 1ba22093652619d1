#pragma once
// The menu bar of the main window: File, View, Scan, Go and Help, with every command of
// the application. Each command is enabled by one rule over a few observed fields of
// the application model and its page models, evaluated again whenever one of those
// fields changes, so that an item greys out or lights up at once; a command whose rule
// does not hold is disabled rather than refused. Choosing one calls one model
// operation and never waits for it.
//
// Keys follow the Linux desktops: Ctrl where other platforms use Command, Ctrl+Alt for
// Control-Command, Delete for Move to Trash, Alt+arrows for Back, Forward and Enclosing
// Folder, Ctrl+H for hidden items; Settings and Quit end the File menu and About is in
// Help, as there is no application menu.

#include "StorageAccounting/PlatformText.h"

#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace brevanto {

class AppModel;

class MenuCommands final : public QObject {
    Q_OBJECT

public:
    static constexpr PlatformText revealTitle{"Reveal in Finder", "Show in File Manager"};

    /// What the window and the application do for the commands that are theirs.
    struct Hooks {
        std::function<void()> openSettings;
        std::function<void()> quit;
        std::function<void()> about;
    };

    /// Fills `bar`; "Show Sidebar" shows and hides `sidebar`.
    MenuCommands(AppModel& model, QMenuBar& bar, QWidget& sidebar, Hooks hooks, QObject* parent = nullptr);

    /// The command titled `text` in any menu or submenu; null when there is none.
    QAction* command(const QString& text) const;

private:
    using Watch = std::function<void(QAction*, const std::function<void()>&)>;
    /// A field's change signal, for `enableWhen`.
    template <class Sender, class Signal>
    static Watch on(Sender* sender, Signal signal);
    /// Enables `action` while `rule` holds, asking again on each of `watches`.
    static void enableWhen(QAction* action, std::function<bool()> rule, std::initializer_list<Watch> watches);

    void fillFile(QMenu& menu);
    void fillView(QMenu& menu, QWidget& sidebar);
    void fillScan(QMenu& menu);
    void fillGo(QMenu& menu);
    void fillHelp(QMenu& menu);
    /// The Find command's page rule, then the find flag.
    void find();

    AppModel& model_;
    QMenuBar& bar_;
    Hooks hooks_;
};

} // namespace brevanto
