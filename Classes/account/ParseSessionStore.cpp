/*
 * Stores one session per application id in the keychain under the service "ParseSession", as
 * compact JSON text with the record's id, user name and session token. An empty application id
 * names no entry: load finds nothing, save fails, and clear succeeds without touching the
 * keychain.
 */
#include "ParseSessionStore.h"

#include "Console.h"
#include "Keychain.h"

#include <QJsonDocument>

namespace {

const QString kService = QStringLiteral("ParseSession");

} // namespace

std::optional<ParseUser> ParseSessionStore::load(const QString &applicationId)
{
    if (applicationId.isEmpty())
        return std::nullopt;
    const QString stored = Keychain::password(kService, applicationId);
    if (stored.isEmpty())
        return std::nullopt;
    // Text that does not parse as a JSON object gives an empty object, so the user below has no id
    // or token and load answers nothing.
    const QJsonObject object = QJsonDocument::fromJson(stored.toUtf8()).object();
    ParseUser user { object.value(QStringLiteral("objectId")).toString(),
        object.value(QStringLiteral("username")).toString(),
        object.value(QStringLiteral("sessionToken")).toString() };
    // An entry missing either the record's id or the session token counts as no session, whatever
    // else it holds.
    if (!user.isAuthenticated())
        return std::nullopt;
    return user;
}

bool ParseSessionStore::save(const QString &applicationId, const ParseUser &user)
{
    if (applicationId.isEmpty())
        return false;
    const QJsonObject object { { QStringLiteral("objectId"), user.objectId },
        { QStringLiteral("username"), user.username },
        { QStringLiteral("sessionToken"), user.sessionToken } };
    const QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // Only the keychain's answer decides success; on failure the warning names the keychain file,
    // never the session text.
    if (Keychain::setPassword(kService, applicationId, text))
        return true;
    Console::warning(
        lcAccount, QStringLiteral("Could not save the backend session to %1").arg(Keychain::path()));
    return false;
}

bool ParseSessionStore::clear(const QString &applicationId)
{
    // Only a failed removal is logged and answers false.
    if (applicationId.isEmpty() || Keychain::removePassword(kService, applicationId))
        return true;
    Console::warning(
        lcAccount, QStringLiteral("Could not remove the backend session from %1").arg(Keychain::path()));
    return false;
}
