#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QStringList>
#include <QThread>

#include <mutex>
#include <optional>

// Plays the desktop's screen saver ("org.freedesktop.ScreenSaver") on a
// private bus. It answers from a thread of its own, as a separate program
// would, so the app may wait for it on the main thread. It grants cookies
// from kFirstCookie on and records every call.
class FakeScreenSaver
{
public:
    static constexpr uint kFirstCookie = 7001;

    FakeScreenSaver()
        : m_service(*this)
    {
        m_thread.start();
        m_service.moveToThread(&m_thread);
    }
    ~FakeScreenSaver()
    {
        if (m_connection) {
            m_connection->unregisterService(kName);
            m_connection->unregisterObject(kPath);
        }
        m_thread.quit();
        m_thread.wait();
    }
    FakeScreenSaver(const FakeScreenSaver &) = delete;
    FakeScreenSaver &operator=(const FakeScreenSaver &) = delete;

    // Comes up on the bus; false when the path or the name is taken.
    bool start(QDBusConnection connection)
    {
        m_connection = connection;
        return connection.registerVirtualObject(kPath, &m_service) && connection.registerService(kName);
    }

    // A screen saver that takes calls and never answers them.
    void setSilent(bool silent)
    {
        std::lock_guard lock(m_mutex);
        m_silent = silent;
    }

    // "Inhibit <application> -> <cookie>" and "UnInhibit <cookie>", in order.
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // The cookies granted and not yet released.
    QList<uint> held() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

private:
    static inline const QString kName = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

    class Service : public QDBusVirtualObject
    {
    public:
        explicit Service(FakeScreenSaver &owner)
            : m_owner(owner)
        { }
        QString introspect(const QString &) const override { return QString(); }
        bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
        {
            return m_owner.handle(message, connection);
        }

    private:
        FakeScreenSaver &m_owner;
    };

    bool handle(const QDBusMessage &message, const QDBusConnection &connection)
    {
        if (message.interface() != kName)
            return false;
        std::lock_guard lock(m_mutex);
        QDBusMessage reply;
        const QVariantList args = message.arguments();
        if (message.member() == QLatin1String("Inhibit") && message.signature() == QLatin1String("ss")) {
            const uint cookie = m_next++;
            m_held << cookie;
            m_calls << QStringLiteral("Inhibit %1 -> %2").arg(args.at(0).toString()).arg(cookie);
            reply = message.createReply(QVariant::fromValue(cookie));
        } else if (message.member() == QLatin1String("UnInhibit")
            && message.signature() == QLatin1String("u")) {
            const uint cookie = args.at(0).toUInt();
            m_held.removeOne(cookie);
            m_calls << QStringLiteral("UnInhibit %1").arg(cookie);
            reply = message.createReply();
        } else {
            return false;
        }
        if (!m_silent)
            connection.send(reply);
        return true;
    }

    mutable std::mutex m_mutex;
    QStringList m_calls;
    QList<uint> m_held;
    uint m_next = kFirstCookie;
    bool m_silent = false;
    std::optional<QDBusConnection> m_connection;
    QThread m_thread;
    Service m_service;
};
