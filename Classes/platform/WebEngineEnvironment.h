#pragma once

#include <QByteArray>

// How the web engine runs in this process, decided before it starts.
// Chromium refuses to run its sandbox for root and then ends the whole
// process; as root the app turns the sandbox off itself
// (QTWEBENGINE_DISABLE_SANDBOX) and says so in one console line, so that
// the run command and the tests behave alike.
// Page processes: the app's generated pages are all of one site, and every
// page of a site shares one process (--process-per-site): by default each
// page load, in a new view or on a page turn, started a process of its own,
// some 120 ms on a quiet machine and several times that on a busy one. Each
// other site gets a process of its own (--site-per-process): without it
// every site shares the app's, and a club's website would run beside the
// objects the app publishes to its own pages. No spare process waits for
// the next site (some 30 MB for a page that may never come).
// Threads: main thread, before the engine's first view.
class WebEngineEnvironment
{
public:
    // Prepares for this process (root when the effective user id is 0).
    // Returns true when it turned the sandbox off.
    static bool prepare();
    static bool prepare(bool runsAsRoot);

    // The engine's flags with the app's process model added to them; flags
    // given from outside stay, features turned off there too.
    static QByteArray withProcessModel(const QByteArray &flags);
};
