/*
 * Keeps registrations as shared entries in one vector under m_mutex. post copies the matching live
 * entries, then calls each handler without the lock, recording the calling thread on the entry
 * while the call lasts; removeObserver marks entries removed, erases them, then waits on m_idle
 * until no other thread is inside any of them. The removed flag and the running list, both changed
 * only under m_mutex, let a post skip an entry removed after its copy and let removal wait for
 * calls in progress.
 */
#include "NotificationCenter.h"

#include "SharedInstance.h"

#include <algorithm>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static SharedInstance<NotificationCenter> shared;
    return shared.get([] { return std::make_unique<NotificationCenter>(); });
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, Handler handler)
{
    auto entry = std::make_shared<Entry>();
    entry->observer = observer;
    entry->name = name;
    entry->handler = std::move(handler);
    // Only this overload sets a guard: the QPointer becomes null once the QObject is destroyed,
    // and isLive then skips the entry.
    entry->guarded = true;
    entry->guard = observer;
    add(std::move(entry));
}

void NotificationCenter::addObserver(const void *observer, const QString &name, Handler handler)
{
    auto entry = std::make_shared<Entry>();
    entry->observer = observer;
    entry->name = name;
    entry->handler = std::move(handler);
    add(std::move(entry));
}

void NotificationCenter::add(std::shared_ptr<Entry> entry)
{
    // A registration without a handler is dropped, so post never calls an empty function.
    if (!entry->handler)
        return;
    std::lock_guard lock(m_mutex);
    // Entries of destroyed observers go when the list changes anyway.
    std::erase_if(m_entries, [this](const auto &e) { return !isLive(*e); });
    m_entries.push_back(std::move(entry));
}

bool NotificationCenter::isLive(const Entry &entry) const
{
    return !entry.removed && (!entry.guarded || !entry.guard.isNull());
}

void NotificationCenter::removeObserver(const void *observer)
{
    std::unique_lock lock(m_mutex);
    std::vector<std::shared_ptr<Entry>> removed;
    std::erase_if(m_entries, [&](const auto &e) {
        if (e->observer != observer)
            return false;
        // Set under the lock, so a post that already copied this entry into its targets sees the
        // flag at its next check and skips it.
        e->removed = true;
        removed.push_back(e);
        return true;
    });
    waitUntilIdle(lock, removed);
}

void NotificationCenter::removeObserver(const void *observer, const QString &name)
{
    std::unique_lock lock(m_mutex);
    std::vector<std::shared_ptr<Entry>> removed;
    std::erase_if(m_entries, [&](const auto &e) {
        if (e->observer != observer || e->name != name)
            return false;
        e->removed = true;
        removed.push_back(e);
        return true;
    });
    waitUntilIdle(lock, removed);
}

void NotificationCenter::waitUntilIdle(
    std::unique_lock<std::mutex> &lock, const std::vector<std::shared_ptr<Entry>> &entries)
{
    const std::thread::id self = std::this_thread::get_id();
    // Calls running on this thread itself, such as a handler removing its own observer, are not
    // waited for, since that wait could never end.
    m_idle.wait(lock, [&] {
        return std::all_of(entries.begin(), entries.end(), [&](const auto &e) {
            return std::all_of(e->running.begin(), e->running.end(), [&](auto id) { return id == self; });
        });
    });
}

void NotificationCenter::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    post(Notification { name, object, userInfo });
}

void NotificationCenter::post(const Notification &notification)
{
    // Entries are held by shared_ptr, so those copied here stay valid after removal erases them
    // from m_entries.
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &entry : m_entries) {
            if (entry->name == notification.name && isLive(*entry))
                targets.push_back(entry);
        }
    }
    // Handlers run without the lock, so they may add, remove and post; a
    // running call is marked on its entry, so that removal can wait for it.
    const std::thread::id self = std::this_thread::get_id();
    for (const auto &entry : targets) {
        {
            std::lock_guard lock(m_mutex);
            if (!isLive(*entry))
                continue;
            entry->running.push_back(self);
        }
        // Its destructor, which also runs when the handler throws, drops one record of this thread
        // (nested posts may add several) and wakes waiting removers.
        struct Done
        {
            NotificationCenter *center;
            Entry *entry;
            std::thread::id self;
            ~Done()
            {
                {
                    std::lock_guard lock(center->m_mutex);
                    auto &running = entry->running;
                    running.erase(std::find(running.begin(), running.end(), self));
                }
                center->m_idle.notify_all();
            }
        } done { this, entry.get(), self };
        entry->handler(notification);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(
        m_entries.begin(), m_entries.end(), [&](const auto &e) { return e->name == name && isLive(*e); }));
}
