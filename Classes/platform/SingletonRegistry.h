#pragma once

#include <functional>

// Shared instances are created on first use and live for the whole run. Each
// registers how to drop itself here, so that a test can start from a fresh
// process state without a special build.
class SingletonRegistry
{
public:
    static void registerReset(std::function<void()> reset);

    // Drops every registered instance; the next use creates it again.
    static void resetAll();
};
