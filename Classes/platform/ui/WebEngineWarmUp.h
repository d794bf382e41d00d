#pragma once

#include <QObject>
#include <QTimer>

// Starts the web engine ahead of the first web page, while nobody waits for
// anything: the engine's start (loading it, its helper processes) is most of
// what a first page costs, about a second, and the first club map or rule
// page then pays only for itself. It waits until the window has painted,
// the app's background work is done and a processor is free, so it costs
// neither the start-up nor a busy machine; a page shown before that starts
// the engine itself.
// Main thread only.
class WebEngineWarmUp : public QObject
{
    Q_OBJECT

public:
    // Watches from now on; once per process (the program calls it at start).
    static void startWhenIdle();
    static WebEngineWarmUp *instance();

    // Whether the engine was started here, and has loaded its first page.
    bool isDone() const { return m_done; }

Q_SIGNALS:
    // The engine has started (or could not start here).
    void done();

private:
    WebEngineWarmUp();
    void check();
    void finish();

    QTimer m_timer;
    // Checks in a row that found the app and the machine idle.
    int m_idleChecks = 0;
    bool m_done = false;
};
