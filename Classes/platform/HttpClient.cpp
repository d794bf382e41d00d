#include "HttpClient.h"

#include "AppConfig.h"
#include "AtomicFile.h"
#include "Executor.h"

#include <QHostAddress>

#include <curl/curl.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

const ConfigKey kCaFile { "http", "ca_file", "" };
const ConfigKey kMaxBodyBytes { "http", "max_body_bytes", "8388608" };

// A stop request is seen at least this often, even on a silent connection.
constexpr int kPollMilliseconds = 100;
// Idle connections kept per origin, and in all.
constexpr size_t kIdlePerOrigin = 4;
constexpr size_t kIdleInAll = 16;
// All response header lines together; libcurl caps each line on its own.
constexpr qint64 kMaxHeaderBytes = 256 * 1024;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One easy handle with the multi handle that drives it: the multi handle
// keeps the easy handle's connections open for its next transfer.
struct Connection
{
    CURLM *multi = curl_multi_init();
    CURL *easy = curl_easy_init();

    Connection() = default;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection()
    {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }
};

// Connections left idle after a transfer, by origin, for the next request
// to the same service; and one share of name lookups and TLS sessions.
// Every call takes its own connection, so no handle is used by two threads
// at once.
class ConnectionPool
{
public:
    static ConnectionPool &shared()
    {
        // Never destroyed: a worker still ending at exit may hand one back.
        static ConnectionPool *pool = new ConnectionPool;
        return *pool;
    }

    std::unique_ptr<Connection> take(const QByteArray &origin)
    {
        {
            std::lock_guard lock(m_mutex);
            auto it = m_idle.find(origin);
            if (it != m_idle.end() && !it->second.empty()) {
                std::unique_ptr<Connection> connection = std::move(it->second.back());
                it->second.pop_back();
                --m_idleCount;
                curl_easy_reset(connection->easy);
                curl_easy_setopt(connection->easy, CURLOPT_SHARE, m_share);
                return connection;
            }
        }
        auto connection = std::make_unique<Connection>();
        if (!connection->multi || !connection->easy)
            return nullptr;
        curl_easy_setopt(connection->easy, CURLOPT_SHARE, m_share);
        return connection;
    }

    void giveBack(const QByteArray &origin, std::unique_ptr<Connection> connection)
    {
        std::lock_guard lock(m_mutex);
        auto &idle = m_idle[origin];
        if (idle.size() >= kIdlePerOrigin || m_idleCount >= kIdleInAll)
            return; // closed on the way out
        idle.push_back(std::move(connection));
        ++m_idleCount;
    }

    void closeIdle()
    {
        std::map<QByteArray, std::vector<std::unique_ptr<Connection>>> closing;
        {
            std::lock_guard lock(m_mutex);
            closing.swap(m_idle);
            m_idleCount = 0;
        }
    }

private:
    ConnectionPool()
        : m_share(curl_share_init())
    {
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &ConnectionPool::lockShare);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &ConnectionPool::unlockShare);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }

    static void lockShare(CURL *, curl_lock_data data, curl_lock_access, void *pool)
    {
        static_cast<ConnectionPool *>(pool)->m_shareLocks[size_t(data) % kShareLocks].lock();
    }
    static void unlockShare(CURL *, curl_lock_data data, void *pool)
    {
        static_cast<ConnectionPool *>(pool)->m_shareLocks[size_t(data) % kShareLocks].unlock();
    }

    static constexpr size_t kShareLocks = CURL_LOCK_DATA_LAST;
    std::array<std::mutex, kShareLocks> m_shareLocks;
    CURLSH *m_share;
    std::mutex m_mutex;
    std::map<QByteArray, std::vector<std::unique_ptr<Connection>>> m_idle;
    size_t m_idleCount = 0;
};

// What the callbacks of one transfer share.
struct Transfer
{
    CURL *easy = nullptr;
    qint64 limit = 0;
    qint64 received = 0;
    qint64 headerBytes = 0;
    QByteArray *body = nullptr;
    // Downloads: only a 200 body is the file; an error page is never written.
    AtomicFile *file = nullptr;
    QList<QPair<QByteArray, QByteArray>> *headers = nullptr;
    StopToken stop;
    const std::function<void(qint64, qint64)> *progress = nullptr;
    bool tooLarge = false;
    bool writeFailed = false;
    bool badHeader = false;
    bool stopped = false;
};

