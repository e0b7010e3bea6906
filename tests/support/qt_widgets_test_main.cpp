// Test entry for tests of windows: a QApplication in the Fusion style the program uses, on the
// offscreen platform. The test environment sets that platform, but listing the tests for
// discovery runs without it, and no display is there to fall back on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "support/test_locks.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    marvolt::test::ShareTestLockFolder();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
