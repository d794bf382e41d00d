#pragma once

#include "ParseConfiguration.h"
#include "ParseReply.h"
#include "ParseUser.h"

#include <QJsonObject>
#include <QUrlQuery>

#include <atomic>
#include <mutex>
#include <optional>

struct HttpRequest;
struct HttpResponse;

// A small client of Parse's REST API for one backend account: users,
// sessions, objects and queries. It keeps the user it is logged in as (the
// current user) and, when asked to, stores that session across launches.
// Passwords go only into request bodies, never into an address or a log.
// A backend on this machine that takes no connections yet (still starting)
// is waited for as long as the setting "backend/connect_wait_seconds" says.
//
// Threads: the requests block on the network, so they are for worker
// threads only (never the main thread). Configuration and the current user
// may be read and changed from any thread.
class ParseClient
{
public:
    // With `keepSession` the current user is saved in the session store and
    // read back when the client is configured for the same application.
    explicit ParseClient(bool keepSession = false);

    void configure(const ParseConfiguration &configuration);
    ParseConfiguration configuration() const;
    // The account's master key, for the few writes no user session may make
    // (the help-text import); empty (the default) everywhere else.
    void setAdministrativeKey(const QString &key);
    // Seconds a request may take; 0 or less uses the setting's value.
    void setTimeoutSeconds(int seconds);

    std::optional<ParseUser> currentUser() const;
    bool isAuthenticated() const;
    // Replaces the current user (and its stored session) with a user whose
    // session this client already holds, e.g. after its user name changed.
    // Memory and the stored session change in one step.
    void setCurrentUser(const ParseUser &user);
    // The same, unless the session was forgotten since `epoch` (from
    // sessionEpoch()); false then, and nothing changes. A log-out that came
    // while a log-in or change was on its way outranks it.
    bool setCurrentUser(const ParseUser &user, quint64 epoch);
    // Changes each time the current user is forgotten.
    quint64 sessionEpoch() const;

    // POST /users; on success the new user becomes the current user.
    ParseReply signUp(const QJsonObject &fields);
    // POST /login (never GET: the password stays out of the address); on
    // success the user becomes the current user - unless the current user
    // was forgotten while the request ran: the new session is then ended
    // and the reply is a failure (kInvalidSessionToken). Sign-up alike.
    ParseReply logIn(const QString &username, const QString &password);
    // Ends the current session on the server (its answer does not matter)
    // and forgets the current user.
    void logOut();
    // Forgets the current user and its stored session without asking the
    // server; returns the user that was current. Safe on the main thread.
    std::optional<ParseUser> forgetCurrentUser();
    // Ends one session on the server without touching the current user.
    void endSession(const QString &sessionToken);
    ParseReply requestPasswordReset(const QString &email);

    // GET /users?where=... with the current session when there is one.
    // The answer's "results" holds the records the session may see.
    ParseReply findUsers(const QJsonObject &where, int limit);
    // PUT /users/<id> with the current session.
    ParseReply saveUser(const QString &objectId, const QJsonObject &changes);

    // Any REST call below the server address ("users", "classes/X").
    ParseReply request(const QString &method, const QString &path, const QUrlQuery &query = QUrlQuery(),
        const QJsonObject &body = QJsonObject(), bool withSession = true);

    // POST /files/<name> with the current session: stores `bytes` as a
    // file. The answer holds the stored "name" and its "url".
    ParseReply uploadFile(const QString &name, const QByteArray &bytes, const QByteArray &contentType);

    // Whether the backend refused a request of this client as one too many
    // (HTTP 429): its limit holds for a while, so work that can wait (the
    // synchronisation) sends nothing more until a later launch.
    bool wasRateLimited() const { return m_rateLimited; }

private:
    ParseReply send(const QString &method, const QString &path, const QUrlQuery &query,
        const QByteArray &body, const QString &sessionToken,
        const QByteArray &contentType = QByteArrayLiteral("application/json; charset=utf-8"));
    // One exchange; a backend on this machine that takes no connections is
    // tried again for the setting's connect wait.
    static HttpResponse exchange(const HttpRequest &request);
    // False when a log-out came since `epoch` (the session was ended).
    bool adoptUser(const QJsonObject &object, const QString &fallbackUsername, quint64 epoch);

    const bool m_keepSession;
    mutable std::mutex m_mutex;
    ParseConfiguration m_configuration;
    std::optional<ParseUser> m_currentUser;
    quint64 m_epoch = 0;
    int m_timeoutSeconds = 0;
    QString m_administrativeKey;
    std::atomic<bool> m_rateLimited { false };
};
