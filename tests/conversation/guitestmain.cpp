#include <QApplication>

#include <gtest/gtest.h>

// Fonts, documents and widgets need a GUI application. The tests always run offscreen: test
// discovery at build time starts this program without the test environment, too.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
