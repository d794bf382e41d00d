#include "HttpClient.h"

#include "AppConfig.h"

#include <QFile>
#include <QSaveFile>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

const ConfigKey kCaFile { "http", "ca_file", "" };

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlHandle
{
    CURL *handle = curl_easy_init();
    curl_slist *headers = nullptr;
    ~CurlHandle()
    {
        curl_slist_free_all(headers);
        curl_easy_cleanup(handle);
    }
};

size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

size_t appendHeader(char *data, size_t size, size_t count, void *target)
{
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    const qsizetype colon = line.indexOf(':');
    auto *headers = static_cast<QList<QPair<QByteArray, QByteArray>> *>(target);
    if (line.startsWith("HTTP/"))
        headers->clear(); // a new response (after 100 Continue) starts over
    else if (colon > 0)
        headers->append({ line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed() });
    return size * count;
}

struct FileTarget
{
    QSaveFile *file = nullptr;
    CURL *handle = nullptr;
    bool failed = false;
};

size_t writeFile(char *data, size_t size, size_t count, void *target)
{
    auto *file = static_cast<FileTarget *>(target);
    long status = 0;
    curl_easy_getinfo(file->handle, CURLINFO_RESPONSE_CODE, &status);
    // Only a 200 body is the file; an error page is never written.
    if (status != 200)
        return size * count;
    const qint64 length = static_cast<qint64>(size * count);
    if (file->file->write(data, length) != length) {
        file->failed = true;
        return 0;
    }
    return size * count;
}

struct ProgressTarget
{
    const std::function<void(qint64, qint64)> *callback;
};

int reportProgress(void *target, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto *progress = static_cast<ProgressTarget *>(target);
    if (progress->callback && *progress->callback)
        (*progress->callback)(static_cast<qint64>(now), static_cast<qint64>(total));
    return 0;
}

// Sets up everything but the body target; returns false when curl refused.
bool prepare(CurlHandle &curl, const HttpRequest &request, HttpResponse &response)
{
    if (!curl.handle) {
        response.error = QStringLiteral("could not create a connection");
        return false;
    }
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        response.error = QStringLiteral("not an http(s) address");
        return false;
    }
    CURL *h = curl.handle;
    const QByteArray url = request.url.toEncoded();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = HttpClient::caFile().toLocal8Bit();
    if (!ca.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    const int timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : HttpClient::kDefaultTimeoutSeconds;
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeout));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(request.connectTimeoutSeconds > 0 ? request.connectTimeoutSeconds : timeout));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");

    const QByteArray method = request.method.toUpper().toLatin1();
    if (method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        if (method != "POST")
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, request.body.constData());
    }
    // No "Expect: 100-continue" round trip for small bodies.
    curl.headers = curl_slist_append(curl.headers, "Expect:");
    for (const auto &[name, value] : request.headers)
        curl.headers = curl_slist_append(curl.headers, (name + ": " + value).constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.headers);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.headers);
    return true;
}

void finish(CURL *handle, CURLcode code, HttpResponse &response)
{
    if (code != CURLE_OK) {
        response.error = QString::fromUtf8(curl_easy_strerror(code));
        response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        response.status = 0;
        return;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    for (const auto &[key, value] : headers) {
        if (key == wanted)
            return value;
    }
    return QByteArray();
}

QString HttpClient::caFile()
{
    return AppConfig::shared().value(kCaFile);
}

HttpResponse HttpClient::request(const HttpRequest &request)
{
    initCurlOnce();
    HttpResponse response;
    CurlHandle curl;
    if (!prepare(curl, request, response))
        return response;
    curl_easy_setopt(curl.handle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEDATA, &response.body);
    finish(curl.handle, curl_easy_perform(curl.handle), response);
    return response;
}

HttpResponse HttpClient::get(const QUrl &url, int timeoutSeconds)
{
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    return HttpClient::request(request);
}

HttpResponse HttpClient::download(const HttpRequest &request, const QString &destination,
                                  const std::function<void(qint64, qint64)> &progress)
{
    initCurlOnce();
    HttpResponse response;
    CurlHandle curl;
    if (!prepare(curl, request, response))
        return response;
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly)) {
        response.error = QStringLiteral("cannot write %1: %2").arg(destination, file.errorString());
        return response;
    }
    FileTarget target { &file, curl.handle };
    ProgressTarget progressTarget { &progress };
    curl_easy_setopt(curl.handle, CURLOPT_WRITEFUNCTION, writeFile);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEDATA, &target);
    if (progress) {
        curl_easy_setopt(curl.handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl.handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
        curl_easy_setopt(curl.handle, CURLOPT_XFERINFODATA, &progressTarget);
    }
    finish(curl.handle, curl_easy_perform(curl.handle), response);
    if (target.failed && response.error.isEmpty())
        response.error = QStringLiteral("cannot write %1: %2").arg(destination, file.errorString());
    if (!response.error.isEmpty() || response.status != 200) {
        file.cancelWriting();
        return response;
    }
    if (!file.commit())
        response.error = QStringLiteral("cannot write %1: %2").arg(destination, file.errorString());
    return response;
}

QString HttpClient::encodeQueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
