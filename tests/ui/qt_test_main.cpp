#include <gtest/gtest.h>

#include <QApplication>

// Widget tests need a QApplication. CTest sets the offscreen platform; test discovery at build
// time runs without that environment, so the same default is set here.
int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
