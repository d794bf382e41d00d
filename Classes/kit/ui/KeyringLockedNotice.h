#pragma once

#include "OnceNotice.h"

// Tells the user, once per run and in the app's language, that the
// desktop's keyring is locked and what to do about it: what the app kept
// there (the login among it) can't be read, so nothing synchronises until
// the keyring is unlocked and the app started again.
// Main thread only (the keychain's news may come from any thread).
class KeyringLockedNotice : public OnceNotice
{
public:
    explicit KeyringLockedNotice(QObject *parent = nullptr);
};
