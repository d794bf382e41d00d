#pragma once

#include "ApplicationDelegate.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class QCoreApplication;

// The application object: it owns the delegate made by the factory that
// main() gives it, runs the event loop and turns the event loop's state
// changes into the delegate's lifecycle calls. Tests drive the lifecycle
// through the public operations without an event loop.
// Threads: main thread only (the thread that runs the event loop); the
// lifecycle calls come from that loop.
class Application : public QObject
{
    Q_OBJECT

public:
    using DelegateFactory = std::function<std::unique_ptr<ApplicationDelegate>()>;

    enum class State { NotRunning, Inactive, Active, Background, Terminated };

    // The running application object, or nullptr.
    static Application *shared();

    // Builds the application object on the given Qt application, launches,
    // runs the event loop and returns its exit status.
    static int run(QCoreApplication &app, const DelegateFactory &factory);

    explicit Application(const DelegateFactory &factory, QObject *parent = nullptr);
    ~Application() override;

    ApplicationDelegate *delegate() const { return m_delegate.get(); }
    State state() const { return m_state; }

    // didFinishLaunching; the application is then inactive until
    // becomeActive. Returns what the delegate answered.
    bool finishLaunching();
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    // terminate() when the display has gone: the screens are left alone.
    void terminateWithoutDisplay();

    // The address as given: a parsed URL would lower-case its scheme.
    bool openURL(const QString &address);
    unsigned supportedOrientations(QObject *window) const;

    // Kept as state only: there is no status bar here.
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
    int statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(int style) { m_statusBarStyle = style; }

private:
    void applicationStateChanged(Qt::ApplicationState state);
    void end(bool displayGone);

    std::unique_ptr<ApplicationDelegate> m_delegate;
    State m_state = State::NotRunning;
    bool m_statusBarHidden = false;
    int m_statusBarStyle = 0;
};
