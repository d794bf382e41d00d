/*
 * Keeps the owner of this device's lists as one user-defaults string. lookUp asks the server for
 * the session's user, records it as owner when none is set and refuses it when another one is;
 * claimForLeavingUser sets the owner only while none is set and the id has the form of an object
 * id.
 */
#include "SyncAccount.h"

#include "Console.h"
#include "SyncObjects.h"
#include "UserDefaults.h"

const QString SyncAccount::kOwnerKey = QStringLiteral("SyncAccountId");

namespace {

void setOwner(const QString &userId)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(userId, SyncAccount::kOwnerKey);
    // Written through at once, so the owner is stored even if the app ends right after.
    defaults.synchronize();
}

} // namespace

QString SyncAccount::owner()
{
    return UserDefaults::standard().stringForKey(kOwnerKey);
}

void SyncAccount::claimForLeavingUser(const QString &userId)
{
    if (owner().isEmpty() && SyncObjects::isObjectId(userId))
        setOwner(userId);
}

SyncAccount::User SyncAccount::lookUp(ParseClient &client)
{
    User user;
    if (!client.isAuthenticated()) {
        // Without a session no request is sent; the answer is an invalid-session error.
        user.error = { ParseError::kInvalidSessionToken, QStringLiteral("Not logged in") };
        return user;
    }
    const ParseReply reply = client.request(QStringLiteral("GET"), QStringLiteral("users/me"));
    if (!reply.ok()) {
        user.error = reply.error;
        return user;
    }
    const QString id = reply.object.value(QStringLiteral("objectId")).toString();
    if (!SyncObjects::isObjectId(id)) {
        // An answer without a well-formed object id is treated as a failed connection.
        user.error = { ParseError::kConnectionFailed, QStringLiteral("The server named no user") };
        return user;
    }
    const QString current = owner();
    if (current.isEmpty()) {
        setOwner(id);
    } else if (current != id) {
        Console::warning(lcAccount,
            QStringLiteral("Synchronisation refused: the archive and favourites on this device belong to "
                           "another account"));
        // The id is left empty here as well, so ok() is false for a refused account.
        user.error = { ParseError::kInvalidSessionToken,
            QStringLiteral("The local data belongs to another account") };
        return user;
    }
    user.id = id;
    return user;
}