// Called with each piece of the body as it arrives, already decompressed,
// so the limit holds for a compressed body too.
size_t receiveBody(char *data, size_t size, size_t count, void *target)
{
    auto *transfer = static_cast<Transfer *>(target);
    const qint64 length = static_cast<qint64>(size * count);
    if (transfer->received + length > transfer->limit) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->received += length;
    if (!transfer->file) {
        transfer->body->append(data, length);
        return size * count;
    }
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200 && !transfer->file->write(data, length)) {
        transfer->writeFailed = true;
        return 0;
    }
    return size * count;
}

// A plain body whose promised length is past the limit is refused before
// it comes. (A compressed one is counted as it inflates: its length says
// little about what it becomes.)
bool promisesTooMuch(Transfer &transfer)
{
    bool encoded = false;
    qint64 promised = -1;
    for (const auto &[name, value] : *transfer.headers) {
        if (name == "content-encoding" && value != "identity")
            encoded = true;
        else if (name == "content-length")
            promised = value.toLongLong();
    }
    transfer.tooLarge = !encoded && promised > transfer.limit;
    return transfer.tooLarge;
}

// One header line at a time, with its line end. A value that carries a
// line break (a bare CR or LF, or a folded continuation line) could smuggle
// a header in; the answer is refused.
size_t receiveHeader(char *data, size_t size, size_t count, void *target)
{
    auto *transfer = static_cast<Transfer *>(target);
    const qsizetype length = static_cast<qsizetype>(size * count);
    transfer->headerBytes += length;
    QByteArray line(data, length);
    const bool lineEnd = line.endsWith("\r\n");
    line.chop(2);
    if (!lineEnd || line.contains('\r') || line.contains('\n') || line.startsWith(' ')
        || line.startsWith('\t') || transfer->headerBytes > kMaxHeaderBytes) {
        transfer->badHeader = true;
        return 0;
    }
    const qsizetype colon = line.indexOf(':');
    if (line.startsWith("HTTP/"))
        transfer->headers->clear(); // a new response (after 100 Continue) starts over
    else if (colon > 0)
        transfer->headers->append({ line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed() });
    else if (line.isEmpty() && promisesTooMuch(*transfer))
        return 0;
    return size * count;
}

int reportProgress(void *target, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto *transfer = static_cast<Transfer *>(target);
    if (transfer->stop.stopRequested()) {
        transfer->stopped = true;
        return 1; // aborts the transfer
    }
    if (transfer->progress && *transfer->progress)
        (*transfer->progress)(static_cast<qint64>(now), static_cast<qint64>(total));
    return 0;
}

// "scheme://host:port" as libcurl reads the address, so that the rule and
// the connection it allows can't disagree about the host.
bool readAddress(const QByteArray &url, QByteArray &scheme, QString &host, QByteArray &origin)
{
    CURLU *parsed = curl_url();
    bool ok = parsed && curl_url_set(parsed, CURLUPART_URL, url.constData(), 0) == CURLUE_OK;
    char *part = nullptr;
    if (ok && curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
        scheme = QByteArray(part).toLower();
        curl_free(part);
    } else {
        ok = false;
    }
    if (ok && curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = QString::fromUtf8(part);
        curl_free(part);
    } else {
        ok = false;
    }
    if (ok && curl_url_get(parsed, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = scheme + "://" + host.toUtf8() + ':' + QByteArray(part);
        curl_free(part);
    } else {
        ok = false;
    }
    curl_url_cleanup(parsed);
    return ok;
}

struct Call
{
    QByteArray origin;
    std::unique_ptr<Connection> connection;
    curl_slist *headers = nullptr;
    QByteArray url;
    QByteArray ca;
    QByteArray method;

    Call() = default;
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;
    ~Call() { curl_slist_free_all(headers); }
};

// Checks the address and sets up everything but the body target; false
// (with the reason in the response) when the call must not be made.
bool prepare(Call &call, const HttpRequest &request, Transfer &transfer, HttpResponse &response)
{
    call.url = request.url.toEncoded();
    QByteArray scheme;
    QString host;
    if (!request.url.isValid() || !readAddress(call.url, scheme, host, call.origin)
        || (scheme != "http" && scheme != "https")) {
        response.error = QStringLiteral("not an http(s) address");
        return false;
    }
    if (scheme == "http" && !HttpClient::isLoopbackHost(host)) {
        response.error = QStringLiteral("plain http is allowed only to this machine; use https");
        return false;
    }
    call.connection = ConnectionPool::shared().take(call.origin);
    if (!call.connection) {
        response.error = QStringLiteral("could not create a connection");
        return false;
    }
    CURL *h = call.connection->easy;
    transfer.easy = h;
    transfer.headers = &response.headers;
    transfer.limit = request.maxBodyBytes > 0 ? request.maxBodyBytes : HttpClient::defaultMaxBodyBytes();
    if (request.expectedBodyBytes >= 0 && request.expectedBodyBytes > transfer.limit) {
        response.tooLarge = true;
        response.error = QStringLiteral("the file is larger than %1 bytes").arg(transfer.limit);
        return false;
    }
    if (request.expectedBodyBytes >= 0)
        transfer.limit = request.expectedBodyBytes;
    transfer.stop = request.stop.joinedWith(Executor::currentStop());

    curl_easy_setopt(h, CURLOPT_URL, call.url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    call.ca = HttpClient::caFile().toLocal8Bit();
    if (!call.ca.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, call.ca.constData());
    const int timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : HttpClient::kDefaultTimeoutSeconds;
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeout));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(request.connectTimeoutSeconds > 0 ? request.connectTimeoutSeconds : timeout));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");

    call.method = request.method.toUpper().toLatin1();
    if (call.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (call.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        if (call.method != "POST")
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, call.method.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, request.body.constData());
    }
    // No "Expect: 100-continue" round trip for small bodies.
    call.headers = curl_slist_append(call.headers, "Expect:");
    for (const auto &[name, value] : request.headers)
        call.headers = curl_slist_append(call.headers, (name + ": " + value).constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, call.headers);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    return true;
}

