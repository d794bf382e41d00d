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
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [observer](const auto &e) {
        if (e->observer != observer)
            return false;
        e->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void *observer, const QString &name)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [&](const auto &e) {
        if (e->observer != observer || e->name != name)
            return false;
        e->removed = true;
        return true;
    });
}

void NotificationCenter::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    post(Notification { name, object, userInfo });
}

void NotificationCenter::post(const Notification &notification)
{
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &entry : m_entries) {
            if (entry->name == notification.name && isLive(*entry))
                targets.push_back(entry);
        }
    }
    // Handlers run without the lock, so they may add, remove and post.
    for (const auto &entry : targets) {
        bool live = false;
        {
            std::lock_guard lock(m_mutex);
            live = isLive(*entry);
        }
        if (live)
            entry->handler(notification);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(
        m_entries.begin(), m_entries.end(), [&](const auto &e) { return e->name == name && isLive(*e); }));
}
