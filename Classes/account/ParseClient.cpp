/*
 * Implements the REST client. Public calls build a path, a query and a JSON body. send() copies
 * the settings under the mutex, adds the headers and the session token, and hands the request to
 * exchange(), which makes the blocking HTTP call and keeps retrying a loopback backend that
 * refuses connections. The current user and m_epoch share one mutex. forgetCurrentUser raises the
 * epoch, while log-in and sign-up read it before sending, so an answer that arrives after a
 * log-out is refused and its session ended. With keepSession, each change of the current user is
 * written to ParseSessionStore under the same lock.
 */
#include "ParseClient.h"

#include "Executor.h"
#include "HttpClient.h"
#include "ParseSessionStore.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThread>
#include <QUrl>

namespace {

// With the warning default, debug messages such as the connect retries stay hidden unless the
// category is enabled.
Q_LOGGING_CATEGORY(lcBackend, "pinlore.account.backend", QtWarningMsg)

// How often a backend that takes no connections yet is tried again.
constexpr int kConnectRetryMs = 200;

const QString kSessionTokenKey = QStringLiteral("sessionToken");
const QString kObjectIdKey = QStringLiteral("objectId");
const QString kUsernameKey = QStringLiteral("username");

// A log-in or sign-up whose answer came after a log-out.
ParseReply outranked()
{
    // The reply has status 0 and no object; only its error code sets it apart from success.
    ParseReply reply;
    reply.error = ParseError { ParseError::kInvalidSessionToken, QStringLiteral("Logged out meanwhile") };
    return reply;
}

QByteArray toJson(const QJsonObject &object)
{
    // Compact output keeps a body or a where value on one line without spaces.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

ParseClient::ParseClient(bool keepSession)
    : m_keepSession(keepSession)
{ }

void ParseClient::configure(const ParseConfiguration &configuration)
{
    std::lock_guard lock(m_mutex);
    // Compared before the assignment, because the old id decides whether the current user may
    // stay.
    const bool sameApplication = configuration.applicationId == m_configuration.applicationId;
    m_configuration = configuration;
    // Reconfiguring the same application, for example with a new server address, keeps a logged-in
    // user. A different application id, or no current user, reloads the stored session, or clears
    // the user when sessions are not kept.
    if (sameApplication && m_currentUser)
        return;
    m_currentUser = m_keepSession ? ParseSessionStore::load(configuration.applicationId) : std::nullopt;
}

ParseConfiguration ParseClient::configuration() const
{
    std::lock_guard lock(m_mutex);
    return m_configuration;
}

void ParseClient::setTimeoutSeconds(int seconds)
{
    std::lock_guard lock(m_mutex);
    m_timeoutSeconds = seconds;
}

std::optional<ParseUser> ParseClient::currentUser() const
{
    std::lock_guard lock(m_mutex);
    return m_currentUser;
}

bool ParseClient::isAuthenticated() const
{
    std::lock_guard lock(m_mutex);
    return m_currentUser && m_currentUser->isAuthenticated();
}

ParseReply ParseClient::signUp(const QJsonObject &fields)
{
    // Read before sending: a log-out during the request raises m_epoch, and adoptUser then refuses
    // the new user.
    const quint64 epoch = sessionEpoch();
    ParseReply reply = send(QStringLiteral("POST"), QStringLiteral("users"), {}, toJson(fields), QString());
    // The username sent in fields fills in when the server's answer omits it.
    if (reply.ok() && !adoptUser(reply.object, fields.value(kUsernameKey).toString(), epoch))
        return outranked();
    return reply;
}

ParseReply ParseClient::logIn(const QString &username, const QString &password)
{
    const quint64 epoch = sessionEpoch();
    const QJsonObject body { { kUsernameKey, username }, { QStringLiteral("password"), password } };
    // No session token is passed, so an existing session never travels with a log-in.
    ParseReply reply = send(QStringLiteral("POST"), QStringLiteral("login"), {}, toJson(body), QString());
    if (reply.ok() && !adoptUser(reply.object, username, epoch))
        return outranked();
    return reply;
}

void ParseClient::logOut()
{
    // Forgotten locally first, so the user is gone even when the server call below blocks or
    // fails.
    if (const std::optional<ParseUser> user = forgetCurrentUser())
        endSession(user->sessionToken);
}

std::optional<ParseUser> ParseClient::forgetCurrentUser()
{
    // Memory and the stored session change together, so no log-in on its
    // way can leave one of them behind.
    std::lock_guard lock(m_mutex);
    // Raising the epoch under this lock makes each log-in started earlier fail in
    // setCurrentUser(user, epoch).
    ++m_epoch;
    std::optional<ParseUser> user = std::exchange(m_currentUser, std::nullopt);
    if (m_keepSession)
        ParseSessionStore::clear(m_configuration.applicationId);
    return user;
}

quint64 ParseClient::sessionEpoch() const
{
    std::lock_guard lock(m_mutex);
    return m_epoch;
}

void ParseClient::endSession(const QString &sessionToken)
{
    // An empty token means no session is known; nothing is sent then. The body is an empty JSON
    // object.
    if (!sessionToken.isEmpty())
        send(QStringLiteral("POST"), QStringLiteral("logout"), {}, QByteArrayLiteral("{}"), sessionToken);
}

ParseReply ParseClient::requestPasswordReset(const QString &email)
{
    const QJsonObject body { { QStringLiteral("email"), email } };
    return send(QStringLiteral("POST"), QStringLiteral("requestPasswordReset"), {}, toJson(body), QString());
}

ParseReply ParseClient::findUsers(const QJsonObject &where, int limit)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("where"), QString::fromUtf8(toJson(where)));
    // A limit of 0 or less adds no limit parameter.
    if (limit > 0)
        query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    return request(QStringLiteral("GET"), QStringLiteral("users"), query);
}

