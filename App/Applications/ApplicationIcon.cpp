#include "Applications/ApplicationIcon.h"

#include "Design/Icons.h"

#include <QFileInfo>
#include <QPixmap>
#include <QStandardPaths>
#include <fstream>

namespace brevanto {

namespace {

void addThemeFolders(const QStringList& folders) {
    QStringList paths = QIcon::themeSearchPaths();
    bool changed = false;
    for (const QString& folder : folders)
        if (!paths.contains(folder) && QFileInfo(folder).isDir()) {
            paths.append(folder);
            changed = true;
        }
    if (changed)
        QIcon::setThemeSearchPaths(paths);
}

/// The image file at `path`, at most a few megabytes.
QPixmap imageAt(const std::string& path) {
    constexpr std::streamsize limit = 8 << 20;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    QByteArray data(limit, Qt::Uninitialized);
    file.read(data.data(), limit);
    data.truncate(file.gcount());
    QPixmap image;
    image.loadFromData(data);
    return image;
}

} // namespace

QStringList flatpakIconFolders() {
    QStringList folders;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty())
        folders.append(dataHome + QStringLiteral("/flatpak/exports/share/icons"));
    folders.append(QStringLiteral("/var/lib/flatpak/exports/share/icons"));
    return folders;
}

QIcon applicationIcon(const InstalledApplication& app, const QStringList& themeFolders) {
    if (app.desktop && app.desktop->icon && !app.desktop->icon->empty()) {
        const std::string& named = *app.desktop->icon;
        if (named.front() == '/') {
            // The file the entry names, opened by its own bytes: a name that is not
            // UTF-8 has no text form that leads back to it.
            if (QPixmap image = imageAt(named); !image.isNull())
                return QIcon(image);
        } else {
            addThemeFolders(themeFolders);
            const QString name = QString::fromStdString(named);
            if (QIcon::hasThemeIcon(name))
                return QIcon::fromTheme(name);
        }
    }
    return Icons::icon("app", 22, TextColor::role(PlatformColor::gray));
}

} // namespace brevanto
