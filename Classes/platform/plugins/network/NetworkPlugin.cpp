#include "NetworkPlugin.h"

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A stop request is seen at least this often, even on a silent connection.
constexpr int kPollMilliseconds = 100;
// The bound of a whole mail's send: at least this, or this many steps at
// the time-out each (greeting, EHLO, STARTTLS, TLS, EHLO, login, sender,
// recipients, DATA, the data, its answer).
constexpr long kWholeMailSeconds = 120;
constexpr long kMailStepsAllowed = 20;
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
    const std::function<bool(const char *, qint64)> *toFile = nullptr;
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
    if (!transfer->toFile || !*transfer->toFile) {
        transfer->body->append(data, length);
        return size * count;
    }
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200 && !(*transfer->toFile)(data, length)) {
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
bool prepare(Call &call, const HttpExchange &exchange, Transfer &transfer, HttpResponse &response)
{
    const HttpRequest &request = exchange.request;
    call.url = request.url.toEncoded();
    QByteArray scheme;
    QString host;
    if (!request.url.isValid() || !readAddress(call.url, scheme, host, call.origin)
        || (scheme != "http" && scheme != "https")) {
        response.error = QStringLiteral("not an http(s) address");
        return false;
    }
    if (scheme == "http" && !(exchange.isLoopbackHost && exchange.isLoopbackHost(host))) {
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
    transfer.limit = exchange.limit;
    if (request.expectedBodyBytes >= 0 && request.expectedBodyBytes > transfer.limit) {
        response.tooLarge = true;
        response.error = QStringLiteral("the file is larger than %1 bytes").arg(transfer.limit);
        return false;
    }
    if (request.expectedBodyBytes >= 0)
        transfer.limit = request.expectedBodyBytes;
    transfer.stop = exchange.stop;

    curl_easy_setopt(h, CURLOPT_URL, call.url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    call.ca = exchange.caFile;
    if (!call.ca.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, call.ca.constData());
    const int timeout
        = request.timeoutSeconds > 0 ? request.timeoutSeconds : HttpClient::kDefaultTimeoutSeconds;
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
        response.notConnected = code == CURLE_COULDNT_CONNECT;
        response.status = 0;
        response.body.clear();
        return; // the connection may be half-used: closed, not kept
    }
    curl_easy_getinfo(call.connection->easy, CURLINFO_RESPONSE_CODE, &response.status);
    ConnectionPool::shared().giveBack(call.origin, std::move(call.connection));
}

} // namespace

HttpExchangeEnd NetworkPlugin::exchange(const HttpExchange &exchange, HttpResponse &response)
{
    initCurlOnce();
    Call call;
    Transfer transfer;
    HttpExchangeEnd end;
    if (!prepare(call, exchange, transfer, response))
        return end;
    transfer.body = &response.body;
    transfer.toFile = &exchange.toFile;
    transfer.progress = &exchange.progress;
    const CURLcode code = perform(call, transfer);
    finish(call, code, transfer, response);
    end.received = transfer.received;
    end.writeFailed = transfer.writeFailed;
    return end;
}

void NetworkPlugin::closeIdleConnections()
{
    ConnectionPool::shared().closeIdle();
}

namespace {

struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime *m) const { curl_mime_free(m); }
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// Ends a mail's transfer within a fraction of a second once its token
// stops, at any step: curl looks at its progress callback only about once a
// second while it waits for the server, and not at all in some waits, so a
// watcher shuts the connection's socket down, which wakes every wait at
// once. curl opens and closes its sockets through this class, so the
// watcher never touches a descriptor that was closed (and possibly reused).
//
// The same watcher ends a send whose server stays silent longer than the
// limit at one step: the connection, the TLS handshake, an answer, taking
// the data. curl's own connect time-out would count the greeting, EHLO,
// STARTTLS and the login together, so a server slow at each of them (one
// that holds its greeting back against spam) would fail although no step
// took too long. Each exchange with the server, either way, starts the
// silence anew.
class SocketBreaker
{
public:
    SocketBreaker(StopToken stop, std::chrono::milliseconds silenceLimit)
        : m_stop(std::move(stop))
        , m_silenceLimit(silenceLimit)
        , m_lastExchange(Clock::now().time_since_epoch().count())
        , m_watcher([this] { watch(); })
    { }
    ~SocketBreaker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_watcher.join();
    }
    SocketBreaker(const SocketBreaker &) = delete;
    SocketBreaker &operator=(const SocketBreaker &) = delete;

    void install(CURL *c)
    {
        curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &SocketBreaker::openSocket);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &SocketBreaker::closeSocket);
        curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, this);
        // curl reports every line, data block and TLS message either way
        // to a debug function, and only while verbose; nothing is printed
        // or kept (the login passes by here too).
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &SocketBreaker::onExchange);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    }

    // The server stayed silent too long at a step, and the send was ended.
    bool silenceEnded() const
    {
        std::lock_guard lock(m_mutex);
        return m_silent;
    }

