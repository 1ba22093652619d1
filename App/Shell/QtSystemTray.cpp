/*
 * Puts the application in the desktop's tray through one Qt icon that does not exist until the
 * first setVisible(true). Until then setMenu only stores the menu, which makeIcon hands over
 * later. Once made, the icon is kept and only shown or hidden, so its signals are connected once.
 */
#include "Shell/QtSystemTray.h"

#include "Design/Appearance.h"
#include "Design/Icons.h"
#include "Design/Theme.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace brevanto {

namespace {

// The edge trays draw their icons at; larger trays scale the symbol.
constexpr double symbolEdge = 22;

} // namespace

QtSystemTray::QtSystemTray(QObject* parent)
    : SystemTray(parent) {}

// Defined here, where QSystemTrayIcon is a complete type, because icon_ deletes one.
QtSystemTray::~QtSystemTray() = default;

bool QtSystemTray::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtSystemTray::setVisible(bool visible) {
    if (visible && !icon_)
        makeIcon();
    if (icon_)
        icon_->setVisible(visible);
}

bool QtSystemTray::isVisible() const {
    return icon_ && icon_->isVisible();
}

void QtSystemTray::setMenu(QMenu* menu) {
    menu_ = menu;
    if (icon_)
        icon_->setContextMenu(menu);
}

void QtSystemTray::makeIcon() {
    icon_ = std::make_unique<QSystemTrayIcon>();
    icon_->setToolTip(QStringLiteral("Brevanto"));
    icon_->setContextMenu(menu_);
    paintSymbol();
    connect(&Appearance::shared(), &Appearance::changed, this, [this] { paintSymbol(); });
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a double or middle click, emit nothing.
        if (reason == QSystemTrayIcon::Trigger)
            emit clicked();
    });
}

void QtSystemTray::paintSymbol() {
    icon_->setIcon(Icons::icon("internaldrive", symbolEdge, TextColor::primary()));
}

} // namespace brevanto
