/*
 * Sets up a OnceNotice for the keychain's locked notification; it already counts as known when the
 * keychain was found locked.
 */
#include "KeyringLockedNotice.h"

#include "Keychain.h"

KeyringLockedNotice::KeyringLockedNotice(QObject *parent)
    : OnceNotice({ Keychain::kLockedNotification, QStringLiteral("KeyringLocked-Title"),
                     QStringLiteral("KeyringLocked-Message"), QStringLiteral("keyringLockedNotice") },
        Keychain::foundLocked(), parent)
{ }
