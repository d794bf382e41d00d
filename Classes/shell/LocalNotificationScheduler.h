#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

// Local notifications inside the running app: a request fires once after
// its interval on the app's clock (MainQueue::after), on the main thread,
// unless it was removed before. Nothing survives the process. Safe from any
// thread; the handler runs on the main thread.
class LocalNotificationScheduler
{
public:
    using Handler = std::function<void(const QString &identifier, const QVariantMap &userInfo)>;

    static LocalNotificationScheduler &shared();

    // The shortest interval: a zero or negative interval is raised to it.
    static constexpr double kMinimumInterval = 1.0;

    void setHandler(Handler handler);
    // A request with the same identifier replaces the earlier one.
    void schedule(const QString &identifier, double seconds, const QVariantMap &userInfo);
    void removeAllPendingNotificationRequests();
    int pendingCount() const;

private:
    mutable std::mutex m_mutex;
    Handler m_handler;
    // identifier -> generation of the request that may still fire.
    std::map<QString, quint64> m_pending;
    quint64 m_generation = 0;
    // Requests due after this object is gone are dropped.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};
