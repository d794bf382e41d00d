#pragma once

#include <QJsonObject>
#include <QString>

// The user a client is logged in as: the record's id, its user name and the
// session that proves the log-in. The session token is a secret: it is kept
// only in memory and in the 0600 session store, never logged or shown.
struct ParseUser
{
    QString objectId;
    QString username;
    QString sessionToken;

    bool isAuthenticated() const { return !objectId.isEmpty() && !sessionToken.isEmpty(); }
};
