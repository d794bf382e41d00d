#pragma once

#include <functional>

// Shared instances are created on first use and live for the whole run. Each
// registers how to drop itself here, so that a test can start from a fresh
// process state without a special build.
// Threads: registerReset from any thread; resetAll from one thread while no
// other thread uses the shared instances (tests, the end of a run).
class SingletonRegistry
{
public:
    static void registerReset(std::function<void()> reset);

    // Drops every registered instance; the next use creates it again.
    static void resetAll();
};
