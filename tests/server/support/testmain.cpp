/*
 * Runs the tests under a QCoreApplication, which event loops need, once credentials::initialize
 * succeeds.
 */
#include "credentials.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!credentials::initialize()) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
