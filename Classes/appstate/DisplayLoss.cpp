#include "DisplayLoss.h"

#include "MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// How long a thread that met the broken connection waits for the main
// thread to begin the quit path; after that Qt ends the process as it would.
constexpr auto kMainThreadAnswer = std::chrono::seconds(2);

enum class Stage { Running, Quitting };

struct State
{
    std::mutex mutex;
    std::condition_variable changed;
    Stage stage = Stage::Running;
    QtMessageHandler previous = nullptr;
    std::function<void()> quit;
};

State &state()
{
    // Never destroyed: the messages may come while the process's statics go.
    static State &instance = *new State;
    return instance;
}

void tellWhy()
{
    const QString text = QStringLiteral(
        "The display went away (the X11 connection broke): Pinlore saves what is open and ends");
    // Through the handler the messages go to, in the console's format: Qt
    // passes no message on to a handler while one of the same thread runs.
    const QMessageLogContext context(nullptr, 0, nullptr, "pinlore");
    if (QtMessageHandler previous = state().previous)
        previous(QtWarningMsg, context, text);
}

[[noreturn]] void endProcess()
{
    std::fflush(nullptr);
    // The quit path has saved what it saves; the exit handlers would only
    // tear down libraries whose threads still run (the web engine's).
    std::_Exit(1);
}

// Main thread: the quit path once, then the process ends. A second caller
// (another thread's message) finds it begun.
void quitOnMainThread()
{
    State &s = state();
    std::function<void()> quit;
    {
        std::lock_guard lock(s.mutex);
        if (s.stage != Stage::Running)
            return;
        s.stage = Stage::Quitting;
        quit = s.quit;
    }
    s.changed.notify_all();
    tellWhy();
    if (quit)
        quit();
    endProcess();
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    State &s = state();
    if (s.previous)
        s.previous(type, context, message);
    if (!DisplayLoss::isLossMessage(type, message))
        return;
    if (MainQueue::isMainThread()) {
        quitOnMainThread();
        return;
    }
    // Another thread met the broken connection (Xlib ends the process from
    // there). The main thread takes the quit path and ends the process;
    // this one waits for it, unless the main thread does not begin.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &quitOnMainThread, Qt::QueuedConnection);
    std::unique_lock lock(s.mutex);
    if (!s.changed.wait_for(lock, kMainThreadAnswer, [&] { return s.stage != Stage::Running; }))
        return;
    s.changed.wait(lock, [] { return false; });
}

} // namespace

bool DisplayLoss::isLossMessage(QtMsgType type, const QString &message)
{
    // "The X11 connection broke (error %d). Did the X11 server die?" as Qt's
    // event loop finds it, "The X11 connection broke: %s (code %d)" as Xlib
    // does.
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

void DisplayLoss::install(std::function<void()> quit)
{
    State &s = state();
    {
        std::lock_guard lock(s.mutex);
        s.quit = std::move(quit);
        if (s.previous)
            return;
    }
    s.previous = qInstallMessageHandler(onMessage);
}
