/*
 * Downloads a per-language table of translated texts with a version number, stores it in the
 * library folder and lays it over the application's packaged texts. configure() and setLocale()
 * change the project, token and language under m_mutex and at once reapply the stored table for
 * the current language. checkUpdates() copies those settings and releases the lock for the
 * blocking request. It keeps the reply only when its version is newer than the stored one, and
 * reapplies the overlay if that language is still current.
 */
#include "HttpTranslationClient.h"

#include "AtomicFile.h"
#include "FileFailure.h"
#include "HttpClient.h"
#include "Localization.h"
#include "PlainFile.h"
#include "Sandbox.h"
#include "ShellConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

HttpTranslationClient::HttpTranslationClient(const QUrl &baseUrl, int timeoutSeconds)
    : m_baseUrl(baseUrl)
    , m_timeout(timeoutSeconds)
{ }

QString HttpTranslationClient::storedFile(const QString &language)
{
    return Sandbox::library() + QStringLiteral("/Translations/") + language + QStringLiteral(".json");
}

std::optional<HttpTranslationClient::Table> HttpTranslationClient::parse(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue texts = object.value(QStringLiteral("texts"));
    // A version past the integer range is damage (and would not convert).
    if (!version.isDouble() || !texts.isObject() || !(std::fabs(version.toDouble()) < 9.0e18))
        return std::nullopt;
    Table table;
    // The cast truncates toward zero, so 3.9 is kept as 3. Non-string entries below are dropped
    // one by one rather than rejecting the table.
    table.version = qint64(version.toDouble());
    const QJsonObject entries = texts.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it.value().isString())
            table.texts.insert(it.key(), it.value().toString());
    }
    return table;
}

void HttpTranslationClient::configure(const QString &projectId, const QString &token)
{
    std::lock_guard lock(m_mutex);
    m_projectId = projectId;
    m_token = token;
    m_configured = true;
    // An empty locale takes the language Localization has now, so applyOverlay() has a file to
    // look for.
    if (m_locale.isEmpty())
        m_locale = Localization::shared().language();
    applyOverlay();
}

void HttpTranslationClient::applyOverlay()
{
    // Before configure() nothing is laid over. When the stored file is missing or does not parse,
    // the overlay is cleared so no earlier table stays in place.
    if (!m_configured)
        return;
    QFile file(storedFile(m_locale));
    std::optional<Table> table;
    if (PlainFile::open(file))
        table = parse(file.readAll());
    if (table)
        Localization::shared().setOverlay(table->texts);
    else
        Localization::shared().clearOverlay();
}

void HttpTranslationClient::setLocale(const QString &languageCode)
{
    std::lock_guard lock(m_mutex);
    m_locale = languageCode;
    // The language is set before the overlay, so the overlay read below belongs to the same
    // language.
    Localization::shared().setLanguage(languageCode);
    applyOverlay();
}

QString HttpTranslationClient::locale() const
{
    std::lock_guard lock(m_mutex);
    return m_locale;
}

TranslationClient::UpdateResult HttpTranslationClient::checkUpdates(QString *error)
{
    QString language;
    QString projectId;
    QByteArray token;
    {
        std::lock_guard lock(m_mutex);
        language = m_locale.isEmpty() ? Localization::shared().language() : m_locale;
        projectId = m_projectId;
        token = m_token.toUtf8();
    }
    if (m_baseUrl.isEmpty() || projectId.isEmpty()) {
        if (error)
            *error = QStringLiteral("translation service not set up");
        return UpdateResult::Failed;
    }
    HttpRequest request;
    // Project id and language are percent-encoded as path segments, so a project id "a b" becomes
    // "a%20b".
    request.url
        = m_baseUrl.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(projectId)) + QLatin1Char('/')
            + QString::fromLatin1(QUrl::toPercentEncoding(language)) + QStringLiteral(".json")));
    request.headers.append({ "X-Api-Token", token });
    request.timeoutSeconds = m_timeout;
    request.maxBodyBytes = AppConfig::shared().value(ShellConfig::kTranslationsMaxBytes).toLongLong();
    const HttpResponse response = HttpClient::request(request);
    if (!response.isSuccess()) {
        if (error)
            *error = response.error.isEmpty() ? QStringLiteral("HTTP status %1").arg(response.status)
                                              : response.error;
        return UpdateResult::Failed;
    }
    const std::optional<Table> received = parse(response.body);
    if (!received) {
        if (error)
            *error = QStringLiteral("malformed translations");
        return UpdateResult::Failed;
    }
    const QString path = storedFile(language);
    QFile stored(path);
    // A stored table with the same or a higher version wins: stored 5 and received 5 give NoChange
    // without writing, while received 6 is written. An unreadable or malformed stored file is
    // overwritten.
    if (PlainFile::open(stored)) {
        const std::optional<Table> current = parse(stored.readAll());
        if (current && current->version >= received->version)
            return UpdateResult::NoChange;
    }
    // The stored file is closed before it is replaced.
    stored.close();
    QDir().mkpath(QFileInfo(path).path());
    QString reason;
    // The raw reply body is written, so the stored file later parses exactly as the reply did.
    if (!AtomicFile::write(path, response.body, &reason)) {
        if (error)
            *error = QStringLiteral("cannot save %1: %2").arg(path, reason);
        return UpdateResult::Failed;
    }
    // The lock is taken again because applyOverlay() expects it held. The overlay is reapplied
    // only if the locale was not switched to another language during the request.
    std::lock_guard lock(m_mutex);
    if (m_locale == language || m_locale.isEmpty())
        applyOverlay();
    return UpdateResult::Updated;
}