ParseReply ParseClient::saveUser(const QString &objectId, const QJsonObject &changes)
{
    // The id is percent-encoded, so a '/' or '?' inside it cannot change the path.
    return request(QStringLiteral("PUT"),
        QStringLiteral("users/") + QString::fromLatin1(QUrl::toPercentEncoding(objectId)), {}, changes);
}

ParseReply ParseClient::request(const QString &method, const QString &path, const QUrlQuery &query,
    const QJsonObject &body, bool withSession)
{
    QString token;
    // The token is read under the lock; the request itself runs without holding it.
    if (withSession) {
        std::lock_guard lock(m_mutex);
        if (m_currentUser)
            token = m_currentUser->sessionToken;
    }
    // GET and DELETE carry no body, so send() adds no Content-Type for them.
    const QByteArray bytes
        = method == QLatin1String("GET") || method == QLatin1String("DELETE") ? QByteArray() : toJson(body);
    ParseReply reply = send(method, path, query, bytes, token);
    // A session the server no longer knows is of no further use.
    if (!token.isEmpty() && reply.error.code == ParseError::kInvalidSessionToken) {
        // The user is forgotten only if the refused token is still the current one, so a user who
        // logged in again meanwhile keeps the new session.
        const std::optional<ParseUser> user = currentUser();
        if (user && user->sessionToken == token)
            forgetCurrentUser();
    }
    return reply;
}

void ParseClient::setAdministrativeKey(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_administrativeKey = key;
}

ParseReply ParseClient::uploadFile(
    const QString &name, const QByteArray &bytes, const QByteArray &contentType)
{
    // With no current user the file is sent without a session token.
    QString token;
    if (const std::optional<ParseUser> user = currentUser())
        token = user->sessionToken;
    return send(QStringLiteral("POST"),
        QStringLiteral("files/") + QString::fromLatin1(QUrl::toPercentEncoding(name)), {}, bytes, token,
        contentType);
}

