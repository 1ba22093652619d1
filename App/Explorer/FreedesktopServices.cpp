#include "Explorer/FreedesktopServices.h"

#include <QClipboard>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QStringList>

namespace brevanto {

namespace {

/// The folder holding the item a file URL names, as a file URL; the encoded bytes are
/// cut at their last "/", so the folder's name stays byte for byte.
QUrl parentFolder(const QUrl& item) {
    QByteArray encoded = item.toEncoded();
    qsizetype slash = encoded.lastIndexOf('/');
    qsizetype first = encoded.indexOf('/', QByteArray("file://").size());
    if (slash <= first)
        return QUrl::fromEncoded("file:///", QUrl::StrictMode);
    return QUrl::fromEncoded(encoded.left(slash), QUrl::StrictMode);
}

} // namespace

FreedesktopServices::FreedesktopServices()
    : FreedesktopServices(QDBusConnection::sessionBus(),
                          [](const QUrl& url) { QDesktopServices::openUrl(url); }) {}

FreedesktopServices::FreedesktopServices(QDBusConnection bus, Opener opener)
    : bus_(std::move(bus))
    , opener_(std::move(opener)) {}

void FreedesktopServices::reveal(const QList<QUrl>& items) {
    if (items.isEmpty())
        return;
    QStringList uris;
    for (const QUrl& item : items)
        uris.push_back(QString::fromLatin1(item.toEncoded()));
    QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService, fileManagerPath,
                                                       fileManagerInterface, "ShowItems");
    call << uris << QString();
    // Asynchronous: a file manager that is slow to start never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
    QUrl fallback = parentFolder(items.front());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [opener = opener_, fallback](QDBusPendingCallWatcher* finished) {
                         if (finished->isError() && opener)
                             opener(fallback);
                         finished->deleteLater();
                     });
}

void FreedesktopServices::open(const QUrl& item) {
    if (opener_)
        opener_(item);
}

void FreedesktopServices::setClipboardText(const QString& text) {
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace brevanto
