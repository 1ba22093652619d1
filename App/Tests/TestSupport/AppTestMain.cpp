// The entry point of every application test executable: GoogleTest under one
// QCoreApplication, so that models get their event loop, queued calls and signals.

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
