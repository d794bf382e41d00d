#pragma once

#include "SingletonRegistry.h"

#include <memory>
#include <mutex>

// The one instance of T for the run, created on first use (once, even when
// first used from several threads) and dropped by SingletonRegistry::resetAll
// so that tests start from a fresh state. References are valid until then.
template <typename T> class SCSingleton
{
public:
    static T &instance()
    {
        Holder &h = holder();
        std::lock_guard lock(h.mutex);
        if (!h.registered) {
            h.registered = true;
            SingletonRegistry::registerReset([] {
                std::unique_ptr<T> dropped;
                {
                    std::lock_guard resetLock(holder().mutex);
                    dropped = std::move(holder().instance);
                }
            });
        }
        if (!h.instance)
            h.instance = std::make_unique<T>();
        return *h.instance;
    }

private:
    struct Holder
    {
        std::mutex mutex;
        bool registered = false;
        std::unique_ptr<T> instance;
    };
    static Holder &holder()
    {
        static Holder h;
        return h;
    }
};
