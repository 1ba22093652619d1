// Reveal over a real D-Bus: a private bus daemon of the test's own, with a stand-in file
// manager registered on it that records the ShowItems calls it gets.

#include "Explorer/FreedesktopServices.h"
#include "TestSupport/PrivateSessionBus.h"
#include "TestSupport/RecordingFileManager.h"
#include "TestSupport/TempTree.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::RecordingFileManager;
using PrivateBus = test::PrivateBusTest;

TEST_F(PrivateBus, RevealIsOneShowItemsCallWithTheEncodedURLs) {
    // The file manager and the caller get separate connections, so the call really crosses the
    // bus.
    QDBusConnection managerBus = connect(QStringLiteral("brv-file-manager"));
    ASSERT_TRUE(managerBus.isConnected());
    RecordingFileManager manager;
    // The object is registered before the service name, so whoever finds the name finds the object
    // too.
    ASSERT_TRUE(managerBus.registerVirtualObject(FreedesktopServices::fileManagerPath, &manager));
    ASSERT_TRUE(managerBus.registerService(FreedesktopServices::fileManagerService));

    std::vector<QUrl> opened;
    FreedesktopServices services(connect(QStringLiteral("brv-caller")),
                                 [&](const QUrl& url) { opened.push_back(url); });
    // 0xFF is not valid UTF-8. The URL must carry the raw byte as %FF, or the file manager would
    // look for another file.
    QList<QUrl> items{fileURL(RawPath("/tmp/caf\xFF.txt")), fileURL(RawPath("/tmp/a b"))};
    services.reveal(items);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.empty(); }, 10'000));
    ASSERT_EQ(manager.shown.size(), 1u);
    EXPECT_EQ(manager.shown[0],
              (QStringList{QStringLiteral("file:///tmp/caf%FF.txt"), QStringLiteral("file:///tmp/a%20b")}));
    // Waits a little longer, so that a folder opened in addition to the call would be noticed.
    QTest::qWait(50);
    EXPECT_TRUE(opened.empty());
}

TEST_F(PrivateBus, WithoutAFileManagerTheFirstItemsFolderIsOpened) {
    std::vector<QUrl> opened;
    FreedesktopServices services(connect(QStringLiteral("brv-caller")),
                                 [&](const QUrl& url) { opened.push_back(url); });
    // Nobody owns the file manager's name on this bus, so the fallback opens one folder: the first
    // item's, with its raw byte intact. The second item's folder is left out.
    services.reveal({fileURL(RawPath("/tmp/d\xFF/file.txt")), fileURL(RawPath("/elsewhere/x"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 10'000));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(rawPathOfFileURL(opened[0]), RawPath("/tmp/d\xFF"));
}

} // namespace
} // namespace brevanto
