#pragma once

#include "ParseClient.h"
#include "ParseError.h"

#include <QString>

// Whose data the synchronisation moves: the user of the session
// ("users/me"), never a user looked up by a name. The lists on this device
// belong to one account - the first that synchronised them, or the one
// that was logged in when they were last logged out of - so a later log-in
// of another account on the same device never uploads them to it, nor
// mixes its own data into them.
// Threads: lookUp() blocks on the network (worker threads); the rest any.
class SyncAccount
{
public:
    struct User
    {
        QString id;
        ParseError error;
        bool ok() const { return !id.isEmpty() && !error.isError(); }
    };

    // The session's user, when this device's lists are that account's (or
    // nobody's yet: they become its own).
    static User lookUp(ParseClient &client);

    // The account the lists on this device belong to; empty while nobody's.
    static QString owner();
    // Called when `userId` logs out: lists nobody owned yet were made
    // under that account.
    static void claimForLeavingUser(const QString &userId);

    // The user-defaults key of the owner.
    static const QString kOwnerKey;
};
