#pragma once
// The tray icon of a desktop session: Qt's system tray icon with the "internaldrive"
// symbol in the text colour and the tooltip "Brevanto", made the first time it shows.

#include "Shell/SystemTray.h"

#include <QPointer>
#include <memory>

class QSystemTrayIcon;

namespace brevanto {

class QtSystemTray final : public SystemTray {
    Q_OBJECT

public:
    explicit QtSystemTray(QObject* parent = nullptr);
    ~QtSystemTray() override;

    bool isAvailable() const override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setMenu(QMenu* menu) override;

private:
    void makeIcon();
    void paintSymbol();

    std::unique_ptr<QSystemTrayIcon> icon_;
    QPointer<QMenu> menu_;
};

} // namespace brevanto
