#pragma once

#include "RemoteConfigClient.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <memory>
#include <mutex>

// The remote configuration over HTTP: GET <base>config.json answers a JSON
// object of key -> text. A fetched answer is kept with its time in
// Caches/remote-config.json, so a fetch within the expiration asks nobody.
// fetch() returns at once and completes on a worker thread; make it with
// std::make_shared (the worker keeps it alive). Safe from any thread.
class HttpRemoteConfig : public RemoteConfigClient, public std::enable_shared_from_this<HttpRemoteConfig>
{
public:
    explicit HttpRemoteConfig(const QUrl &baseUrl, int timeoutSeconds = 30);

    void fetch(int expirationSeconds, FetchCompletion completion) override;
    void activate() override;
    QString stringValue(const QString &key) const override;
    std::optional<QString> textValue(const QString &key) const override;

    // The values of a reply body; false when it is not a JSON object.
    // `texts` gets the keys whose values were texts.
    static bool parse(
        const QByteArray &body, QHash<QString, QString> &values, QSet<QString> *texts = nullptr);

private:
    QString cacheFile() const;

    const QUrl m_baseUrl;
    const int m_timeout;
    mutable std::mutex m_mutex;
    QHash<QString, QString> m_fetched;
    QHash<QString, QString> m_active;
    QSet<QString> m_fetchedTexts;
    QSet<QString> m_activeTexts;
};
