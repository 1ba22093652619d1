// The entry point of the shell's tests: GoogleTest under one QApplication, since the
// shell's dialogs are widgets. Being the executable's own `main`, it takes the place of
// the test support library's. Without a platform named the tests draw offscreen.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // CTest sets the offscreen platform for the tests, but not for listing them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
