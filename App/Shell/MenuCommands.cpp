/*
 * Fills the menu bar once, at construction, and from then on works through signals. The fill
 * methods create actions with `add`, tie their enabled state to the models with `enableWhen` and
 * `on`, and connect `triggered` to a model operation or a hook. Data flows one way: an action asks
 * the model to change, and the model's change signals bring the enabled states and the
 * model-driven check marks up to date. The model and its page models are captured by reference, so
 * they must outlive the use of the menus.
 */
#include "Shell/MenuCommands.h"

#include "Design/MenuText.h"
#include "Model/AppModel.h"
#include "Shell/MainSection.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace brevanto {

namespace {

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QKeySequence keys(QKeyCombination combination) {
    return QKeySequence(combination);
}

/// The digit key of a position counted from 1, taken modulo 10.
Qt::Key digit(size_t position) {
    // Position 1 gives Key_1 and position 9 gives Key_9; a tenth entry would wrap to Key_0. The
    // sum relies on Qt numbering the digit keys consecutively.
    return static_cast<Qt::Key>(Qt::Key_0 + static_cast<int>(position % 10));
}

// The title goes through menuItemText here and again in `command`, so that both sides of that
// comparison are in the same form. Without a shortcut argument the action gets an empty key
// sequence, which means no key.
QAction* add(QMenu& menu, const QString& title, QKeySequence shortcut = {}) {
    QAction* action = menu.addAction(menuItemText(title));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

// Packs a sender and its signal into one function type, so that a single list of watches can mix
// the application model with its page models. The action is the context object of the connection,
// so Qt drops the connection when the action is destroyed and the update never runs on a dead
// pointer.
template <class Sender, class Signal>
MenuCommands::Watch MenuCommands::on(Sender* sender, Signal signal) {
    return [sender, signal](QAction* action, const std::function<void()>& update) {
        QObject::connect(sender, signal, action, update);
    };
}

void MenuCommands::enableWhen(QAction* action, std::function<bool()> rule,
                              std::initializer_list<Watch> watches) {
    // The rule is moved into the update, and each connection keeps its own copy of that. The
    // direct call sets the starting state, since no signal need arrive before the menu is first
    // opened. A rule that reads a field whose signal is not among the watches would leave the item
    // stale. Disabling an action also silences its shortcut.
    auto update = [action, rule = std::move(rule)] { action->setEnabled(rule()); };
    update();
    for (const Watch& watch : watches)
        watch(action, update);
}

MenuCommands::MenuCommands(AppModel& model, QMenuBar& bar, QWidget& sidebar, Hooks hooks, QObject* parent)
    : QObject(parent)
    , model_(model)
    , bar_(bar)
    , hooks_(std::move(hooks)) {
    // The calls run in the order the menus appear in the bar. They read `model_` and `hooks_`,
    // which the initializer list has already set.
    fillFile(*bar.addMenu(QStringLiteral("File")));
    fillView(*bar.addMenu(QStringLiteral("View")), sidebar);
    fillScan(*bar.addMenu(QStringLiteral("Scan")));
    fillGo(*bar.addMenu(QStringLiteral("Go")));
    fillHelp(*bar.addMenu(QStringLiteral("Help")));
}

QAction* MenuCommands::command(const QString& title) const {
    QString text = menuItemText(title);
    // Searches depth first in menu order, and is a std::function because a lambda cannot name
    // itself to recurse. An item that opens a menu is never a match itself: "Scan" skips the bar's
    // Scan menu and finds the command inside it. When a title occurs twice, the first wins, so
    // "Duplicates" gives the one in View and not the one in Go.
    std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* action : actions) {
            if (action->text() == text && !action->menu())
                return action;
            if (QMenu* menu = action->menu())
                if (QAction* found = search(menu->actions()))
                    return found;
        }
        return nullptr;
    };
    return search(bar_.actions());
}

