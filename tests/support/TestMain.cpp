#include <gtest/gtest.h>

#ifdef PINLORE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    // Screens need a platform; tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef PINLORE_TEST_WIDGETS
    // Screen changes complete within the call that starts them.
    if (qEnvironmentVariableIsEmpty("PINLORE_ANIMATIONS"))
        qputenv("PINLORE_ANIMATIONS", "off");
    // The web engine is a plugin loaded after the application object; it
    // shares its GL contexts only when told before.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    TestApplication app(argc, argv);
    // The application object sets the C library's locale from the
    // environment; keep it, so that a test run under a German locale shows
    // any code that still formats numbers through the C library.
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
