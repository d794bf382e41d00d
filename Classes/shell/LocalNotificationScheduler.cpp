/*
 * Keeps a map from identifier to the newest generation number and arms one main-queue timer per
 * schedule() call. A timer fires only while its generation is still the one in the map, so
 * rescheduling or clearing quietly disarms earlier timers.
 */
#include "LocalNotificationScheduler.h"

#include "Console.h"
#include "MainQueue.h"
#include "SharedInstance.h"

LocalNotificationScheduler &LocalNotificationScheduler::shared()
{
    static SharedInstance<LocalNotificationScheduler> instance;
    return instance.get([] { return std::make_unique<LocalNotificationScheduler>(); });
}

void LocalNotificationScheduler::setHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void LocalNotificationScheduler::schedule(
    const QString &identifier, double seconds, const QVariantMap &userInfo)
{
    // Written as a negation so that NaN is raised too; for example, 0.3 s becomes 1.0 s.
    if (!(seconds >= kMinimumInterval)) {
        // A zero interval is refused by the phone's scheduler; the alarm
        // would be lost, so it fires as soon as allowed instead.
        Console::detail(lcShell,
            QStringLiteral("Local notification %1: interval %2 s raised to %3 s")
                .arg(identifier)
                .arg(seconds)
                .arg(kMinimumInterval));
        seconds = kMinimumInterval;
    }
    quint64 generation;
    {
        std::lock_guard lock(m_mutex);
        generation = ++m_generation;
        // Example: "a" scheduled twice gets generations 1 and then 2, so the first timer finds 2
        // and returns.
        m_pending[identifier] = generation;
    }
    MainQueue::after(seconds, [this, life = std::weak_ptr<int>(m_life), identifier, generation, userInfo] {
        if (life.expired())
            return;
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_pending.find(identifier);
            if (it == m_pending.end() || it->second != generation)
                return;
            m_pending.erase(it);
            handler = m_handler;
        }
        // The handler is copied under the lock and called outside it, so it may call schedule()
        // without deadlocking on m_mutex.
        if (handler)
            handler(identifier, userInfo);
    });
}

void LocalNotificationScheduler::removeAllPendingNotificationRequests()
{
    std::lock_guard lock(m_mutex);
    m_pending.clear();
}

int LocalNotificationScheduler::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_pending.size());
}