private:
    using Clock = std::chrono::steady_clock;

    void noteExchange() { m_lastExchange = Clock::now().time_since_epoch().count(); }

    static int onExchange(CURL *, curl_infotype, char *, size_t, void *self)
    {
        static_cast<SocketBreaker *>(self)->noteExchange();
        return 0;
    }

    static curl_socket_t openSocket(void *self, curlsocktype, curl_sockaddr *address)
    {
        auto *breaker = static_cast<SocketBreaker *>(self);
        std::lock_guard lock(breaker->m_mutex);
        if (breaker->m_broken)
            return CURL_SOCKET_BAD;
        const curl_socket_t fd
            = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd != CURL_SOCKET_BAD)
            breaker->m_sockets.push_back(fd);
        // The connection is a step of its own.
        breaker->noteExchange();
        return fd;
    }

    static int closeSocket(void *self, curl_socket_t fd)
    {
        auto *breaker = static_cast<SocketBreaker *>(self);
        std::lock_guard lock(breaker->m_mutex);
        std::erase(breaker->m_sockets, fd);
        return ::close(fd);
    }

    bool silentTooLong() const
    {
        const Clock::time_point last { Clock::duration(m_lastExchange.load()) };
        return Clock::now() - last > m_silenceLimit;
    }

    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            const bool silent = silentTooLong();
            if (m_stop.stopRequested() || silent) {
                m_silent = silent && !m_stop.stopRequested();
                m_broken = true;
                for (const curl_socket_t fd : m_sockets)
                    ::shutdown(fd, SHUT_RDWR);
                return;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds / 2));
        }
    }

    StopToken m_stop;
    const std::chrono::milliseconds m_silenceLimit;
    // Steady-clock ticks of the last exchange; set on curl's thread.
    std::atomic<Clock::rep> m_lastExchange;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<curl_socket_t> m_sockets;
    bool m_done = false;
    bool m_broken = false;
    bool m_silent = false;
    std::thread m_watcher; // last: starts once the rest is ready
};

int onStopProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const StopToken *>(user)->stopRequested() ? 1 : 0;
}

} // namespace

SmtpOutcome NetworkPlugin::sendMail(const SmtpMail &mail)
{
    initCurlOnce();
    // Before the handle: its clean-up still closes (and may say goodbye on)
    // the connection through the breaker.
    const long timeout = std::max(1, mail.timeoutSeconds);
    SocketBreaker breaker(mail.stop, std::chrono::seconds(timeout));
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return { QStringLiteral("cannot start the mail client") };
    CURL *c = curl.get();
    breaker.install(c);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_URL, mail.serverUrl.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A server silent for longer than the time-out at any step ends the
    // send (the breaker above watches every step; curl's own limits on an
    // answer and on the data say the same). curl's connect time-out would
    // span several steps, so it is only the whole send's bound, which
    // leaves room for a server slow at each step and for a large mail.
    const long wholeSend = std::max(kWholeMailSeconds, kMailStepsAllowed * timeout);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, wholeSend);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, wholeSend);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_USE_SSL, mail.requireTls ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY));
    if (!mail.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, mail.caFile.constData());
    if (!mail.username.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, mail.username.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, mail.password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mail.from.constData());
    std::unique_ptr<curl_slist, CurlDeleter> rcpt;
    for (const QByteArray &r : mail.recipients)
        rcpt.reset(curl_slist_append(rcpt.release(), r.constData()));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    std::unique_ptr<curl_slist, CurlDeleter> headers;
    for (const QByteArray &line : mail.headerLines)
        headers.reset(curl_slist_append(headers.release(), line.constData()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(c));
    for (const SmtpMail::Part &p : mail.parts) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        curl_mime_data(part, p.data.constData(), size_t(p.data.size()));
        curl_mime_type(part, p.type.constData());
        // The part's own lines (an attachment's name as RFC 2231 writes
        // it); curl would write a file name as raw bytes.
        curl_slist *partHeaders = nullptr;
        for (const QByteArray &line : p.headerLines)
            partHeaders = curl_slist_append(partHeaders, line.constData());
        if (partHeaders)
            curl_mime_headers(part, partHeaders, 1);
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onStopProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &mail.stop);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK)
        return {};
    if (mail.stop.stopRequested())
        return { QStringLiteral("stopped"), false, true };
    if (breaker.silenceEnded())
        return { QStringLiteral("the server stayed silent for %1 s").arg(timeout), true };
    return { errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(code)),
        code == CURLE_OPERATION_TIMEDOUT };
}

namespace {

struct StreamState
{
    StopToken stop;
    const std::function<bool(const char *, qint64)> *onBytes;
};

size_t onStreamBytes(char *data, size_t size, size_t count, void *user)
{
    auto *state = static_cast<StreamState *>(user);
    if (state->stop.stopRequested() || !(*state->onBytes)(data, qint64(size * count)))
        return 0;
    return size * count;
}

int onStreamProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<StreamState *>(user)->stop.stopRequested() ? 1 : 0;
}

} // namespace

void NetworkPlugin::stream(const QByteArray &url, const QByteArray &caFile, int timeoutSeconds,
    const StopToken &stop, const std::function<bool(const QString &host)> &isLoopbackHost,
    const std::function<bool(const char *data, qint64 size)> &onBytes)
{
    initCurlOnce();
    QByteArray scheme;
    QString host;
    QByteArray origin;
    if (!readAddress(url, scheme, host, origin) || (scheme != "http" && scheme != "https")
        || (scheme == "http" && !(isLoopbackHost && isLoopbackHost(host))))
        return;
    CURL *handle = curl_easy_init();
    if (!handle)
        return;
    StreamState state { stop, &onBytes };
    curl_slist *headers = curl_slist_append(nullptr, "Accept: text/event-stream");
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds));
    // A stream without a byte (not even a keep-alive) for this long is dead.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(timeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onStreamBytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onStreamProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_perform(handle);
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
}
