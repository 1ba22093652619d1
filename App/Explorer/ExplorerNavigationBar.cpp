/*
 * Lays out the explorer's row of controls once and from then on only mirrors the model. A click or
 * menu choice calls an operation on the explorer; the explorer's change signals lead back to
 * refresh, which reads the state again and sets what the controls show. No control changes its own
 * look on a click, so the bar cannot drift from the model. The static helpers supply the sort keys
 * and the texts.
 */
#include "Explorer/ExplorerNavigationBar.h"

#include "Design/Divider.h"
#include "Explorer/Breadcrumbs.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/FindControls.h"
#include "Explorer/RootPicker.h"
#include "Explorer/SymbolButton.h"
#include "Model/AppModel.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>

namespace brevanto {

namespace {

// The length is passed on because a string_view need not end in a null character.
QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

using Key = ChildOrder::Key;

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The order is that of the menu, and size stands in it twice, once for each metric.
const std::vector<ChildOrder::Key>& ExplorerNavigationBar::sortKeys() {
    static const std::vector<Key> keys{Key::name(),
                                       Key::kind(),
                                       Key::modified(),
                                       Key::size(SizeMetric::allocated),
                                       Key::size(SizeMetric::logical),
                                       Key::itemCount()};
    return keys;
}

// Only the size key needs its metric to be told apart; the other titles follow from the case
// alone. The sort menu gets this function as a pointer and calls it for its keys.
QString ExplorerNavigationBar::sortTitle(const ChildOrder::Key& key) {
    switch (key.kase) {
    case Key::Case::name:
        return QStringLiteral("Name");
    case Key::Case::kind:
        return QStringLiteral("Kind");
    case Key::Case::modified:
        return QStringLiteral("Date Modified");
    case Key::Case::size:
        return key.metric == SizeMetric::allocated ? QStringLiteral("Size on Disk")
                                                   : QStringLiteral("File Size");
    case Key::Case::itemCount:
        return QStringLiteral("Items");
    }
    // Reached only by a value outside the enumerators. Without a default label in the switch,
    // compilers can warn when a new case has no title.
    return {};
}

// While a search is on, the mode cannot be changed, so the help says how to get out of it and
// leaves out the shortcuts.
QString ExplorerNavigationBar::modeHelp(ExplorerModel::Mode mode, bool searching) {
    if (searching)
        return searchingModeHelp;
    return text(caption(mode)) + text(modeShortcuts.shown());
}

// Creates the controls from left to right, then connects the signals, then calls refresh. That
// order matters: refresh uses the member pointers without testing them, so each control has to
// exist before it can run. The widgets have Qt parents and are deleted with the bar.
ExplorerNavigationBar::ExplorerNavigationBar(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , explorer_(explorerOf(app)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);

    auto* history = new QHBoxLayout;
    history->setSpacing(0);
    // These buttons show a symbol and no text, so the label is given as the accessible name and
    // the tooltip carries the shortcut.
    auto button = [this](const char* symbol, const QString& label, const PlatformText& help) {
        auto* made = new SymbolButton(symbol, TextColor::secondary(), this);
        made->setAccessibleName(label);
        made->setToolTip(text(help.shown()));
        return made;
    };
    back_ = button("chevron.left", QStringLiteral("Back"), backHelp);
    forward_ = button("chevron.right", QStringLiteral("Forward"), forwardHelp);
    up_ = button("arrow.turn.left.up", QStringLiteral("Enclosing folder"), upHelp);
    connect(back_, &SymbolButton::clicked, this, [this] { explorer_.goBack(); });
    connect(forward_, &SymbolButton::clicked, this, [this] { explorer_.goForward(); });
    connect(up_, &SymbolButton::clicked, this, [this] { explorer_.goUp(); });
    history->addWidget(back_);
    history->addWidget(forward_);
    row->addLayout(history);
    row->addWidget(up_);

    roots_ = new RootPicker(app_, this);
    row->addWidget(roots_);
    breadcrumbs_ = new Breadcrumbs(app_, this);
    // The stretch of 1 gives the breadcrumbs the spare width, which keeps the controls after them
    // at the right edge.
    row->addWidget(breadcrumbs_, 1);
    row->addSpacing(8);

    modeButton_ = new SymbolButton(std::string(symbol(explorer_.mode())), TextColor::secondary(), this);
    modeButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click opens the menu directly; the button has no action of its own.
    modeButton_->setPopupMode(QToolButton::InstantPopup);
    modeButton_->setAccessibleName(QStringLiteral("View mode"));
    modeMenu_ = new QMenu(modeButton_);
    auto* modes = new QActionGroup(modeMenu_);
    modes->setExclusive(true);
    for (ExplorerModel::Mode mode : ExplorerModel::modes) {
        QAction* action = modeMenu_->addAction(text(ExplorerModel::title(mode)));
        action->setCheckable(true);
        // The mode is stored as an int in the action's data, which refresh compares with the
        // current mode to place the check mark.
        action->setData(static_cast<int>(mode));
        modes->addAction(action);
        // Qt emits triggered when the user picks an action, not when setChecked is called. So
        // refresh can move the check mark without setting the mode again.
        connect(action, &QAction::triggered, this, [this, mode] { explorer_.setMode(mode); });
    }
    modeButton_->setMenu(modeMenu_);
    row->addWidget(modeButton_);

    // The bindings read the explorer on each call and hold no copy of the order. Picking a key
    // passes no direction and leaves that to the explorer; picking a direction passes the current
    // key along with it.
    sort_ = new SortMenu<Key>(
        sortKeys(), &ExplorerNavigationBar::sortTitle,
        Binding<Key>{[this] { return explorer_.order().key; },
                     [this](Key key) { explorer_.sort(key, std::nullopt); }},
        Binding<bool>{[this] { return explorer_.order().ascending; },
                      [this](bool ascending) { explorer_.sort(explorer_.order().key, ascending); }},
        this);
    sort_->setObjectName(QStringLiteral("explorer.sort"));
    row->addWidget(sort_);

    find_ = new FindControls(app_, this);
    row->addWidget(find_);

    divider_ = new Divider(Qt::Vertical, this);
    divider_->setFixedHeight(16);
    row->addWidget(divider_);
    inspector_ = new SymbolButton("sidebar.right", TextColor::secondary(), this);
    inspector_->setObjectName(QStringLiteral("explorer.toggleInspector"));
    connect(inspector_, &SymbolButton::clicked, this,
            [this] { explorer_.setShowsInspector(!explorer_.showsInspector()); });
    row->addWidget(inspector_);

    // All signals share one slot, because refresh reads everything anew and does not need to know
    // what changed. State added to refresh needs its signal connected here, or the bar shows it
    // late.
    connect(&explorer_, &ExplorerModelInterface::historyChanged, this, &ExplorerNavigationBar::refresh);
    connect(&explorer_, &ExplorerModelInterface::trailChanged, this, &ExplorerNavigationBar::refresh);
    connect(&explorer_, &ExplorerModelInterface::modeChanged, this, &ExplorerNavigationBar::refresh);
    connect(&explorer_, &ExplorerModelInterface::searchTextChanged, this, &ExplorerNavigationBar::refresh);
    connect(&explorer_, &ExplorerModel::findFilterChanged, this, &ExplorerNavigationBar::refresh);
    connect(&explorer_, &ExplorerModel::orderChanged, this, &ExplorerNavigationBar::refresh);
    connect(&explorer_, &ExplorerModel::showsInspectorChanged, this, &ExplorerNavigationBar::refresh);
    refresh();
}

// Brings each control in line with the explorer. It only reads the model, so it can be called at
// any time after construction and repeated without effect.
void ExplorerNavigationBar::refresh() {
    back_->setEnabled(explorer_.canGoBack());
    forward_->setEnabled(explorer_.canGoForward());
    // The first trail entry is the root, which has no enclosing folder here. Up therefore needs at
    // least two entries: a root alone disables it, a root and one folder enable it.
    up_->setEnabled(explorer_.trail().size() >= 2);

    bool searching = explorer_.isSearching();
    ExplorerModel::Mode mode = explorer_.mode();
    modeButton_->setText(text(ExplorerModel::title(mode)));
    modeButton_->setSymbol(std::string(symbol(mode)));
    // Kept visible but disabled during a search; the tooltip set next explains why.
    modeButton_->setEnabled(!searching);
    modeButton_->setToolTip(modeHelp(mode, searching));
    for (QAction* action : modeMenu_->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(mode));

    sort_->setVisible(explorer_.supportsSorting());
    sort_->refresh();

    // The divider is shown and hidden together with the toggle, so it never stands alone at the
    // end of the row.
    bool toggle = showsInspectorToggle(mode, searching);
    divider_->setVisible(toggle);
    inspector_->setVisible(toggle);
    // The texts name what the next click will do, while the accent color marks that the inspector
    // is open now.
    bool shows = explorer_.showsInspector();
    inspector_->setColor(shows ? TextColor::role(Theme::accent) : TextColor::secondary());
    inspector_->setToolTip(shows ? hideInspectorText : showInspectorText);
    inspector_->setAccessibleName(shows ? hideInspectorText : showInspectorText);
}

} // namespace brevanto
