#pragma once

#include "SingletonRegistry.h"

#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>

// A shared instance created on first use, thread-safely, and dropped by
// SingletonRegistry (resetAll, destroy<T>, destroyInstances). Keep one as a
// function-local static:
//     static SharedInstance<Foo> shared;
//     return shared.get([] { return std::make_unique<Foo>(); });
// Shared instances that `make` uses are made (and registered) before this
// one, so that a reset drops this one first.
// The process's end never destroys the instance: static destruction goes in
// the reverse order of first use, and an instance's destructor may use
// another one gone by then (a process ended by exit() before its own
// tear-down). The end of a run drops the instances in its own order
// (AppTearDown); whatever is left goes with the process.
template <typename T> class SharedInstance
{
public:
    template <typename Make> T &get(Make make)
    {
        static_assert(std::is_trivially_destructible_v<SharedInstance>,
            "a shared instance must not be destroyed with the process's statics");
        std::lock_guard lock(m_mutex);
        if (!m_instance) {
            m_instance = make().release();
            if (!m_registered) {
                m_registered = true;
                SingletonRegistry::registerInstance(std::type_index(typeid(T)), [this] { return reset(); });
            }
        }
        return *m_instance;
    }

    // True when there was an instance to drop.
    bool reset()
    {
        std::unique_ptr<T> old;
        {
            std::lock_guard lock(m_mutex);
            old.reset(m_instance);
            m_instance = nullptr;
        }
        // Destroyed outside the lock: its destructor may use other instances.
        return old != nullptr;
    }

private:
    std::mutex m_mutex;
    T *m_instance = nullptr;
    bool m_registered = false;
};
