#pragma once
// The one row of controls at the top of the explorer: Back and Forward, the enclosing
// folder, the scanned parts, the path, and at the right the view mode, the sort menu,
// the search filters and the inspector toggle. It keeps nothing: each control reads the
// explorer and calls one of its operations.
//
// The keys named in the helps (Alt+Left, Alt+Right, Alt+Up, Ctrl+Alt+1 to 0) belong to
// the window's menu commands; the buttons take none of their own, which would make the
// keys ambiguous.

#include "Design/SortMenu.h"
#include "Explorer/ExplorerModel.h"
#include "StorageAccounting/PlatformText.h"

#include <QWidget>

class QMenu;

namespace brevanto {

class AppModel;
class Breadcrumbs;
class Divider;
class FindControls;
class RootPicker;
class SymbolButton;

class ExplorerNavigationBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr PlatformText backHelp{"Back (\u2318[)", "Back (Alt+Left)"};
    static constexpr PlatformText forwardHelp{"Forward (\u2318])", "Forward (Alt+Right)"};
    static constexpr PlatformText upHelp{"Enclosing folder (\u2318\u2191)", "Enclosing folder (Alt+Up)"};
    static constexpr PlatformText modeShortcuts{" (\u2303\u23181\u2013\u2303\u23180)",
                                                " (Ctrl+Alt+1\u2013Ctrl+Alt+0)"};
    static inline const QString searchingModeHelp = QStringLiteral("Clear search to change views");
    static inline const QString hideInspectorText = QStringLiteral("Hide Inspector");
    static inline const QString showInspectorText = QStringLiteral("Show Inspector");

    /// The sort menu's keys, in order, and their titles.
    static const std::vector<ChildOrder::Key>& sortKeys();
    static QString sortTitle(const ChildOrder::Key& key);
    /// The mode menu's help.
    static QString modeHelp(ExplorerModel::Mode mode, bool searching);
    /// The divider and the inspector toggle: hidden in Columns unless searching.
    static bool showsInspectorToggle(ExplorerModel::Mode mode, bool searching) {
        return mode != ExplorerModel::Mode::columns || searching;
    }

    explicit ExplorerNavigationBar(AppModel& app, QWidget* parent = nullptr);

    SymbolButton* backButton() const { return back_; }
    SymbolButton* forwardButton() const { return forward_; }
    SymbolButton* upButton() const { return up_; }
    RootPicker* rootPicker() const { return roots_; }
    Breadcrumbs* breadcrumbs() const { return breadcrumbs_; }
    SymbolButton* modeButton() const { return modeButton_; }
    QMenu* modeMenu() const { return modeMenu_; }
    SortMenu<ChildOrder::Key>* sortMenu() const { return sort_; }
    FindControls* findControls() const { return find_; }
    Divider* inspectorDivider() const { return divider_; }
    SymbolButton* inspectorToggle() const { return inspector_; }

    void refresh();

private:
    AppModel& app_;
    ExplorerModel& explorer_;
    SymbolButton* back_;
    SymbolButton* forward_;
    SymbolButton* up_;
    RootPicker* roots_;
    Breadcrumbs* breadcrumbs_;
    SymbolButton* modeButton_;
    QMenu* modeMenu_;
    SortMenu<ChildOrder::Key>* sort_;
    FindControls* find_;
    Divider* divider_;
    SymbolButton* inspector_;
};

} // namespace brevanto
