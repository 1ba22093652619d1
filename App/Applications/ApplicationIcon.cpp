/*
 * Turns the icon an application's desktop entry names into a bounded image. `applicationImage`
 * sends an absolute path straight to `imageAt` and a plain name through `themeImage`, which tries
 * candidate files until one decodes. Either way a file passes through `fileBytes` and then
 * `decoded`, and a failure at any step comes back as a null image, not an error.
 * `IconSearch::current` gathers the folders and themes beforehand, so the search works from its
 * arguments alone.
 */
#include "Applications/ApplicationIcon.h"

#include "AppInventory/FileProbe.h"
#include "Design/Icons.h"
#include "Scanner/PlatformIO.h"

#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <array>
#include <optional>

namespace brevanto {

namespace {

RawPath pathOf(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return RawPath(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// The bytes of the regular file `path` leads to (its links resolved, as a desktop follows
// them), read by `FileProbe::readSmallFile`: never a FIFO or a device, never past the limit.
std::optional<QByteArray> fileBytes(const RawPath& path) {
    std::optional<RawPath> real = PlatformIO::realPath(path);
    if (!real)
        return std::nullopt;
    std::expected<std::string, FileProbe::ReadFailure> bytes = FileProbe::readSmallFile(*real, iconFileLimit);
    if (!bytes)
        return std::nullopt;
    // Copies the bytes, since the string they lie in ends with this function.
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

// The name is asked first because a ".svgz" file is compressed and shows no tag at its start. The
// first 256 bytes then find an SVG under another name. "<?xml" opens other XML as well; for that,
// the renderer's validity test in `decoded` gives the answer.
bool isSvg(const RawPath& path, const QByteArray& data) {
    const std::string_view name = path.lastComponent();
    if (name.ends_with(".svg") || name.ends_with(".svgz"))
        return true;
    const QByteArray start = data.left(256).trimmed();
    return start.startsWith("<?xml") || start.startsWith("<svg");
}

// The image, no larger than `iconEdge` square; null when the bytes are no image.
QImage decoded(const RawPath& path, const QByteArray& data) {
    if (isSvg(path, data)) {
        QSvgRenderer renderer(data);
        if (!renderer.isValid())
            return {};
        QImage image(iconEdge, iconEdge, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before the drawing is laid over
        // it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Without this the drawing would be stretched to the square: one of 128 by 64 units fills
        // 64 by 32 pixels.
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&painter);
        return image;
    }
    QImage image = QImage::fromData(data);
    if (image.isNull())
        return {};
    // Only shrinks: 256 by 128 becomes 64 by 32, while a 48 by 48 image stays as it is.
    if (image.width() > iconEdge || image.height() > iconEdge)
        image = image.scaled(iconEdge, iconEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage imageAt(const RawPath& path) {
    std::optional<QByteArray> data = fileBytes(path);
    return data ? decoded(path, *data) : QImage();
}

// A theme name is one file name without a folder; some entries add the extension.
bool isThemeName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name != "." && name != "..";
}

// Takes off one known extension: "vim.png" gives "vim", while "org.gnome.Maps" keeps its dots. A
// name that is nothing but an extension stays whole, so the stem is not empty. The result points
// into `name`.
std::string_view withoutExtension(std::string_view name) {
    for (std::string_view extension : {".png", ".svg", ".svgz", ".xpm"})
        if (name.size() > extension.size() && name.ends_with(extension))
            return name.substr(0, name.size() - extension.size());
    return name;
}

// Folders count before themes, and themes before sizes: "hicolor" in the first folder wins over a
// preferred theme in the second. A file that exists but does not decode does not end the search.
QImage themeImage(std::string_view name, const IconSearch& search) {
    // The sizes of an icon theme's folders, nearest to `iconEdge` first; themes lay them
    // out as "48x48/apps" (hicolor) or "apps/48" (Breeze).
    static constexpr std::array<std::string_view, 11> sizes{"48", "64",  "96", "128", "256", "scalable",
                                                            "32", "512", "24", "22",  "16"};
    const std::string_view stem = withoutExtension(name);
    QStringList themes = search.themes;
    themes.append(QStringLiteral("hicolor"));
    for (const QString& folderText : search.folders) {
        const RawPath folder = pathOf(folderText);
        for (const QString& theme : themes) {
            const RawPath themeFolder = folder.appending(theme.toStdString());
            // Spares a missing theme its 66 lookups (11 sizes, 2 layouts, 3 extensions).
            if (theme.isEmpty() || FileProbe::kind(themeFolder) != FileProbe::Kind::directory)
                continue;
            for (std::string_view size : sizes) {
                const std::string edge =
                    size == "scalable" ? std::string(size) : std::string(size) + "x" + std::string(size);
                for (const RawPath& place : {themeFolder.appending(edge).appending("apps"),
                                             themeFolder.appending("apps").appending(std::string(size))})
                    for (std::string_view extension : {".png", ".svg", ".svgz"}) {
                        const RawPath file = place.appending(std::string(stem) + std::string(extension));
                        if (!FileProbe::exists(file))
                            continue;
                        if (QImage image = imageAt(file); !image.isNull())
                            return image;
                    }
            }
        }
    }
    // The old place of application images, by the name as given, then with an extension.
    const RawPath pixmaps("/usr/share/pixmaps");
    for (std::string extension :
         {std::string(), std::string(".png"), std::string(".svg"), std::string(".xpm")}) {
        // The name as given is tried only if it carried an extension: "vim.png" is looked up as
        // such first, "vim" starts at "vim.png".
        if (extension.empty() && stem == name)
            continue;
        const RawPath file = pixmaps.appending(std::string(extension.empty() ? name : stem) + extension);
        if (FileProbe::exists(file))
            if (QImage image = imageAt(file); !image.isNull())
                return image;
    }
    return {};
}

} // namespace

IconSearch IconSearch::current() {
    IconSearch search;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        search.folders.append(data + QStringLiteral("/icons"));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty())
        search.folders.append(dataHome + QStringLiteral("/flatpak/exports/share/icons"));
    search.folders.append(QStringLiteral("/var/lib/flatpak/exports/share/icons"));
    // Keeps the first of equal folders, so the order of search stands.
    search.folders.removeDuplicates();
    // "hicolor" is left out here because `themeImage` appends it last; listed twice, it would be
    // searched twice.
    for (const QString& theme : {QIcon::themeName(), QIcon::fallbackThemeName()})
        if (!theme.isEmpty() && theme != QStringLiteral("hicolor") && !search.themes.contains(theme))
            search.themes.append(theme);
    return search;
}

QImage applicationImage(const InstalledApplication& app, const IconSearch& search) {
    if (!app.desktop || !app.desktop->icon || app.desktop->icon->empty())
        return {};
    const std::string& named = *app.desktop->icon;
    if (named.front() == '/')
        return imageAt(RawPath(named)); // by its own bytes: a name that is not UTF-8 too
    // A relative path such as "icons/app.png" is neither absolute nor a theme name and gives a
    // null image.
    return isThemeName(named) ? themeImage(named, search) : QImage();
}

QIcon applicationPlaceholder() {
    return Icons::icon("app", 22, TextColor::role(PlatformColor::gray));
}

} // namespace brevanto