// Drives the transfer in short steps, so that a stop request ends it within
// a fraction of a second even while the peer sends nothing.
CURLcode perform(Call &call, Transfer &transfer)
{
    CURLM *multi = call.connection->multi;
    CURL *easy = call.connection->easy;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (transfer.stop.stopRequested()) {
            transfer.stopped = true;
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

void finish(Call &call, CURLcode code, const Transfer &transfer, HttpResponse &response)
{
    response.stopped = transfer.stopped;
    response.tooLarge = transfer.tooLarge;
    if (code != CURLE_OK) {
        if (response.stopped)
            response.error = QStringLiteral("stopped");
        else if (response.tooLarge)
            response.error = QStringLiteral("the reply is larger than %1 bytes").arg(transfer.limit);
        else if (transfer.badHeader)
            response.error = QStringLiteral("the reply has a malformed header");
        else
            response.error = QString::fromUtf8(curl_easy_strerror(code));
        response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        response.status = 0;
        response.body.clear();
        return; // the connection may be half-used: closed, not kept
    }
    curl_easy_getinfo(call.connection->easy, CURLINFO_RESPONSE_CODE, &response.status);
    ConnectionPool::shared().giveBack(call.origin, std::move(call.connection));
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

qint64 HttpClient::defaultMaxBodyBytes()
{
    const qint64 bytes = AppConfig::shared().value(kMaxBodyBytes).toLongLong();
    return bytes > 0 ? bytes : QByteArray(kMaxBodyBytes.defaultValue).toLongLong();
}

bool HttpClient::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    const QHostAddress address(bare);
    return !address.isNull() && address.isLoopback();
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
    initCurlOnce();
    HttpResponse response;
    Call call;
    Transfer transfer;
    if (!prepare(call, request, transfer, response))
        return response;
    transfer.body = &response.body;
    const CURLcode code = perform(call, transfer);
    finish(call, code, transfer, response);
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
    initCurlOnce();
    HttpResponse response;
    Call call;
    Transfer transfer;
    if (!prepare(call, request, transfer, response))
        return response;
    AtomicFile file(destination);
    if (!file.open()) {
        response.error = QStringLiteral("cannot write %1: %2").arg(destination, file.errorString());
        return response;
    }
    transfer.file = &file;
    transfer.progress = &progress;
    const CURLcode code = perform(call, transfer);
    finish(call, code, transfer, response);
    if (transfer.writeFailed && !response.stopped)
        response.error = QStringLiteral("cannot write %1: %2").arg(destination, file.errorString());
    if (!response.error.isEmpty() || response.status != 200) {
        file.cancel();
        return response;
    }
    // The file is as long as promised (by the request or the server), or it
    // is no download.
    const QByteArray promised = response.header("content-length");
    qint64 expected = request.expectedBodyBytes;
    if (expected < 0 && !promised.isEmpty() && response.header("content-encoding").isEmpty())
        expected = promised.toLongLong();
    if (expected >= 0 && expected != transfer.received) {
        response.error = QStringLiteral("the download of %1 has %2 bytes, not the %3 promised")
                             .arg(destination)
                             .arg(transfer.received)
                             .arg(expected);
        file.cancel();
        return response;
    }
    if (!file.commit())
        response.error = QStringLiteral("cannot write %1: %2").arg(destination, file.errorString());
    return response;
}

void HttpClient::closeIdleConnections()
{
    ConnectionPool::shared().closeIdle();
}

QString HttpClient::encodeQueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
