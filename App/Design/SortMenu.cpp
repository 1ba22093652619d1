/*
 * Builds a sort button whose menu is emptied and filled again from the bindings each time it is
 * about to open, so its check marks match the model at that moment. Choosing an item writes
 * through a binding and then refreshes the tooltip. What depends on the key type goes through
 * virtual methods, which SortMenu implements; the base class works with indexes and titles.
 */
#include "Design/SortMenu.h"

#include "Design/Appearance.h"
#include "Design/Icons.h"
#include "Design/MenuText.h"
#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QActionGroup>
#include <QEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

namespace brevanto {

QString SortMenuButton::directionText(bool ascending) {
    return ascending ? QStringLiteral("ascending") : QStringLiteral("descending");
}

QString SortMenuButton::valueText(const QString& keyTitle, bool ascending) {
    return keyTitle + QStringLiteral(", ") + directionText(ascending);
}

// The tooltip is not set here: its text comes from pure virtual methods, which can't be called
// before the derived object exists, so the SortMenu constructor calls refresh() instead.
SortMenuButton::SortMenuButton(QWidget* parent)
    : QToolButton(parent)
    , menu_(new QMenu(this)) {
    Accessibility::install();
    setText(QStringLiteral("Sort By"));
    setAccessibleName(QStringLiteral("Sort By"));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(menu_);
    // The icon alone: no menu arrow beside it.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    connect(menu_, &QMenu::aboutToShow, this, &SortMenuButton::rebuildMenu);
    connect(&Appearance::shared(), &Appearance::changed, this, &SortMenuButton::refreshIcon);
    refreshIcon();
}

// The text colour is passed in when the icon is made, so the icon is made again whenever the
// appearance changes.
void SortMenuButton::refreshIcon() {
    double edge = Icons::edge(Typography::font(TextStyle::body));
    setIcon(Icons::icon("arrow.up.arrow.down", edge, TextColor::primary()));
    int size = static_cast<int>(edge);
    setIconSize(QSize(size, size));
}

QString SortMenuButton::toolTipText() const {
    return QStringLiteral("Sort By: ") + valueText(currentKeyTitle(), ascending());
}

QString SortMenuButton::accessibleValueText() const {
    return valueText(currentKeyTitle(), ascending());
}

void SortMenuButton::refresh() {
    setToolTip(toolTipText());
}

bool SortMenuButton::event(QEvent* event) {
    // The owner may change its values without telling: the tooltip reads them afresh.
    if (event->type() == QEvent::ToolTip)
        refresh();
    return QToolButton::event(event);
}

void SortMenuButton::rebuildMenu() {
    menu_->clear();
    // clear() deletes the actions the menu owns but not the groups, which are plain children of
    // the menu and would pile up with each opening.
    qDeleteAll(menu_->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
    menu_->addSection(QStringLiteral("Sort By"));
    // One checkable item of a group; choosing it writes its value and reads the
    // bindings back.
    auto choice = [this](QActionGroup* group, const QString& title, bool checked,
                         std::function<void()> choose) {
        QAction* action = menu_->addAction(menuItemText(title));
        action->setCheckable(true);
        action->setChecked(checked);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, choose = std::move(choose)] {
            choose();
            refresh();
        });
    };
    // Action groups are exclusive by default. Keys and directions get one each, so that choosing a
    // direction leaves the key checked.
    auto* keys = new QActionGroup(menu_);
    QStringList titles = keyTitles();
    // An empty index equals no `i`, so a current key that is not in the list leaves all the keys
    // unchecked.
    std::optional<int> current = currentKeyIndex();
    for (int i = 0; i < titles.size(); ++i)
        choice(keys, titles[i], current == i, [this, i] { chooseKey(i); });
    menu_->addSeparator();
    // The directions' group is named "Order"; its heading is not shown.
    auto* order = new QActionGroup(menu_);
    order->setObjectName(QStringLiteral("Order"));
    bool up = ascending();
    choice(order, QStringLiteral("Ascending"), up, [this] { chooseAscending(true); });
    choice(order, QStringLiteral("Descending"), !up, [this] { chooseAscending(false); });
}

} // namespace brevanto
