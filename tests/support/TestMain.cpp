#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

#ifdef PINLORE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// A test that crashes on a loaded CI machine may not crash again by hand:
// its stack goes to the log with the signal. Sanitizer builds keep their
// own, better reports.
void printStackAndDie(int signalNumber)
{
    const char *name = strsignal(signalNumber);
    const char prefix[] = "\n*** Fatal signal: ";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, prefix, sizeof prefix - 1);
    written = write(STDERR_FILENO, name, std::strlen(name));
    written = write(STDERR_FILENO, "\n", 1);
    void *frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

void printStacksOfCrashes()
{
    if (sanitized())
        return;
    // The first call loads the unwinder, which must not happen in the handler.
    void *frame = nullptr;
    backtrace(&frame, 1);
    for (const int signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
        std::signal(signalNumber, &printStackAndDie);
}

} // namespace

int main(int argc, char **argv)
{
    printStacksOfCrashes();
    // Screens need a platform; tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never the desktop's session bus: secrets would go to the user's own
    // keyring. Tests that want a bus start their own (PrivateBus).
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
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
