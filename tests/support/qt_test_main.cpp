// Test entry for tests that need Qt's application object (SQL drivers, event loops).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/test_locks.h"

int main(int argc, char** argv) {
    marvolt::test::ShareTestLockFolder();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
