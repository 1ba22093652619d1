// The entry point of the shell's tests: GoogleTest under one QApplication, as windows
// need, drawing offscreen and reading fake desktop settings, so that no test depends
// on a display or on the desktop of the machine it runs on. Being the executable's own
// `main`, it takes the place of the test support library's.

#include "DesignTests/FakeDesktopSettings.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    brevanto::Appearance::shared(std::make_unique<brevanto::test::FakeDesktopSettings>());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
