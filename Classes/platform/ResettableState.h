#pragma once

#include "SingletonRegistry.h"

#include <mutex>
#include <type_traits>

// Process-wide state that SingletonRegistry::resetAll puts back to its
// first values, for state that is not one shared object (SharedInstance
// is for those). Keep one as a function-local static; T provides reset(),
// which takes T's own lock:
//     static ResettableState<State> shared;
//     return shared.get();
// The value is never destroyed: like a shared instance it lives until the
// process ends, whose static destruction may already have taken what its
// destructor would use.
// Any thread.
template <typename T> class ResettableState
{
public:
    T &get()
    {
        static_assert(std::is_trivially_destructible_v<ResettableState>,
            "process-wide state must not be destroyed with the process's statics");
        std::call_once(
            m_registered, [this] { SingletonRegistry::registerReset([this] { m_value.reset(); }); });
        return m_value;
    }

private:
    std::once_flag m_registered;
    T &m_value = *new T;
};
