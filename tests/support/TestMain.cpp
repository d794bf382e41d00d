#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Widgets need a platform; tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication sets the C library's locale from the environment; keep
    // it, so that a test run under a German locale shows any code that still
    // formats numbers through the C library.
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
