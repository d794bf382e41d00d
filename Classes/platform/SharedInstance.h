#pragma once

#include "SingletonRegistry.h"

#include <memory>
#include <mutex>

// A shared instance created on first use, thread-safely, and dropped by
// SingletonRegistry::resetAll. Keep one as a function-local static:
//     static SharedInstance<Foo> shared;
//     return shared.get([] { return std::make_unique<Foo>(); });
template <typename T> class SharedInstance
{
public:
    template <typename Make> T &get(Make make)
    {
        std::lock_guard lock(m_mutex);
        if (!m_registered) {
            m_registered = true;
            SingletonRegistry::registerReset([this] { reset(); });
        }
        if (!m_instance)
            m_instance = make();
        return *m_instance;
    }

    void reset()
    {
        std::unique_ptr<T> old;
        {
            std::lock_guard lock(m_mutex);
            old = std::move(m_instance);
        }
        // Destroyed outside the lock: its destructor may use other instances.
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<T> m_instance;
    bool m_registered = false;
};
