/*
 * Runs the app's lifecycle as a state machine over NotRunning, Inactive, Active, Background and
 * Terminated, passing each allowed change to a delegate. run builds the one instance and wires the
 * Qt application's state and quit signals to it. It then finishes launching, queues becoming
 * active and drives the event loop. shared returns the last constructed instance while it is
 * alive.
 */
#include "Application.h"

#include "MainQueue.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

Application *s_shared = nullptr;

} // namespace

Application *Application::shared()
{
    return s_shared;
}

Application::Application(const DelegateFactory &factory, QObject *parent)
    : QObject(parent)
    , m_delegate(factory ? factory() : nullptr)
{
    // A null factory, or one that returns null, falls back to the default delegate, so m_delegate
    // is never null afterwards.
    if (!m_delegate)
        m_delegate = std::make_unique<ApplicationDelegate>();
    s_shared = this;
}

Application::~Application()
{
    // Clears the pointer only when no later instance has replaced it.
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
    // Work queued before the event loop existed runs on its first turns.
    MainQueue::wake();
    application.finishLaunching();
    // As on the phone, the app becomes active after launching has returned.
    QMetaObject::invokeMethod(&application, &Application::becomeActive, Qt::QueuedConnection);
    const int status = app.exec();
    // Called again after exec in case aboutToQuit did not arrive; terminate ignores a second call.
    application.terminate();
    MainQueue::shutdown();
    return status;
}

bool Application::finishLaunching()
{
    // Launching happens once; a second call returns false without calling the delegate.
    if (m_state != State::NotRunning)
        return false;
    m_state = State::Inactive;
    return m_delegate->didFinishLaunching();
}

void Application::becomeActive()
{
    // From the background, becoming active goes through enterForeground, which moves to Inactive
    // and comes back here.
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
    // An active app resigns first, so the delegate hears willResignActive before
    // didEnterBackground; from NotRunning or Terminated nothing happens.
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
    // An app that never launched gets no willTerminate.
    if (m_state == State::Terminated || m_state == State::NotRunning)
        return;
    m_state = State::Terminated;
    m_delegate->willTerminate();
}

bool Application::openURL(const QUrl &url)
{
    return m_delegate->openURL(url);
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
