/*
 * Fetches remote configuration over HTTP into a staged set that readers see only after activate(),
 * and keeps the last good reply with its fetch time in a cache file. fetch() first tries that
 * cache: if it is recent enough and parses, it stages its values without a request. Otherwise a
 * worker task does the GET, parses the reply, stages the values and rewrites the cache. Both paths
 * report through the completion, never on fetch()'s own stack unless the executor refuses work.
 * The staged and active sets share one mutex, so activate() takes whatever was staged last.
 */
#include "HttpRemoteConfig.h"

#include "AtomicFile.h"
#include "Clock.h"
#include "Executor.h"
#include "FileFailure.h"
#include "HttpClient.h"
#include "PlainFile.h"
#include "Sandbox.h"
#include "ShellConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The completion never runs inside fetch(): on a worker, or (when the app
// is quitting and no work starts) at once with a failure.
void finishElsewhere(const RemoteConfigClient::FetchCompletion &completion,
    RemoteConfigClient::FetchStatus status, const QString &message)
{
    // When the executor refuses the task, the status passed in is dropped and a failure is
    // reported at once on the caller's thread instead.
    if (!Executor::shared().run(
            [completion, status, message](const StopToken &) { completion(status, message); }))
        completion(RemoteConfigClient::FetchStatus::Failure, QStringLiteral("the app is quitting"));
}

} // namespace

HttpRemoteConfig::HttpRemoteConfig(const QUrl &baseUrl, int timeoutSeconds)
    : m_baseUrl(baseUrl)
    , m_timeout(timeoutSeconds)
{ }

QString HttpRemoteConfig::cacheFile() const
{
    return Sandbox::caches() + QStringLiteral("/remote-config.json");
}

bool HttpRemoteConfig::parse(const QByteArray &body, QHash<QString, QString> &values, QSet<QString> *texts)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that is not an object returns before anything is cleared, so the caller's values and
    // texts keep what they held.
    if (!document.isObject())
        return false;
    values.clear();
    if (texts)
        texts->clear();
    const QJsonObject object = document.object();
    // Null, array and object values are skipped; for example {"a":"x","b":3,"c":true,"d":null}
    // gives a=x, b=3 and c=true, with only a in texts.
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Numbers and booleans are offered as their text, like the service does.
        const QJsonValue value = it.value();
        if (value.isString()) {
            values.insert(it.key(), value.toString());
            if (texts)
                texts->insert(it.key());
        } else if (value.isDouble())
            values.insert(it.key(), QString::number(value.toDouble()));
        else if (value.isBool())
            values.insert(it.key(), value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return true;
}

void HttpRemoteConfig::fetch(int expirationSeconds, FetchCompletion completion)
{
    // A recent answer is used without asking.
    QFile cached(cacheFile());
    if (PlainFile::open(cached)) {
        const QJsonObject object = QJsonDocument::fromJson(cached.readAll()).object();
        // A missing or non-numeric "fetched" reads as 0, so the age becomes the whole epoch time
        // in seconds and the cache is fresh only for an expiration larger than that.
        const qint64 fetched = qint64(object.value(QStringLiteral("fetched")).toDouble());
        const qint64 age = Clock::now().toSecsSinceEpoch() - fetched;
        QHash<QString, QString> values;
        QSet<QString> texts;
        // Example: fetched at 1000, now 1030 and expiration 60 give age 30, so the cache is used.
        // An expiration of 0, or a clock set before the fetch (negative age), always goes to the
        // network. The stored values are turned back into bytes so they pass the same parse rules.
        if (age >= 0 && age < expirationSeconds
            && parse(
                QJsonDocument(object.value(QStringLiteral("values")).toObject()).toJson(), values, &texts)) {
            {
                // Staged only: stringValue() and textValue() see these after activate().
                std::lock_guard lock(m_mutex);
                m_fetched = values;
                m_fetchedTexts = texts;
            }
            finishElsewhere(completion, FetchStatus::Success, QString());
            return;
        }
    }
    if (!m_baseUrl.isValid() || m_baseUrl.isEmpty()) {
        finishElsewhere(completion, FetchStatus::Failure, QStringLiteral("no address set"));
        return;
    }
    const QUrl url = m_baseUrl.resolved(QUrl(QStringLiteral("config.json")));
    const int timeout = m_timeout;
    const QString file = cacheFile();
    // The worker holds the client itself (shared), so it can't outlive it.
    auto work = [self = shared_from_this(), url, timeout, file, completion](const StopToken &) {
        const HttpResponse response = HttpClient::get(
            url, timeout, AppConfig::shared().value(ShellConfig::kRemoteConfigMaxBytes).toLongLong());
        QHash<QString, QString> values;
        QSet<QString> texts;
        // A failed request or a non-object body reports the error text, or the HTTP status when
        // there is none, and leaves the staged values and the cache as they were.
        if (!response.isSuccess() || !parse(response.body, values, &texts)) {
            completion(FetchStatus::Failure,
                response.error.isEmpty() ? QStringLiteral("status %1").arg(response.status) : response.error);
            return;
        }
        {
            std::lock_guard lock(self->m_mutex);
            self->m_fetched = values;
            self->m_fetchedTexts = texts;
        }
        // The cache keeps the raw reply object rather than the converted strings, so reading it
        // back runs parse over the same input. A failed write still ends in Success.
        const QJsonObject cache { { QStringLiteral("fetched"), double(Clock::now().toSecsSinceEpoch()) },
            { QStringLiteral("values"), QJsonDocument::fromJson(response.body).object() } };
        AtomicFile::write(file, QJsonDocument(cache).toJson()); // reports a failure
        completion(FetchStatus::Success, QString());
    };
    if (!Executor::shared().run(std::move(work)))
        completion(FetchStatus::Failure, QStringLiteral("the app is quitting"));
}

void HttpRemoteConfig::activate()
{
    std::lock_guard lock(m_mutex);
    m_active = m_fetched;
    m_activeTexts = m_fetchedTexts;
}

QString HttpRemoteConfig::stringValue(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    // A missing key reads as an empty string.
    return m_active.value(key, QStringLiteral(""));
}

std::optional<QString> HttpRemoteConfig::textValue(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    if (!m_activeTexts.contains(key))
        return std::nullopt;
    return m_active.value(key);
}
