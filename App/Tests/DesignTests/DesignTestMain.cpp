// The entry point of the Design library's tests: GoogleTest under one QApplication
// (widgets need one; the other application tests run under a QCoreApplication), with
// the appearance service reading fake desktop settings, so no test depends on the
// desktop or the session bus of the machine it runs on. Being the executable's own
// `main`, it takes the place of the test support library's. Without a platform named
// the tests draw offscreen: they never need a display.

#include "FakeDesktopSettings.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // CTest sets the offscreen platform for the tests, but not for listing them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    brevanto::Appearance::shared(std::make_unique<brevanto::test::FakeDesktopSettings>());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