void MenuCommands::fillFile(QMenu& menu) {
    // A local reference lets the lambdas capture the model itself rather than `this`. The model is
    // also the context object of the connections that call it, so they end with it.
    AppModel& model = model_;
    ExplorerModelInterface& explorer = model.explorer();
    CleanupModelInterface& cleanup = model.cleanup();

    QAction* trash = add(menu, QStringLiteral("Move to Trash\u2026"), keys(Qt::Key_Delete));
    // The rule reads three fields and therefore watches three signals. With two items selected in
    // the explorer the command is enabled; it greys out when another page is shown, when the
    // selection is emptied or while a cleanup is being planned.
    enableWhen(trash,
               [&model, &explorer, &cleanup] {
                   return model.page() == Page::explorer && !explorer.selection().empty() &&
                          !cleanup.isPlanning();
               },
               {on(&model, &AppModel::pageChanged), on(&explorer, &ExplorerModelInterface::selectionChanged),
                on(&cleanup, &CleanupModelInterface::isPlanningChanged)});
    // The selection goes to the review; nothing moves before the user confirms there.
    connect(trash, &QAction::triggered, &model, [&model] { model.reviewExplorerSelection(); });

    QAction* stage = add(menu, QStringLiteral("Add to Cleanup List"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    // Unlike the trash command, this one stays enabled while a cleanup is being planned, so it
    // does not watch that signal.
    enableWhen(
        stage,
        [&model, &explorer] { return model.page() == Page::explorer && !explorer.selection().empty(); },
        {on(&model, &AppModel::pageChanged), on(&explorer, &ExplorerModelInterface::selectionChanged)});
    connect(stage, &QAction::triggered, &model, [&model] { model.stageExplorerSelection(); });

    menu.addSeparator();
    // The hooks are called without a test, so the caller must fill in all three: calling an empty
    // std::function throws.
    connect(add(menu, QStringLiteral("Settings\u2026"), keys(Qt::CTRL | Qt::Key_Comma)), &QAction::triggered,
            this, [this] { hooks_.openSettings(); });
    menu.addSeparator();
    QAction* quit = add(menu, QStringLiteral("Quit"), keys(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // From every window of the application, the settings window too.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, [this] { hooks_.quit(); });
}

void MenuCommands::fillView(QMenu& menu, QWidget& sidebar) {
    AppModel& model = model_;
    ExplorerModelInterface& explorer = model.explorer();

    QAction* showSidebar = add(menu, QStringLiteral("Show Sidebar"));
    showSidebar->setCheckable(true);
    // Asks isHidden and not isVisible, because a child of a window not yet shown is not visible
    // even if nobody hid it. The mark is set before the connection is made, so this first value
    // does not act on the sidebar.
    showSidebar->setChecked(!sidebar.isHidden());
    connect(showSidebar, &QAction::toggled, &sidebar, [&sidebar](bool shown) { sidebar.setVisible(shown); });
    menu.addSeparator();

    // Keys follow the position in `all`: Overview gets Ctrl+1 and Apps, the fifth, gets Ctrl+5.
    // Reordering the array moves the keys along with the items.
    for (size_t i = 0; i < MainSections::all.size(); ++i) {
        MainSection section = MainSections::all[i];
        QAction* action = add(menu, MainSections::title(section), keys(Qt::CTRL | digit(i + 1)));
        connect(action, &QAction::triggered, &model,
                [&model, section] { model.setPage(MainSections::page(section)); });
    }
    menu.addSeparator();

    for (const MainSections::MorePage& more : MainSections::morePages) {
        Page page = more.page;
        connect(add(menu, text(more.title)), &QAction::triggered, &model,
                [&model, page] { model.setPage(page); });
    }
    menu.addSeparator();

    for (size_t i = 0; i < ExplorerModelInterface::modes.size(); ++i) {
        ExplorerModelInterface::Mode mode = ExplorerModelInterface::modes[i];
        QAction* action =
            add(menu, text(ExplorerModelInterface::title(mode)), keys(Qt::CTRL | Qt::ALT | digit(i + 1)));
        // The explorer page is requested before the mode, so the command works from any page. The
        // first mode gets Ctrl+Alt+1, and the Alt keeps these keys apart from those of the
        // sections.
        connect(action, &QAction::triggered, &model, [&model, &explorer, mode] {
            model.setPage(Page::explorer);
            explorer.setMode(mode);
        });
    }
    menu.addSeparator();

    QAction* hidden = add(menu, QStringLiteral("Show Hidden Items"), keys(Qt::CTRL | Qt::Key_H));
    hidden->setCheckable(true);
    auto checkHidden = [hidden, &explorer] { hidden->setChecked(explorer.includeHidden()); };
    checkHidden();
    connect(&explorer, &ExplorerModelInterface::includeHiddenChanged, hidden, checkHidden);
    // Choosing the item flips the explorer's flag; the check mark then follows the flag.
    connect(hidden, &QAction::triggered, &explorer, [&explorer, checkHidden] {
        // Qt has already toggled the mark by the time `triggered` arrives, so the new value is
        // taken from the model and not from the action. The explicit check afterwards restores the
        // mark even if the flag did not change. Using `triggered` also avoids a loop, as
        // setChecked does not emit it.
        explorer.setIncludeHidden(!explorer.includeHidden());
        checkHidden();
    });

    QMenu* size = menu.addMenu(QStringLiteral("Size"));
    auto* metrics = new QActionGroup(size);
    metrics->setExclusive(true);
    const std::pair<const char*, SizeMetric> choices[] = {
        {"Size on Disk", SizeMetric::allocated},
        {"File Size", SizeMetric::logical},
    };
    for (const auto& [title, metric] : choices) {
        QAction* action = add(*size, QString::fromLatin1(title));
        action->setCheckable(true);
        metrics->addAction(action);
        // The metric is copied into the lambda, which outlives the loop. The same check serves the
        // starting state, the model's signal and the end of a click, so the mark shows what the
        // model holds even when choosing the current metric changes nothing.
        auto check = [action, &model, metric = metric] { action->setChecked(model.metric() == metric); };
        check();
        connect(&model, &AppModel::metricChanged, action, check);
        connect(action, &QAction::triggered, &model, [&model, metric = metric, check] {
            model.setMetric(metric);
            check();
        });
    }
}

void MenuCommands::fillScan(QMenu& menu) {
    AppModel& model = model_;

    QAction* scan = add(menu, QStringLiteral("Scan"), keys(Qt::CTRL | Qt::Key_R));
    enableWhen(scan, [&model] { return model.canScan(); },
               {on(&model, &AppModel::selectionChanged), on(&model, &AppModel::indexChanged),
                on(&model, &AppModel::activityChanged)});
    connect(scan, &QAction::triggered, &model, [&model] { model.requestScan(); });

    QAction* stop = add(menu, QStringLiteral("Stop Scan"), keys(Qt::CTRL | Qt::Key_Period));
    // Stop needs a running scan and Choose Folder needs the idle state, so the two are never
    // enabled together.
    enableWhen(stop, [&model] { return model.activity() == AppModel::Activity::scanning; },
               {on(&model, &AppModel::activityChanged)});
    connect(stop, &QAction::triggered, &model, [&model] { model.cancelScan(); });

    menu.addSeparator();
    QAction* choose = add(menu, QStringLiteral("Choose Folder\u2026"), keys(Qt::CTRL | Qt::Key_O));
    enableWhen(choose, [&model] { return model.activity() == AppModel::Activity::idle; },
               {on(&model, &AppModel::activityChanged)});
    connect(choose, &QAction::triggered, &model, [&model] { model.chooseFolder(); });

    connect(add(menu, QStringLiteral("Refresh Volumes")), &QAction::triggered, &model,
            [&model] { model.refreshVolumes(); });
}

void MenuCommands::fillGo(QMenu& menu) {
    AppModel& model = model_;
    ExplorerModelInterface& explorer = model.explorer();

    connect(add(menu, QStringLiteral("Find\u2026"), keys(Qt::CTRL | Qt::Key_F)), &QAction::triggered, this,
            [this] { find(); });
    connect(add(menu, QStringLiteral("Workspaces"), keys(Qt::CTRL | Qt::Key_K)), &QAction::triggered, &model,
            [&model] { model.setShowWorkspaces(!model.showWorkspaces()); });
    connect(add(menu, QStringLiteral("Duplicates")), &QAction::triggered, &model,
            [&model] { model.setPage(Page::duplicates); });
    menu.addSeparator();

    // These act on the explorer whatever page is shown, and never change the page.
    QAction* back = add(menu, QStringLiteral("Back"), keys(Qt::ALT | Qt::Key_Left));
    enableWhen(back, [&explorer] { return explorer.canGoBack(); },
               {on(&explorer, &ExplorerModelInterface::historyChanged)});
    connect(back, &QAction::triggered, &explorer, [&explorer] { explorer.goBack(); });

    QAction* forward = add(menu, QStringLiteral("Forward"), keys(Qt::ALT | Qt::Key_Right));
    enableWhen(forward, [&explorer] { return explorer.canGoForward(); },
               {on(&explorer, &ExplorerModelInterface::historyChanged)});
    connect(forward, &QAction::triggered, &explorer, [&explorer] { explorer.goForward(); });

    QAction* up = add(menu, QStringLiteral("Enclosing Folder"), keys(Qt::ALT | Qt::Key_Up));
    // The trail needs a second entry for there to be a folder to go up to: with one entry the
    // command is disabled, with two it is enabled.
    enableWhen(up, [&explorer] { return explorer.trail().size() >= 2; },
               {on(&explorer, &ExplorerModelInterface::trailChanged)});
    connect(up, &QAction::triggered, &explorer, [&explorer] { explorer.goUp(); });
    menu.addSeparator();

    QAction* quickLook =
        add(menu, text(ExplorerModelInterface::previewTitle.shown()), keys(Qt::CTRL | Qt::Key_Y));
    enableWhen(quickLook, [&explorer] { return !explorer.selection().empty(); },
               {on(&explorer, &ExplorerModelInterface::selectionChanged)});
    connect(quickLook, &QAction::triggered, &explorer, [&explorer] { explorer.toggleQuickLook(); });

    QAction* reveal = add(menu, text(revealTitle.shown()), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    enableWhen(reveal, [&explorer] { return !explorer.selection().empty(); },
               {on(&explorer, &ExplorerModelInterface::selectionChanged)});
    // The selected nodes are read when the command is chosen, not when the menu is built.
    connect(reveal, &QAction::triggered, &explorer,
            [&explorer] { explorer.reveal(explorer.selectedNodes()); });
}

void MenuCommands::fillHelp(QMenu& menu) {
    UpdaterModelInterface& updater = model_.updater();

    QAction* about = add(menu, QStringLiteral("About Brevanto"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] { hooks_.about(); });

    QAction* check = add(menu, QStringLiteral("Check for Updates\u2026"));
    // The updater announces changes of this condition itself, so one watch is enough.
    enableWhen(check, [&updater] { return updater.canCheckForUpdates(); },
               {on(&updater, &UpdaterModelInterface::canCheckForUpdatesChanged)});
    connect(check, &QAction::triggered, &updater, [&updater] { updater.checkForUpdates(); });
}

void MenuCommands::find() {
    // Monitor and Applications keep their page, and System Data keeps its own while it searches
    // locations. From elsewhere, such as Drives, Find goes to the explorer. The page is settled
    // before the flag is raised, so whatever reacts to the flag already sees the final page.
    switch (model_.page()) {
    case Page::monitor:
    case Page::applications:
        break;
    case Page::systemData:
        if (!model_.systemData().searchesLocations())
            model_.setPage(Page::explorer);
        break;
    default:
        model_.setPage(Page::explorer);
        break;
    }
    model_.setShowFind(true);
}

} // namespace brevanto
