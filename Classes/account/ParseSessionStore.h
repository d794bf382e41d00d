#pragma once

#include "ParseUser.h"

#include <optional>

// Keeps the logged-in user's session across launches, in the keychain file
// (mode 0600), one entry per backend application id.
// Threads: any; the keychain serialises access.
class ParseSessionStore
{
public:
    static std::optional<ParseUser> load(const QString &applicationId);
    // NO when the store could not be written (logged with the file).
    static bool save(const QString &applicationId, const ParseUser &user);
    static bool clear(const QString &applicationId);
};