ParseReply ParseClient::send(const QString &method, const QString &path, const QUrlQuery &query,
    const QByteArray &body, const QString &sessionToken, const QByteArray &contentType)
{
    // The shared settings are copied once and the lock is released, so the blocking request never
    // holds the mutex.
    ParseConfiguration configuration;
    int timeout = 0;
    QString administrativeKey;
    {
        std::lock_guard lock(m_mutex);
        configuration = m_configuration;
        timeout = m_timeoutSeconds;
        administrativeKey = m_administrativeKey;
    }
    // An empty id, key or address fails at once with kConnectionFailed and status 0.
    if (!configuration.isComplete())
        return ParseReply::read(0, {}, QStringLiteral("The backend is not configured"));
    // Passwords and session tokens travel to the backend: only over TLS,
    // or to a server on this machine.
    if (!HttpClient::isAllowedAddress(QUrl(configuration.serverUrl)))
        return ParseReply::read(0, {}, QStringLiteral("The backend address must use https"));
    // For example, if setTimeoutSeconds was never called or was given 0, the setting is used,
    // which defaults to 60.
    if (timeout <= 0)
        timeout = AppConfig::shared().intValue(ParseSettings::kTimeoutSeconds);

    // Query values are encoded one by one, so a value can never add parameters.
    QString address = configuration.serverUrl + QLatin1Char('/') + path;
    if (!query.isEmpty()) {
        QStringList parts;
        // Items are fully decoded and then encoded again one by one, so an '&' or '=' inside a
        // value stays part of that value.
        for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
            parts << HttpClient::encodeQueryValue(name) + QLatin1Char('=')
                    + HttpClient::encodeQueryValue(value);
        address += QLatin1Char('?') + parts.join(QLatin1Char('&'));
    }

    HttpRequest request;
    request.method = method;
    // StrictMode makes QUrl mark a malformed address invalid instead of correcting it.
    request.url = QUrl(address, QUrl::StrictMode);
    request.timeoutSeconds = timeout;
    // Taken from the setting (4194304 by default); ParseReply::read separately refuses bodies over
    // 16 MiB.
    request.maxBodyBytes = AppConfig::shared().value(ParseSettings::kMaxBodyBytes).toLongLong();
    request.headers = { { "X-Parse-Application-Id", configuration.applicationId.toUtf8() },
        { "X-Parse-Client-Key", configuration.clientKey.toUtf8() } };
    // Sign-up, log-in and password reset pass no token, so they carry no session header.
    if (!sessionToken.isEmpty())
        request.headers.append(qMakePair(QByteArray("X-Parse-Session-Token"), sessionToken.toUtf8()));
    if (!administrativeKey.isEmpty())
        request.headers.append(qMakePair(QByteArray("X-Parse-Master-Key"), administrativeKey.toUtf8()));
    // Content-Type goes only with a body: uploadFile passes its own type, and every other call
    // uses the JSON default.
    if (!body.isEmpty()) {
        request.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
        request.body = body;
    }
    const HttpResponse response = exchange(request);
    ParseReply reply = ParseReply::read(response.status, response.body, response.error);
    // Set here and never cleared, so one 429 keeps wasRateLimited() true for the client's
    // lifetime.
    if (reply.isRateLimited())
        m_rateLimited = true;
    return reply;
}

HttpResponse ParseClient::exchange(const HttpRequest &request)
{
    HttpResponse response = HttpClient::request(request);
    // A backend on this machine that takes no connections is starting (or
    // its supervisor is starting it again): nothing was sent, so the
    // request is tried again until the backend takes it or the wait ends.
    const int waitSeconds = HttpClient::isLoopbackHost(request.url.host())
        ? AppConfig::shared().intValue(ParseSettings::kConnectWaitSeconds)
        : 0;
    // A response not marked notConnected, or any host that gets no wait, returns the first result
    // as it is.
    if (!response.notConnected || waitSeconds <= 0)
        return response;
    qCDebug(lcBackend).noquote() << "The backend at" << request.url.authority()
                                 << "takes no connections yet; trying again for up to" << waitSeconds << "s";
    // For example, a 5 s wait allows at most about 25 retries with 200 ms pauses, fewer when the
    // requests themselves take time.
    const QDeadlineTimer deadline { std::chrono::seconds(waitSeconds) };
    // The stop token comes from the executor for the calling thread; a stop ends the loop within
    // one 50 ms nap.
    const StopToken stop = Executor::currentStop();
    while (response.notConnected && !deadline.hasExpired() && !stop.stopRequested()) {
        // The wait ends at once when the app quits.
        for (int slept = 0; slept < kConnectRetryMs && !stop.stopRequested(); slept += 50)
            QThread::msleep(50);
        // After a stop, the last refused response is returned rather than trying again.
        if (!stop.stopRequested())
            response = HttpClient::request(request);
    }
    return response;
}

bool ParseClient::adoptUser(const QJsonObject &object, const QString &fallbackUsername, quint64 epoch)
{
    // Fields missing from the answer become empty strings.
    ParseUser user { object.value(kObjectIdKey).toString(), object.value(kUsernameKey).toString(),
        object.value(kSessionTokenKey).toString() };
    if (user.username.isEmpty())
        user.username = fallbackUsername;
    // A reply without a usable session is accepted, but the current user stays as it was.
    if (!user.isAuthenticated() || setCurrentUser(user, epoch))
        return true;
    // The user logged out while this was on its way: the session it opened
    // on the server is closed again.
    endSession(user.sessionToken);
    return false;
}

void ParseClient::setCurrentUser(const ParseUser &user)
{
    std::lock_guard lock(m_mutex);
    m_currentUser = user;
    if (m_keepSession)
        ParseSessionStore::save(m_configuration.applicationId, user);
}

bool ParseClient::setCurrentUser(const ParseUser &user, quint64 epoch)
{
    std::lock_guard lock(m_mutex);
    // A mismatch means forgetCurrentUser ran after the epoch was read; memory and the stored
    // session stay logged out.
    if (epoch != m_epoch)
        return false;
    m_currentUser = user;
    if (m_keepSession)
        ParseSessionStore::save(m_configuration.applicationId, user);
    return true;
}
