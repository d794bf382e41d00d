#pragma once

#include <QString>

// Generic passwords by service and account, as the phone's keychain keeps
// them. Where the desktop's keyring runs (a Secret Service on the session
// bus) they live there, through QtKeychain in the "pinlore_keyring" plugin,
// loaded on the first item asked for. Elsewhere (no session bus, as in tests
// and CI, or no keyring on it) they
// stay in one file under Library that only the owner may read (mode 0600),
// replaced atomically on every change. A keyring that can't be used without
// the user (locked: opening it would prompt) or that does not answer is left
// for the rest of the process with a warning, and the file keeps what is
// written meanwhile. An item found in the file while the keyring runs is the
// newer one (every write the keyring takes removes the file's copy): it wins
// over the keyring's, moves into the keyring once and leaves the file.
// A damaged file reads as empty; before the next change replaces it, it is
// kept beside as "keychain.json.damaged" and logged. A failed write is
// logged with the file and the reason. Any thread: one lock serialises every
// access (the keyring's answer is awaited on the calling thread, which runs
// none of its queued work meanwhile).
class Keychain
{
public:
    // The stored password, or a null text when there is none.
    static QString password(const QString &service, const QString &account);

    // Adds or replaces the item; NO when the store could not be written.
    static bool setPassword(const QString &service, const QString &account, const QString &password);

    // Removes the item; YES when it is gone afterwards.
    static bool removePassword(const QString &service, const QString &account);

    // The fallback store's file.
    static QString path();

    // Posted once, on the thread that found it, when the desktop's keyring
    // turned out to be locked (it is then left for the rest of the process,
    // so what it keeps, a session among it, can't be read).
    static inline const QString kLockedNotification = QStringLiteral("KeychainLockedNotification");
    // Whether the keyring was found locked in this process.
    static bool foundLocked();
};
