#pragma once

#include <QObject>

// Starts the web engine ahead of the first web page: the engine's start
// (loading it, its helper processes) is most of what a first page costs,
// about a second, and the first club map or rule page then pays only for
// itself. It starts a set time after the first screen the user sees has
// painted, whatever else runs: a machine that is never idle (other
// programs, a build) would otherwise leave the engine's start to the first
// page, while the user waits. Within the app it comes last, after the
// input and paints waiting then. A page shown before that starts the engine
// itself.
// Main thread only.
class WebEngineWarmUp : public QObject
{
    Q_OBJECT

public:
    // How long after start() the engine starts: past the moments after the
    // first screen, when the launch's own work runs.
    static constexpr int kStartAfterMs = 1000;

    // Once per process; later calls change nothing.
    static void start();
    static WebEngineWarmUp *instance();

    // Whether the engine has started (here or by a page), or could not start.
    bool isDone() const { return m_done; }

Q_SIGNALS:
    // The engine has started (or could not start here).
    void done();

private:
    WebEngineWarmUp();
    void startEngine();
    void finish();

    bool m_done = false;
};
