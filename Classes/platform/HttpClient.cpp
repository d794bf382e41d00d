/*
 * Runs HTTP exchanges through a network plugin that is loaded on first use. prepare copies the
 * request and settles the CA file, the body limit and the stop token (the request's joined with
 * the calling task's), then checks that the backend loads. request and download then hand the
 * exchange to the backend. download streams the body into an AtomicFile and commits it only after
 * status 200 and a length check. A start-up hold makes a first load wait until it is released, the
 * task stops or 3 s pass.
 */
#include "HttpClient.h"

#include "AppConfig.h"
#include "AtomicFile.h"
#include "Executor.h"
#include "NetworkBackend.h"
#include "PlatformPlugin.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <arpa/inet.h>

namespace {

const ConfigKey kCaFile { "http", "ca_file", "" };
// 8388608 bytes is 8 MiB; defaultMaxBodyBytes falls back to this text when the setting is not
// positive.
const ConfigKey kMaxBodyBytes { "http", "max_body_bytes", "8388608" };
const QString kPlugin = QStringLiteral("pinlore_network");

// Shared by holdLoading, releaseLoading and waitWhileHeld; held is read and written only under
// mutex.
struct LoadingHold
{
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

LoadingHold &loadingHold()
{
    static LoadingHold hold;
    return hold;
}

// Waits while start-up holds the plugin's loading, in short steps so that
// a stopping task does not wait.
void waitWhileHeld()
{
    LoadingHold &hold = loadingHold();
    std::unique_lock lock(hold.mutex);
    // The deadline bounds the wait when release never comes: a hold left unreleased delays a
    // request by kLongestHoldMs (3000 ms) at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(HttpClient::kLongestHoldMs);
    const StopToken stop = Executor::currentStop();
    // Waking every 100 ms lets a stop of the current task end the wait without any notify; a
    // spurious wake just rechecks the loop condition.
    while (hold.held && !stop.stopRequested() && std::chrono::steady_clock::now() < deadline)
        hold.released.wait_for(lock, std::chrono::milliseconds(100));
}

// The exchange as the plugin runs it: the app's limits and rules decided.
// False (with the reason in the response) when no transfer can be made.
bool prepare(const HttpRequest &request, HttpExchange &exchange, HttpResponse &response)
{
    exchange.request = request;
    exchange.caFile = HttpClient::caFile().toLocal8Bit();
    // A request limit of 0 or below takes the configured default.
    exchange.limit = request.maxBodyBytes > 0 ? request.maxBodyBytes : HttpClient::defaultMaxBodyBytes();
    // Joining with the running task's token means an executor stop also ends this transfer.
    exchange.stop = request.stop.joinedWith(Executor::currentStop());
    exchange.isLoopbackHost = &HttpClient::isLoopbackHost;
    // A failed load puts its reason into response.error, so callers return the response as it is
    // when this is false.
    return HttpClient::backend(&response.error) != nullptr;
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    // Stored names are lower case, so the asked name is lowered; the first match wins, and a
    // missing header gives an empty array.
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

qint64 HttpClient::defaultMaxBodyBytes()
{
    const qint64 bytes = AppConfig::shared().value(kMaxBodyBytes).toLongLong();
    // A setting that is zero, negative or not a number falls back to the key's own default text.
    return bytes > 0 ? bytes : QByteArray(kMaxBodyBytes.defaultValue).toLongLong();
}

bool HttpClient::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString bare = host;
    // Brackets are stripped so that a host such as [::1] parses as an IPv6 literal.
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    const QByteArray text = bare.toLatin1();
    in_addr v4 {};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    // A host that is neither an IPv4 nor an IPv6 literal, such as any name other than localhost,
    // is not loopback.
    if (::inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    // ::1, or an IPv4 loopback address written as IPv6 (::ffff:127.x.y.z).
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

bool HttpClient::isAllowedAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https")
        || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

HttpResponse HttpClient::request(const HttpRequest &request)
{
    HttpResponse response;
    HttpExchange exchange;
    // When prepare fails, the response keeps status 0 and carries the error.
    if (prepare(request, exchange, response))
        backend()->exchange(exchange, response);
    return response;
}

HttpResponse HttpClient::get(const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes)
{
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    request.maxBodyBytes = maxBodyBytes;
    return HttpClient::request(request);
}

HttpResponse HttpClient::download(const HttpRequest &request, const QString &destination,
                                  const std::function<void(qint64, qint64)> &progress)
{
    HttpResponse response;
    HttpExchange exchange;
    if (!prepare(request, exchange, response))
        return response;
    // The temporary file is opened only after prepare succeeds, so an unavailable network opens no
    // file.
    AtomicFile file(destination);
    if (!file.open()) {
        response.error = QStringLiteral("cannot write %1: %2").arg(destination, file.errorString());
        return response;
    }
    // Capturing file by reference is sound because the backend's exchange runs within this call.
    exchange.toFile = [&file](const char *data, qint64 size) { return file.write(data, size); };
    exchange.progress = progress;
    const HttpExchangeEnd end = backend()->exchange(exchange, response);
    // When a stop caused the write failure, the backend's stop error stays instead of a file
    // error.
    if (end.writeFailed && !response.stopped)
        response.error = QStringLiteral("cannot write %1: %2").arg(destination, file.errorString());
    // Any error, or any status other than exactly 200 (even 204 or 206), cancels the file and
    // leaves destination untouched.
    if (!response.error.isEmpty() || response.status != 200) {
        file.cancel();
        return response;
    }
    // The file is as long as promised (by the request or the server), or it
    // is no download.
    const QByteArray promised = response.header("content-length");
    qint64 expected = request.expectedBodyBytes;
    // Content-Length is used only without Content-Encoding, since with an encoding it gives the
    // encoded length, not the bytes received.
    if (expected < 0 && !promised.isEmpty() && response.header("content-encoding").isEmpty())
        expected = promised.toLongLong();
    // Expected 5000 with 4800 received fails and cancels the file; an expected value of -1 skips
    // the check.
    if (expected >= 0 && expected != end.received) {
        response.error = QStringLiteral("the download of %1 has %2 bytes, not the %3 promised")
                             .arg(destination)
                             .arg(end.received)
                             .arg(expected);
        file.cancel();
        return response;
    }
    if (!file.commit())
        response.error = QStringLiteral("cannot write %1: %2").arg(destination, file.errorString());
    return response;
}

// Checking isLoaded first avoids loading the plugin only to close connections that cannot exist
// yet.
void HttpClient::closeIdleConnections()
{
    // Nothing is kept before the first request.
    if (PlatformPlugin::isLoaded(kPlugin))
        if (NetworkBackend *network = backend())
            network->closeIdleConnections();
}

void HttpClient::holdLoading()
{
    std::lock_guard lock(loadingHold().mutex);
    loadingHold().held = true;
}

void HttpClient::releaseLoading()
{
    {
        std::lock_guard lock(loadingHold().mutex);
        loadingHold().held = false;
    }
    // Notified after the lock is released; waiters recheck held, and their 100 ms steps would see
    // the change anyway.
    loadingHold().released.notify_all();
}

NetworkBackend *HttpClient::backend(QString *error)
{
    // Only a load of a plugin that is not yet loaded waits for the hold; once it is loaded, calls
    // go straight to load.
    if (!PlatformPlugin::isLoaded(kPlugin)) {
        waitWhileHeld();
        // A task that stopped meanwhile (the app quitting) loads nothing.
        if (Executor::currentStop().stopRequested()) {
            if (error)
                *error = QStringLiteral("stopped");
            return nullptr;
        }
    }
    NetworkBackend *network = PlatformPlugin::load<NetworkBackend>(kPlugin, error);
    // The load's reason is wrapped, so the error reads "the network is unavailable: " followed by
    // that reason.
    if (!network && error)
        *error = QStringLiteral("the network is unavailable: %1").arg(*error);
    return network;
}

QString HttpClient::encodeQueryValue(const QString &value)
{
    // toPercentEncoding escapes reserved characters, so "a&b=c" becomes "a%26b%3Dc" and cannot
    // start another parameter.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
