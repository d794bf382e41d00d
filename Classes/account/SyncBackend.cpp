/*
 * Wraps a ParseClient for one user's synchronisation requests. Each method first asks whether the
 * client was rate-limited; if so, it returns at once with a reply built as a 429 and sends
 * nothing. create adds the user pointer and an owner-only ACL to the fields. createOrAdopt merges
 * a key into the fields, and when the backend refuses a duplicate it uses findMine with that key
 * to adopt the one existing object. Queries go through ContentReaders::findAll with a user_id
 * filter, and idsOfMine reduces a whole answer to a set of ids through SyncObjects::readIds.
 */
#include "SyncBackend.h"

#include "Console.h"
#include "ContentReaders.h"
#include "HttpClient.h"
#include "SyncObjects.h"

#include <QUrl>

namespace {

// Builds the REST path of one object. The id is percent-encoded so that a '/' or '?' in it cannot
// change the path: class Player with id ab/c gives classes/Player/ab%2Fc.
QString objectPath(const QString &className, const QString &objectId)
{
    return QStringLiteral("classes/") + className + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(objectId));
}

// Picks the upload content type by the name's suffix, case-sensitive: a.png gives image/png, while
// a.PNG falls through to application/octet-stream. Names from SyncObjects::storedNameFor for html
// end in .txt and so go up as text/plain.
QByteArray contentTypeOf(const QString &name)
{
    if (name.endsWith(QLatin1String(".png")))
        return QByteArrayLiteral("image/png");
    if (name.endsWith(QLatin1String(".csv")))
        return QByteArrayLiteral("text/csv");
    if (name.endsWith(QLatin1String(".txt")))
        return QByteArrayLiteral("text/plain");
    return QByteArrayLiteral("application/octet-stream");
}

// What a request gets that is not sent: the backend refused one before as
// one too many.
ParseReply heldBack()
{
    // Built with status 429 and empty contents, so a request that was never sent looks like the
    // backend's own refusal and needs no separate path in callers.
    return ParseReply::read(429, {}, QString());
}

} // namespace

SyncBackend::SyncBackend(ParseClient &client, const QString &userId)
    : m_client(client)
    , m_userId(userId)
{ }

// Adds a user_id pointer to `where`, replacing any user_id the caller passed, and leaves paging
// and reading to ContentReaders::findAll, whose objects and error are passed on as they are. A
// rate-limited client gets no objects and the held-back reply's error.
SyncBackend::Found SyncBackend::findMine(const QString &className, QJsonObject where)
{
    if (m_client.wasRateLimited())
        return { {}, heldBack().error };
    where.insert(QStringLiteral("user_id"), SyncObjects::userPointer(m_userId));
    const ContentReaders::Found found = ContentReaders::findAll(m_client, className, where);
    return { found.objects, found.error };
}

// A failed query and an unreadable answer both give nullopt; only the unreadable answer is logged
// here.
std::optional<std::set<QString>> SyncBackend::idsOfMine(const QString &className)
{
    const Found found = findMine(className);
    if (!found.ok())
        return std::nullopt;
    // One unreadable entry and the list says nothing about what is gone.
    QString problem;
    std::optional<std::set<QString>> ids = SyncObjects::readIds(className, found.objects, &problem);
    if (!ids)
        warnUnreadable(className, problem);
    return ids;
}

void SyncBackend::warnUnreadable(const QString &className, const QString &problem)
{
    Console::warning(lcAccount,
        QStringLiteral(
            "The backend's list of %1 objects could not be read whole (%2); nothing here was changed")
            .arg(className, problem.isEmpty() ? QStringLiteral("no list") : problem));
}

// `fields` is taken by value, so the user_id and ACL added here never reach the caller's object,
// and any user_id or ACL already in it is replaced. The reply is returned whole, failures
// included.
ParseReply SyncBackend::create(const QString &className, QJsonObject fields)
{
    if (m_client.wasRateLimited())
        return heldBack();
    fields.insert(QStringLiteral("user_id"), SyncObjects::userPointer(m_userId));
    fields.insert(QStringLiteral("ACL"), SyncObjects::ownerOnly(m_userId));
    const ParseReply reply
        = m_client.request(QStringLiteral("POST"), QStringLiteral("classes/") + className, {}, fields);
    // A double is answered by the caller (createOrAdopt): no fault of ours.
    if (!reply.ok() && !reply.isRateLimited() && !isDuplicate(reply))
        Console::warning(lcAccount,
            QStringLiteral("Could not create a %1 object on the backend: %2")
                .arg(className, reply.error.message));
    return reply;
}

