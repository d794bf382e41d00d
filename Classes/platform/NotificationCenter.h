#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct Notification
{
    QString name;
    // The sender, or the payload where the poster puts it there.
    QVariant object;
    QVariantMap userInfo;
};

// Named notifications, delivered synchronously on the posting thread to the
// observers registered when the post starts, in the order they registered.
// Names are plain strings (some are remote file names), with no reserved set.
//
// Threads: any thread may add, remove and post. Once removeObserver returns,
// none of the removed handlers runs again and none is still running on
// another thread (removal waits for those), so an observer may remove itself
// and then be destroyed. A handler that removes its own observer while it
// runs is not waited for on its own thread. A handler must not wait for
// another thread that is removing the same observer. A QObject observer
// destroyed on one thread while its handler runs on another is not waited
// for: such an observer removes itself first.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    // A QObject observer is skipped automatically once it is destroyed.
    // Registering the same observer and name twice gives two deliveries.
    void addObserver(QObject *observer, const QString &name, Handler handler);
    // Any other observer must remove itself before it goes away.
    void addObserver(const void *observer, const QString &name, Handler handler);

    // Every registration of the observer, or those for one name. An entry
    // removed during a post is not delivered to afterwards.
    void removeObserver(const void *observer);
    void removeObserver(const void *observer, const QString &name);
    // The same for QObject observers: a class that derives from QObject
    // among other bases converts to the same address as when it registered.
    void removeObserver(QObject *observer) { removeObserver(static_cast<const void *>(observer)); }
    void removeObserver(QObject *observer, const QString &name)
    {
        removeObserver(static_cast<const void *>(observer), name);
    }

    void post(const QString &name, const QVariant &object = QVariant(),
        const QVariantMap &userInfo = QVariantMap());
    void post(const Notification &notification);

    // How many live registrations there are for a name (tests, diagnostics).
    int observerCount(const QString &name) const;

private:
    struct Entry
    {
        const void *observer = nullptr;
        QString name;
        Handler handler;
        bool guarded = false;
        QPointer<QObject> guard;
        bool removed = false;
        // Threads running the handler now (one entry per running call).
        std::vector<std::thread::id> running;
    };

    // Called with m_mutex held: waits until no thread but this one runs any
    // of the entries.
    void waitUntilIdle(
        std::unique_lock<std::mutex> &lock, const std::vector<std::shared_ptr<Entry>> &entries);

    void add(std::shared_ptr<Entry> entry);
    bool isLive(const Entry &entry) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::shared_ptr<Entry>> m_entries;
};
