#pragma once
// A stand-in file manager for a private session bus: it answers every call to its path
// and keeps the URIs of each ShowItems call it gets. Tests that link the Explorer
// library only (it speaks the Explorer's freedesktop interface).

#include "Explorer/FreedesktopServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <vector>

namespace brevanto::test {

class RecordingFileManager final : public QDBusVirtualObject {
public:
    std::vector<QStringList> shown;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == FreedesktopServices::fileManagerInterface &&
            message.member() == "ShowItems" && !message.arguments().isEmpty())
            shown.push_back(message.arguments().front().toStringList());
        connection.send(message.createReply());
        return true;
    }
};

} // namespace brevanto::test
