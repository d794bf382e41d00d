#pragma once

#include <functional>
#include <typeindex>
#include <vector>

// Shared instances are created on first use and live for the whole run. Each
// registers how to drop itself here, so that the end of a run can destroy
// them in an order of its choosing, and a test can start from a fresh
// process state without a special build.
// Threads: registerReset and registerInstance from any thread; the others
// from one thread while no other thread uses the shared instances (tests,
// the end of a run).
class SingletonRegistry
{
public:
    // Process-wide state that resetAll puts back to its first values.
    static void registerReset(std::function<void()> reset);
    // A shared object of `type` (SharedInstance): `destroy` drops it and
    // answers whether there was one. Registered once it has been made, so
    // that what its making made goes after it.
    static void registerInstance(std::type_index type, std::function<bool()> destroy);

    // Drops every registered instance and state, newest first; the next use
    // creates it again.
    static void resetAll();

    // Drops the shared instance of T now, if there is one.
    template <typename T> static void destroy() { destroy(std::type_index(typeid(T))); }
    static void destroy(std::type_index type);
    // Drops every shared instance still there, newest first; process-wide
    // state stays.
    static void destroyInstances();

    // Tests: from now on, note the type of each instance dropped; take()
    // returns them in order and stops noting.
    static void noteDestroyed();
    static std::vector<std::type_index> takeDestroyed();
};
