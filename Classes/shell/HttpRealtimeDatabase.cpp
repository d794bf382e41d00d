#include "HttpRealtimeDatabase.h"

#include "Console.h"
#include "EventStreamParser.h"
#include "Executor.h"
#include "HttpClient.h"
#include "MainQueue.h"
#include "NetworkBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <condition_variable>
#include <optional>
#include <thread>

struct HttpRealtimeDatabase::Observer
{
    QString path;
    QUrl url;
    int timeout = 30;
    ValueHandler handler;
    std::atomic<bool> stopped { false };
    // Stops the observer's task: its first read and its stream.
    StopToken token;
    // Main thread only.
    bool delivered = false;
    QJsonValue last;
    std::mutex waitMutex;
    std::condition_variable wake;
    // The newest value not yet handed to the main thread, and whether a
    // hand-over is queued (under pendingMutex): values that arrive faster
    // than the main thread takes them replace each other.
    std::mutex pendingMutex;
    std::optional<QJsonValue> pending;
    bool handOverQueued = false;

    // Stopped under the wait's own lock, so a worker about to wait cannot
    // miss the wake-up.
    void stop()
    {
        std::lock_guard lock(waitMutex);
        stopped = true;
        token.requestStop();
        wake.notify_all();
    }
};

namespace {

// Hands the value to the main thread, where it is delivered unless the
// observer was removed meanwhile or the value is the one it has already.
// At most one value per observer waits for the main thread: a newer one
// replaces it.
void deliver(const std::shared_ptr<HttpRealtimeDatabase::Observer> &observer, const QJsonValue &value)
{
    {
        std::lock_guard lock(observer->pendingMutex);
        observer->pending = value;
        if (observer->handOverQueued)
            return;
        observer->handOverQueued = true;
    }
    MainQueue::async([observer] {
        QJsonValue latest;
        {
            std::lock_guard lock(observer->pendingMutex);
            observer->handOverQueued = false;
            if (!observer->pending)
                return;
            latest = std::move(*observer->pending);
            observer->pending.reset();
        }
        if (observer->stopped)
            return;
        if (observer->delivered && observer->last == latest)
            return;
        observer->delivered = true;
        observer->last = latest;
        observer->handler(latest);
    });
}

// One stream until it drops or the observer is removed.
void stream(const std::shared_ptr<HttpRealtimeDatabase::Observer> &observer, const StopToken &stop)
{
    NetworkBackend *network = HttpClient::backend();
    if (!network)
        return;
    EventStreamParser parser;
    network->stream(observer->url.toEncoded(), HttpClient::caFile().toLocal8Bit(), observer->timeout, stop,
        &HttpClient::isLoopbackHost, [&](const char *data, qint64 size) {
            for (const EventStreamParser::Event &event : parser.feed(QByteArray(data, qsizetype(size)))) {
                if (event.name != QLatin1String("put"))
                    continue;
                const QJsonValue value = HttpRealtimeDatabase::putValue(event.data);
                if (!value.isUndefined())
                    deliver(observer, value);
            }
            return true;
        });
}

void run(const std::shared_ptr<HttpRealtimeDatabase::Observer> &observer, const StopToken &stop)
{
    HttpRequest request;
    request.url = observer->url;
    request.timeoutSeconds = observer->timeout;
    request.stop = stop;
    const HttpResponse response = HttpClient::request(request);
    if (stop.stopRequested())
        return;
    const QJsonValue first = response.isSuccess() ? HttpRealtimeDatabase::replyValue(response.body)
                                                  : QJsonValue(QJsonValue::Undefined);
    if (first.isUndefined())
        Console::warning(lcShell,
            QStringLiteral("Database value of %1 not read: %2")
                .arg(observer->path,
                    response.error.isEmpty() ? QString::number(response.status) : response.error));
    deliver(observer, first);
    while (!stop.stopRequested()) {
        stream(observer, stop);
        // In short steps: the application's stop does not ring this wake-up.
        const auto reconnect = std::chrono::steady_clock::now()
            + std::chrono::milliseconds(HttpRealtimeDatabase::kReconnectMs);
        std::unique_lock lock(observer->waitMutex);
        while (!stop.stopRequested() && std::chrono::steady_clock::now() < reconnect)
            observer->wake.wait_for(lock, std::chrono::milliseconds(100));
    }
}

} // namespace

HttpRealtimeDatabase::HttpRealtimeDatabase(const QUrl &baseUrl, int timeoutSeconds)
    : m_baseUrl(baseUrl)
    , m_timeout(timeoutSeconds)
{ }

HttpRealtimeDatabase::~HttpRealtimeDatabase()
{
    m_work.requestStop();
    {
        std::lock_guard lock(m_mutex);
        for (auto &[handle, observer] : m_observers)
            observer->stop();
    }
    // Every task reads a stopped token now and ends within a fraction of a
    // second; the bound only guards against one that can't.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (m_workers->load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

QUrl HttpRealtimeDatabase::urlFor(const QString &path) const
{
    return m_baseUrl.resolved(QUrl(path + QStringLiteral(".json")));
}

QJsonValue HttpRealtimeDatabase::putValue(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonObject put = document.object();
    if (put.value(QStringLiteral("path")).toString() != QLatin1String("/")
        || !put.contains(QStringLiteral("data")))
        return QJsonValue(QJsonValue::Undefined);
    return put.value(QStringLiteral("data"));
}

QJsonValue HttpRealtimeDatabase::replyValue(const QByteArray &body)
{
    // Wrapped, so that a bare value (a list, a number, null) parses too.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]");
    if (!document.isArray() || document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().at(0);
}

RealtimeDatabase::Handle HttpRealtimeDatabase::observe(const QString &path, ValueHandler handler)
{
    auto observer = std::make_shared<Observer>();
    observer->path = path;
    observer->url = urlFor(path);
    observer->timeout = m_timeout;
    observer->handler = std::move(handler);
    Handle handle;
    {
        std::lock_guard lock(m_mutex);
        handle = ++m_nextHandle;
        m_observers.emplace(handle, observer);
    }
    ++*m_workers;
    const bool started = Executor::shared().run(
        [observer, workers = m_workers](const StopToken &stop) {
            run(observer, stop);
            --*workers;
        },
        observer->token.joinedWith(m_work.token()), Executor::Lane::Stream);
    if (!started)
        --*m_workers; // the application is quitting
    return handle;
}

void HttpRealtimeDatabase::getValue(const QString &path, ValueHandler handler)
{
    const QUrl url = urlFor(path);
    const int timeout = m_timeout;
    ++*m_workers;
    const bool started = Executor::shared().run(
        [url, timeout, handler = std::move(handler), workers = m_workers](const StopToken &stop) {
            HttpRequest request;
            request.url = url;
            request.timeoutSeconds = timeout;
            request.stop = stop;
            const HttpResponse response = HttpClient::request(request);
            const QJsonValue value
                = response.isSuccess() ? replyValue(response.body) : QJsonValue(QJsonValue::Undefined);
            if (!stop.stopRequested()) {
                MainQueue::async([handler, value, stop] {
                    if (!stop.stopRequested())
                        handler(value);
                });
            }
            --*workers;
        },
        m_work.token());
    if (!started)
        --*m_workers; // the application is quitting
}

void HttpRealtimeDatabase::removeObserver(Handle handle)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_observers.find(handle);
    if (it == m_observers.end())
        return;
    it->second->stop();
    m_observers.erase(it);
}

void HttpRealtimeDatabase::removeAllObservers(const QString &path)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        if (it->second->path == path) {
            it->second->stop();
            it = m_observers.erase(it);
        } else {
            ++it;
        }
    }
}
