#pragma once

#include "ParseClient.h"
#include "ParseReply.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <set>

// The requests of the synchronisation on one user's own objects. Every
// object it creates points to the user ("user_id") and carries an
// owner-only ACL; every query asks for the user's objects only and pages
// through all of them. Once the backend refused a request of the client as
// one too many (HTTP 429), no request goes out any more: each answers as
// refused at once, and only the synchronisation's end says so.
// Threads: blocks on the network; worker threads (or a test's main thread).
class SyncBackend
{
public:
    SyncBackend(ParseClient &client, const QString &userId);

    struct Found
    {
        QJsonArray objects;
        ParseError error;
        bool ok() const { return !error.isError(); }
    };
    // The user's objects of a class that also match `where`.
    Found findMine(const QString &className, QJsonObject where = QJsonObject());

    // The ids of all the user's objects of a class; none when the server's
    // list could not be read whole.
    std::optional<std::set<QString>> idsOfMine(const QString &className);
    // Logs that an answer about `className` could not be read whole, and
    // why (the reader's problem).
    static void warnUnreadable(const QString &className, const QString &problem);
    // The objects of an answer, read by `read` (a SyncObjects reader); none,
    // with a warning naming what failed, when it can't be read whole.
    template <typename Read>
    static auto readWhole(const Found &found, const QString &className, Read read)
        -> decltype(read(found.objects, nullptr))
    {
        if (!found.ok())
            return std::nullopt;
        QString problem;
        auto objects = read(found.objects, &problem);
        if (!objects)
            warnUnreadable(className, problem);
        return objects;
    }

    // "objectId" and "createdAt" in the answer.
    ParseReply create(const QString &className, QJsonObject fields);
    // A create of an object that is one of its kind by `key` (fields that
    // are among `fields`; the backend keeps them unique per user): when the
    // backend already holds one - a create sent twice (a retry, an answer
    // lost, another device) - it refuses the second as a duplicate value,
    // and that object is adopted. `object` then holds it as the backend
    // lists it ("objectId", "createdAt", "updatedAt" and its fields);
    // after a create of our own, the create's answer.
    struct Made
    {
        ParseReply reply;
        QJsonObject object;
        bool adopted = false;
        bool ok() const { return adopted || reply.ok(); }
        QString objectId() const { return object.value(QStringLiteral("objectId")).toString(); }
    };
    Made createOrAdopt(const QString &className, QJsonObject fields, const QJsonObject &key);
    static bool isDuplicate(const ParseReply &reply) { return reply.error.code == ParseError::kDuplicateValue; }

    // "updatedAt" in the answer.
    ParseReply update(const QString &className, const QString &objectId, const QJsonObject &fields);
    ParseReply remove(const QString &className, const QString &objectId);
    // The file's stored name, or none (the failure is logged).
    std::optional<QString> uploadFile(const QString &name, const QByteArray &bytes);

    // Only a "not found" from the server itself: a failed request, a time-out
    // or another error says nothing about the object.
    static bool isNotFound(const ParseReply &reply);
    // A deletion that happened, or found nothing to delete.
    static bool isGone(const ParseReply &removed) { return removed.ok() || isNotFound(removed); }

    // A stored file's contents from its address (https, or http to this
    // machine), capped in size; none when it could not be read.
    static std::optional<QByteArray> download(const QString &url);

    const QString &userId() const { return m_userId; }
    ParseClient &client() { return m_client; }

private:
    ParseClient &m_client;
    QString m_userId;
};

// Settings of the synchronisation.
namespace SyncSettings {
// "1": the app synchronises the round archive and the favourites once after
// each launch of a logged-in user. Off unless switched on.
inline const ConfigKey kOnLaunch { "sync", "on_launch", "0" };
// Largest stored file (round document or club picture) read, in bytes.
inline const ConfigKey kMaxFileBytes { "sync", "max_file_bytes", "20971520" };
} // namespace SyncSettings
