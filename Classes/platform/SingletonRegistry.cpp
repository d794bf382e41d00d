#include "SingletonRegistry.h"

#include <mutex>
#include <vector>

namespace {

struct Registry
{
    std::mutex mutex;
    std::vector<std::function<void()>> resets;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void SingletonRegistry::registerReset(std::function<void()> reset)
{
    std::lock_guard lock(registry().mutex);
    registry().resets.push_back(std::move(reset));
}

void SingletonRegistry::resetAll()
{
    std::vector<std::function<void()>> resets;
    {
        std::lock_guard lock(registry().mutex);
        resets = registry().resets;
    }
    // Newest first, so a singleton built on another one goes before it.
    for (auto it = resets.rbegin(); it != resets.rend(); ++it)
        (*it)();
}
