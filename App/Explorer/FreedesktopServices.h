#pragma once
// The desktop services of a freedesktop.org session: the file manager's
// org.freedesktop.FileManager1 interface on the session bus for reveal (opening the
// first item's folder when no file manager answers), the desktop's default
// applications for open, and the Qt clipboard. Needs a QGuiApplication for the
// clipboard and for opening.

#include "Model/DesktopServices.h"

#include <QDBusConnection>
#include <functional>

namespace brevanto {

class FreedesktopServices final : public DesktopServices {
public:
    static inline const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
    static inline const QString fileManagerInterface = QStringLiteral("org.freedesktop.FileManager1");

    /// Opens a URL with the desktop's default application.
    using Opener = std::function<void(const QUrl&)>;

    /// On the session bus, opening through QDesktopServices.
    FreedesktopServices();
    FreedesktopServices(QDBusConnection bus, Opener opener);

    /// One ShowItems call with every item; without an answer, the first item's folder
    /// is opened instead.
    void reveal(const QList<QUrl>& items) override;
    void open(const QUrl& item) override;
    void setClipboardText(const QString& text) override;

private:
    QDBusConnection bus_;
    Opener opener_;
};

} // namespace brevanto
