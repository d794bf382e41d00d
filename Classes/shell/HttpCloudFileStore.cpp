/*
 * Implements the cloud file store with blocking HTTP GETs under one base address. address() builds
 * the meta/ and url/ request addresses, parseMetadata and parseDownloadUrl read the JSON replies,
 * and download writes the bytes into a target file. An address from a reply passes isSameOrigin
 * twice, in downloadUrl and again in download. Failures go into the optional error text, with the
 * address shown without secrets. The object holds only its base address and timeout, both fixed at
 * construction.
 */
#include "HttpCloudFileStore.h"

#include "AddressText.h"
#include "HttpClient.h"
#include "ShellConfig.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// What went wrong, and where: the console shows it.
QString failure(const HttpResponse &response, const QUrl &url)
{
    // Transport error text wins over the status; without it the status number is shown, e.g. "HTTP
    // status 404".
    const QString what
        = response.error.isEmpty() ? QStringLiteral("HTTP status %1").arg(response.status) : response.error;
    return QStringLiteral("%1 from %2").arg(what, AddressText::withoutSecrets(url));
}

qint64 setting(const ConfigKey &key)
{
    // A missing or non-numeric setting reads as 0.
    return AppConfig::shared().value(key).toLongLong();
}

} // namespace

HttpCloudFileStore::HttpCloudFileStore(const QUrl &baseUrl, int timeoutSeconds)
    : m_baseUrl(baseUrl)
    , m_timeout(timeoutSeconds)
{ }

QUrl HttpCloudFileStore::address(const QString &kind, const QString &path) const
{
    // Each segment is encoded on its own, so a name cannot add segments or
    // a query.
    QStringList segments;
    // Example: "images/a b.png" gives the segments "images" and "a%20b.png", and a "?" in a name
    // becomes "%3F" instead of starting a query.
    for (const QString &segment : path.split(QLatin1Char('/')))
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    // The relative address resolves against the base, so a base without a trailing slash loses its
    // last segment.
    return m_baseUrl.resolved(QUrl(kind + QLatin1Char('/') + segments.join(QLatin1Char('/'))));
}

std::optional<CloudFileStore::Metadata> HttpCloudFileStore::parseMetadata(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Metadata metadata;
    metadata.name = object.value(QStringLiteral("name")).toString();
    const QJsonValue size = object.value(QStringLiteral("size"));
    // A size past what a file can have is damage, not a size (and would not
    // convert).
    const double bytes = size.isDouble() ? size.toDouble() : -1;
    // Example: a size given as a string, or as -5, becomes -1 and the reply is refused.
    metadata.size = bytes >= 0 && bytes < 9.0e18 ? qint64(bytes) : -1;
    metadata.updated
        = QDateTime::fromString(object.value(QStringLiteral("updated")).toString(), Qt::ISODateWithMs);
    if (metadata.size < 0 || !metadata.updated.isValid())
        return std::nullopt;
    // Converted to UTC only after the date parsed, so every accepted date is stored in UTC.
    metadata.updated = metadata.updated.toUTC();
    return metadata;
}

QUrl HttpCloudFileStore::parseDownloadUrl(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A missing key gives an empty text, and so an invalid address; StrictMode refuses malformed
    // text as well.
    const QUrl url(document.object().value(QStringLiteral("downloadUrl")).toString(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.host().isEmpty())
        return QUrl();
    return url;
}

std::optional<CloudFileStore::Metadata> HttpCloudFileStore::metadata(const QString &path, QString *error)
{
    const QUrl url = address(QStringLiteral("meta"), path);
    const HttpResponse response = HttpClient::get(url, m_timeout, setting(ShellConfig::kFileStoreMaxBytes));
    if (!response.isSuccess()) {
        if (error)
            *error = failure(response, url);
        return std::nullopt;
    }
    std::optional<Metadata> metadata = parseMetadata(response.body);
    if (!metadata && error)
        *error = QStringLiteral("malformed metadata of %1").arg(path);
    return metadata;
}

QUrl HttpCloudFileStore::downloadUrl(const QString &path, QString *error)
{
    const QUrl asked = address(QStringLiteral("url"), path);
    const HttpResponse response = HttpClient::get(asked, m_timeout, setting(ShellConfig::kFileStoreMaxBytes));
    if (!response.isSuccess()) {
        if (error)
            *error = failure(response, asked);
        return QUrl();
    }
    const QUrl url = parseDownloadUrl(response.body);
    if (!url.isValid()) {
        if (error)
            *error = QStringLiteral("malformed download address of %1").arg(path);
        return QUrl();
    }
    if (!isSameOrigin(url, m_baseUrl)) {
        if (error)
            *error = QStringLiteral("download address of %1 is not on the file store's origin").arg(path);
        return QUrl();
    }
    return url;
}

bool HttpCloudFileStore::isSameOrigin(const QUrl &url, const QUrl &base)
{
    const auto defaultPort = [](const QUrl &address) {
        // A missing port counts as the scheme's usual one, so an https address without a port and
        // a base naming port 443 share an origin; any scheme other than https defaults to 80.
        return address.port(
            address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return url.isValid() && !url.host().isEmpty()
        && url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && defaultPort(url) == defaultPort(base);
}

int HttpCloudFileStore::download(
    const QUrl &url, const QString &targetPath, QString *error, qint64 expectedBytes)
{
    // Checked again because callers may pass any address, not only one from downloadUrl; the 0
    // returned is never read as success by downloadFrom, which needs 200.
    if (!isSameOrigin(url, m_baseUrl)) {
        if (error)
            *error = QStringLiteral("download address is not on the file store's origin");
        return 0;
    }
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = m_timeout;
    request.maxBodyBytes = setting(ShellConfig::kFileStoreMaxDownloadBytes);
    request.expectedBodyBytes = expectedBytes;
    const HttpResponse response = HttpClient::download(request, targetPath);
    // The error text is set only when the response carries an error; a status without error text
    // is returned as it is and the error is left untouched.
    if (!response.error.isEmpty() && error)
        *error = failure(response, url);
    // A write or transfer failure after a 200 is no download.
    return response.error.isEmpty() ? int(response.status) : 0;
}
