#pragma once

#include "SingletonRegistry.h"

#include <mutex>

// Process-wide state that SingletonRegistry::resetAll puts back to its
// first values, for state that is not one shared object (SharedInstance
// is for those). Keep one as a function-local static; T provides reset(),
// which takes T's own lock:
//     static ResettableState<State> shared;
//     return shared.get();
// Any thread.
template <typename T> class ResettableState
{
public:
    T &get()
    {
        std::call_once(
            m_registered, [this] { SingletonRegistry::registerReset([this] { m_value.reset(); }); });
        return m_value;
    }

private:
    std::once_flag m_registered;
    T m_value;
};
