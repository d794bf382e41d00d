#pragma once

// How the web engine runs in this process, decided before it starts.
// Chromium refuses to run its sandbox for root and then ends the whole
// process; as root the app turns the sandbox off itself
// (QTWEBENGINE_DISABLE_SANDBOX) and says so in one console line, so that
// the run command and the tests behave alike.
// The app's generated pages are all of one site, and pages of one site share
// one page process (--process-per-site): by default each page load, in a new
// view or on a page turn, started a page process of its own, some 120 ms on
// a quiet machine and several times that on a busy one.
// Threads: main thread, before the engine's first view.
class WebEngineEnvironment
{
public:
    // Prepares for this process (root when the effective user id is 0).
    // Returns true when it turned the sandbox off.
    static bool prepare();
    static bool prepare(bool runsAsRoot);

private:
    static void shareProcessesPerSite();
};
