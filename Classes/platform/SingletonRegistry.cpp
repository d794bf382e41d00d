#include "SingletonRegistry.h"

#include <mutex>
#include <optional>
#include <utility>

namespace {

struct Entry
{
    std::optional<std::type_index> type; // set for shared instances
    std::function<bool()> drop;
};

struct Registry
{
    std::mutex mutex;
    std::vector<Entry> entries;
    bool noting = false;
    std::vector<std::type_index> destroyed;
};

Registry &registry()
{
    // Never destroyed: a shared instance may still register while the
    // process's statics go.
    static Registry &instance = *new Registry;
    return instance;
}

std::vector<Entry> entries()
{
    std::lock_guard lock(registry().mutex);
    return registry().entries;
}

// Called outside the lock: a destructor may use (and so register) others.
void drop(const Entry &entry)
{
    if (!entry.drop() || !entry.type)
        return;
    std::lock_guard lock(registry().mutex);
    if (registry().noting)
        registry().destroyed.push_back(*entry.type);
}

} // namespace

void SingletonRegistry::registerReset(std::function<void()> reset)
{
    std::lock_guard lock(registry().mutex);
    registry().entries.push_back({ std::nullopt, [reset = std::move(reset)] { return reset(), false; } });
}

void SingletonRegistry::registerInstance(std::type_index type, std::function<bool()> destroy)
{
    std::lock_guard lock(registry().mutex);
    registry().entries.push_back({ type, std::move(destroy) });
}

void SingletonRegistry::resetAll()
{
    const std::vector<Entry> all = entries();
    // Newest first, so a singleton built on another one goes before it.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        drop(*it);
}

void SingletonRegistry::destroy(std::type_index type)
{
    for (const Entry &entry : entries()) {
        if (entry.type == type)
            drop(entry);
    }
}

void SingletonRegistry::destroyInstances()
{
    const std::vector<Entry> all = entries();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->type)
            drop(*it);
    }
}

void SingletonRegistry::noteDestroyed()
{
    std::lock_guard lock(registry().mutex);
    registry().noting = true;
    registry().destroyed.clear();
}

std::vector<std::type_index> SingletonRegistry::takeDestroyed()
{
    std::lock_guard lock(registry().mutex);
    registry().noting = false;
    return std::exchange(registry().destroyed, {});
}
