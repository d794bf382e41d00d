#pragma once

#include <functional>

// Work handed to the main thread, which runs the Qt event loop.
//
// async: first in, first out, and never inline - even from the main thread
//        the work runs after the current turn of the event loop.
// sync:  inline when already on the main thread (a blocking queued call
//        would deadlock there); otherwise blocks until the main thread ran it.
// after: once, on the main thread, when Clock::now() has moved on by the
//        delay. With the system clock a timer of the event loop fires it;
//        with another clock (tests) drain() runs what is due.
class MainQueue
{
public:
    using Task = std::function<void()>;

    static void async(Task task);
    // True when the work ran; false when the queue was shut down or reset
    // before it could (the caller is never left waiting for ever).
    static bool sync(Task task);
    // wait = false is async, wait = true is sync.
    static void performOnMain(Task task, bool wait);
    static void after(double seconds, Task task);

    static bool isMainThread();

    // Runs, on the calling thread, every queued task and every delayed task
    // that is due, including those they add, until none is left. Returns
    // how many ran.
    static int drain();

    // Hands work queued before the application object existed to its event
    // loop. Called once the application object is built.
    static void wake();

    // Drops every pending task and releases every waiting sync caller
    // (their sync returns false). Called when the event loop has ended;
    // from then on sync() returns false at once and async() and after()
    // drop their work, until a test resets the shared instances.
    static void shutdown();
};
