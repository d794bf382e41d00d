#include "Application.h"

#include "Console.h"
#include "DisplayLoss.h"
#include "Executor.h"
#include "MainQueue.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

Application *s_shared = nullptr;

// SIGINT, SIGTERM and SIGHUP (a closed terminal, a dropped remote session)
// end the event loop, so that the delegate hears willTerminate and what is
// unsaved is saved. The handler only writes to a pipe; the event loop reads
// it.
int s_quitPipe[2] = { -1, -1 };

extern "C" void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_quitPipe[1], &byte, 1);
}

void quitOnSignals(QCoreApplication &app)
{
    static std::once_flag once;
    std::call_once(once, [&app] {
        if (::pipe2(s_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        auto *notifier = new QSocketNotifier(s_quitPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            char byte = 0;
            while (::read(s_quitPipe[0], &byte, 1) > 0) { }
            // exit(), not quit(): quit() first asks every window to close,
            // and a window may refuse (a mail on its way); a signal must end
            // the program whatever is open, nested event loops too.
            QCoreApplication::exit(0);
        });
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
        // Started to outlive its terminal (nohup), the app keeps doing so.
        struct sigaction hangUp = {};
        if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
            ::sigaction(SIGHUP, &action, nullptr);
    });
}

} // namespace

Application *Application::shared()
{
    return s_shared;
}

Application::Application(const DelegateFactory &factory, QObject *parent)
    : QObject(parent)
    , m_delegate(factory ? factory() : nullptr)
{
    if (!m_delegate)
        m_delegate = std::make_unique<ApplicationDelegate>();
    s_shared = this;
}

Application::~Application()
{
    if (s_shared == this)
        s_shared = nullptr;
}

int Application::run(QCoreApplication &app, const DelegateFactory &factory)
{
    Application application(factory);
    if (auto *gui = qobject_cast<QGuiApplication *>(&app)) {
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, &application,
            &Application::applicationStateChanged);
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &application, &Application::terminate);
    quitOnSignals(app);
    // A display that goes away ends the app along the same path.
    DisplayLoss::install([] {
        if (Application *running = Application::shared())
            running->terminateWithoutDisplay();
        MainQueue::shutdown();
    });
    // Work queued before the event loop existed runs on its first turns.
    MainQueue::wake();
    application.finishLaunching();
    // As on the phone, the app becomes active after launching has returned.
    QMetaObject::invokeMethod(&application, &Application::becomeActive, Qt::QueuedConnection);
    const int status = app.exec();
    application.terminate();
    MainQueue::shutdown();
    return status;
}

bool Application::finishLaunching()
{
    if (m_state != State::NotRunning)
        return false;
    m_state = State::Inactive;
    return m_delegate->didFinishLaunching();
}

void Application::becomeActive()
{
    if (m_state == State::Background) {
        enterForeground();
        return;
    }
    if (m_state != State::Inactive)
        return;
    m_state = State::Active;
    m_delegate->didBecomeActive();
}

void Application::resignActive()
{
    if (m_state != State::Active)
        return;
    m_state = State::Inactive;
    m_delegate->willResignActive();
}

void Application::enterBackground()
{
    resignActive();
    if (m_state != State::Inactive)
        return;
    m_state = State::Background;
    m_delegate->didEnterBackground();
}

void Application::enterForeground()
{
    if (m_state != State::Background)
        return;
    m_state = State::Inactive;
    m_delegate->willEnterForeground();
    becomeActive();
}

void Application::terminate()
{
    end(false);
}

void Application::terminateWithoutDisplay()
{
    end(true);
}

void Application::end(bool displayGone)
{
    if (m_state == State::Terminated || m_state == State::NotRunning)
        return;
    m_state = State::Terminated;
    m_delegate->willTerminate();
    // The event loop is ending: a worker waiting for the main thread is
    // released at once instead of waiting on a thread that waits for it.
    MainQueue::shutdown();
    // Background work ends before the services it uses are destroyed.
    if (!Executor::shared().stop(std::chrono::milliseconds(1000))) {
        Console::log(QStringLiteral("Warning: %1 background tasks still running at exit")
                         .arg(Executor::shared().activeCount()));
    }
    // Then the screens and the shared instances, in the delegate's order,
    // while the Qt application still exists (and not at static destruction,
    // whose order is that of first use).
    if (displayGone)
        m_delegate->tearDownWithoutDisplay();
    else
        m_delegate->tearDown();
}

bool Application::openURL(const QString &address)
{
    return m_delegate->openURL(address);
}

unsigned Application::supportedOrientations(QObject *window) const
{
    return m_delegate->supportedOrientations(window);
}

void Application::applicationStateChanged(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        becomeActive();
        break;
    case Qt::ApplicationInactive:
        resignActive();
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        enterBackground();
        break;
    }
}
