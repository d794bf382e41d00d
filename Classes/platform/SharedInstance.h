#pragma once

#include "SingletonRegistry.h"

#include <memory>
#include <mutex>
#include <typeindex>

// A shared instance created on first use, thread-safely, and dropped by
// SingletonRegistry (resetAll, destroy<T>, destroyInstances). Keep one as a
// function-local static:
//     static SharedInstance<Foo> shared;
//     return shared.get([] { return std::make_unique<Foo>(); });
// Shared instances that `make` uses are made (and registered) before this
// one, so that a reset drops this one first.
template <typename T> class SharedInstance
{
public:
    template <typename Make> T &get(Make make)
    {
        std::lock_guard lock(m_mutex);
        if (!m_instance) {
            m_instance = make();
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
            old = std::move(m_instance);
        }
        // Destroyed outside the lock: its destructor may use other instances.
        return old != nullptr;
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<T> m_instance;
    bool m_registered = false;
};
