#pragma once

#include "TranslationClient.h"

#include <QHash>
#include <QUrl>

#include <mutex>

// Over-the-air translations over HTTP: GET <base><project id>/<language>.json
// with the token in the "X-Api-Token" header answers
// {"version": <number>, "texts": {<key>: <text>, ...}}. Received tables are
// kept in Library/Translations/<language>.json and laid over the packaged
// texts of the current language (Localization's overlay). Safe from any
// thread; checkUpdates blocks.
class HttpTranslationClient : public TranslationClient
{
public:
    explicit HttpTranslationClient(const QUrl &baseUrl, int timeoutSeconds = 30);

    void configure(const QString &projectId, const QString &token) override;
    UpdateResult checkUpdates(QString *error) override;
    void setLocale(const QString &languageCode) override;
    QString locale() const override;

    struct Table
    {
        qint64 version = -1;
        QHash<QString, QString> texts;
    };
    // A reply or stored body; nothing for anything malformed.
    static std::optional<Table> parse(const QByteArray &body);

private:
    static QString storedFile(const QString &language);
    // Called with m_mutex held.
    void applyOverlay();

    const QUrl m_baseUrl;
    const int m_timeout;
    mutable std::mutex m_mutex;
    QString m_projectId;
    QString m_token;
    QString m_locale;
    bool m_configured = false;
};
