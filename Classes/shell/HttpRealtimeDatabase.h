#pragma once

#include "RealtimeDatabase.h"
#include "StopToken.h"

#include <QUrl>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

// The realtime database over HTTP. A value is GET <base><path>.json; an
// observer first reads the value that way, then keeps a server-sent event
// stream open on the same address (Accept: text/event-stream) whose "put"
// events carry {"path": "/", "data": <value>}. A dropped stream is opened
// again after a pause. A value equal to the one delivered last is not
// delivered again; when the first read fails the observer gets one
// undefined value, so nobody waits for ever. Values that arrive faster than
// the main thread takes them replace each other: at most the newest one per
// observer waits.
//
// Observe, remove and the value handlers: main thread. Each observer's
// first read and stream run as one task on the executor's stream lane, and
// each getValue() as a task on its work lane; they end within a fraction of
// a second of the observer's removal, the database's end or the
// application's quit (the handlers are then not called).
class HttpRealtimeDatabase : public RealtimeDatabase
{
public:
    explicit HttpRealtimeDatabase(const QUrl &baseUrl, int timeoutSeconds = 30);
    ~HttpRealtimeDatabase() override;

    Handle observe(const QString &path, ValueHandler handler) override;
    void getValue(const QString &path, ValueHandler handler) override;
    void removeObserver(Handle handle) override;
    void removeAllObservers(const QString &path) override;

    // The value of a "put" event's data, or undefined when it is not one.
    static QJsonValue putValue(const QByteArray &data);
    // The value of a one-shot reply body, or undefined when it is not JSON.
    static QJsonValue replyValue(const QByteArray &body);

    // How long a dropped stream waits before it is opened again.
    static constexpr int kReconnectMs = 1000;

    struct Observer;

private:
    QUrl urlFor(const QString &path) const;

    const QUrl m_baseUrl;
    const int m_timeout;
    std::mutex m_mutex;
    Handle m_nextHandle = 0;
    std::map<Handle, std::shared_ptr<Observer>> m_observers;
    // Stops the getValue() reads when the database goes.
    StopSource m_work;
    // Tasks not yet ended; the destructor waits for them (each ends within
    // a fraction of a second of being stopped).
    std::shared_ptr<std::atomic<int>> m_workers = std::make_shared<std::atomic<int>>(0);
};
