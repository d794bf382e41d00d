#pragma once

#include <QString>

// The signed-in user id of the app: the account's e-mail address as the user
// typed it, kept in the user defaults under "UserEmailId" (the shell's key,
// AppState::kUserEmailId). An empty text counts as no user.
// Threads: any (the user defaults lock themselves).
class AccountDefaults
{
public:
    // The stored id, or the empty text when none is stored.
    static QString userId();
    // Stores the id and writes the user defaults at once.
    static void setUserId(const QString &userId);
    static bool hasUser() { return !userId().isEmpty(); }
};
