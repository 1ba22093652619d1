#pragma once
// What the application asks of the desktop session: show items in the file manager,
// open an item with its default application, put text on the clipboard. Items travel
// as file URLs made from the raw path bytes (`fileURL`), so a name that is not UTF-8
// reaches the desktop unchanged. The application's implementation speaks D-Bus and the
// Qt platform; tests put a recording fake in its place.

#include "StorageDomain/RawPath.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace brevanto {

/// "file://" and the path's bytes percent-encoded (all but "/" and the unreserved
/// characters), never through text: the URL names exactly those bytes.
inline QUrl fileURL(const RawPath& path) {
    QByteArray bytes(path.bytes().data(), static_cast<qsizetype>(path.bytes().size()));
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

/// The raw path a file URL names; absent for another kind of URL.
inline std::optional<RawPath> rawPathOfFileURL(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty())
        return std::nullopt;
    QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return RawPath(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    /// Shows all `items` selected in the file manager, in one request.
    virtual void reveal(const QList<QUrl>& items) = 0;
    /// Opens the item with the desktop's default application for it; the outcome is not
    /// reported.
    virtual void open(const QUrl& item) = 0;
    /// Replaces the clipboard's contents with `text` as plain text.
    virtual void setClipboardText(const QString& text) = 0;
};

} // namespace brevanto