// Key values overwrite fields of the same name. Example: fields {title} with key {archive_id: x}
// go up as one create. On a duplicate-value refusal, the user's objects with archive_id x are
// listed, and exactly one must come back. Zero or several matches, or a failed query, leave
// adopted false and the duplicate error in reply, so ok() stays false.
SyncBackend::Made SyncBackend::createOrAdopt(const QString &className, QJsonObject fields, const QJsonObject &key)
{
    for (auto it = key.begin(); it != key.end(); ++it)
        fields.insert(it.key(), it.value());
    Made made;
    made.reply = create(className, fields);
    if (made.reply.ok()) {
        made.object = made.reply.object;
        return made;
    }
    // Any other failure, a rate limit included, is returned with `object` empty.
    if (!isDuplicate(made.reply))
        return made;
    // The backend holds it: the one object with that key is ours to use.
    const Found found = findMine(className, key);
    if (found.ok() && found.objects.size() == 1) {
        made.object = found.objects.first().toObject();
        // Adoption also needs a well-formed objectId on the listed object, so an adopted result
        // always has a usable objectId().
        made.adopted = SyncObjects::isObjectId(made.objectId());
    }
    if (!made.adopted)
        Console::warning(lcAccount,
            QStringLiteral("The backend refused a %1 object as a double, and the one it holds could not be read")
                .arg(className));
    return made;
}

// Sends only the given fields as a PUT; unlike create, it adds no user_id or ACL.
ParseReply SyncBackend::update(const QString &className, const QString &objectId, const QJsonObject &fields)
{
    if (m_client.wasRateLimited())
        return heldBack();
    const ParseReply reply
        = m_client.request(QStringLiteral("PUT"), objectPath(className, objectId), {}, fields);
    if (!reply.ok() && !reply.isRateLimited())
        Console::warning(lcAccount,
            QStringLiteral("Could not save %1 %2 on the backend: %3")
                .arg(className, objectId, reply.error.message));
    return reply;
}

// A not-found answer is left unlogged because, for a deletion, it means the object is already
// gone; callers can tell this case by isGone.
ParseReply SyncBackend::remove(const QString &className, const QString &objectId)
{
    if (m_client.wasRateLimited())
        return heldBack();
    const ParseReply reply = m_client.request(QStringLiteral("DELETE"), objectPath(className, objectId));
    if (!reply.ok() && !isNotFound(reply) && !reply.isRateLimited())
        Console::warning(lcAccount,
            QStringLiteral("Could not delete %1 %2 on the backend: %3")
                .arg(className, objectId, reply.error.message));
    return reply;
}

// A rate limit gives nullopt without a warning, the same value a logged failure gives.
std::optional<QString> SyncBackend::uploadFile(const QString &name, const QByteArray &bytes)
{
    if (m_client.wasRateLimited())
        return std::nullopt;
    const ParseReply reply = m_client.uploadFile(name, bytes, contentTypeOf(name));
    const QString stored = reply.object.value(QStringLiteral("name")).toString();
    if (reply.isRateLimited())
        return std::nullopt;
    // A reply that is ok but names no stored file is also a failure.
    if (!reply.ok() || stored.isEmpty()) {
        Console::warning(lcAccount,
            QStringLiteral("Could not store the file %1 on the backend: %2").arg(name, reply.error.message));
        return std::nullopt;
    }
    return stored;
}

// Requires both the 404 status and the object-not-found error code; a 404 without that code counts
// as an ordinary failure.
bool SyncBackend::isNotFound(const ParseReply &reply)
{
    return reply.httpStatus == 404 && reply.error.code == ParseError::kObjectNotFound;
}

// Static and outside the client's rate limit. The address is parsed strictly and checked by
// HttpClient::isAllowedAddress, then fetched with the Parse time-out and the sync file-size cap,
// both taken from AppConfig.
std::optional<QByteArray> SyncBackend::download(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || !HttpClient::isAllowedAddress(address)) {
        Console::warning(
            lcAccount, QStringLiteral("A stored file's address was refused (https only, or this machine)"));
        return std::nullopt;
    }
    HttpRequest request;
    request.url = address;
    request.timeoutSeconds = AppConfig::shared().intValue(ParseSettings::kTimeoutSeconds);
    // kMaxFileBytes defaults to 20971520 bytes (20 MiB) and is read from its setting as a long
    // long.
    request.maxBodyBytes = AppConfig::shared().value(SyncSettings::kMaxFileBytes).toLongLong();
    const HttpResponse response = HttpClient::request(request);
    if (!response.isSuccess()) {
        Console::warning(lcAccount,
            QStringLiteral("Could not read a stored file from %1: %2")
                .arg(address.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo),
                    response.error.isEmpty() ? QString::number(response.status) : response.error));
        return std::nullopt;
    }
    return response.body;
}
